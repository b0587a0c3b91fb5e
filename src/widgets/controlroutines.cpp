#include "widgets/controlroutines.h"

#include <QAbstractButton>
#include <QWidget>

namespace orv {

int ScaleToScreen(const QWidget* form, int value)
{
    return qRound(value * form->logicalDpiX() / 96.0);
}

void SetEnabledTree(QWidget* control, bool enabled, const QList<QWidget*>& exceptions)
{
    if (!exceptions.contains(control))
        control->setEnabled(enabled);
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Windows of their own are not controls of this one.
        if (!child->isWindow())
            SetEnabledTree(child, enabled, exceptions);
    }
}

int UniformButtonWidth(const QList<QAbstractButton*>& buttons, int least)
{
    // The caption and a margin each side; the style's own hint would widen even "OK" past least.
    int width = least;
    for (const QAbstractButton* button : buttons)
        width = std::max(width, button->fontMetrics().horizontalAdvance(button->text()) + 16);
    for (QAbstractButton* button : buttons)
        button->setFixedWidth(width);
    return width;
}

} // namespace orv
