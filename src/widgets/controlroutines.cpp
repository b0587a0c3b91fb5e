#include "widgets/controlroutines.h"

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

} // namespace orv
