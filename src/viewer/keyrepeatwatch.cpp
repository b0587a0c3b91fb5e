#include "viewer/keyrepeatwatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace orv {

TKeyRepeatWatch::TKeyRepeatWatch(QWidget& window, QObject* parent) : QObject(parent), FWindow(window)
{
    qApp->installEventFilter(this);
}

bool TKeyRepeatWatch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &FWindow)
        return false;
    // A held key sends pairs of release and press marked as repeats; only the real release is not.
    const bool repeating = static_cast<QKeyEvent*>(event)->isAutoRepeat();
    if (repeating != FRepeating && (repeating || type == QEvent::KeyRelease)) {
        FRepeating = repeating;
        emit RepeatingChanged(repeating);
    }
    return false;
}

} // namespace orv
