#pragma once

#include <QList>

class QWidget;

namespace orv {

/// A pixel value designed at 96 dpi, scaled to the form's logical resolution and rounded. Where
/// Qt scales the whole window itself, the logical resolution is what is left after that.
int ScaleToScreen(const QWidget* form, int value);

/// Enables or disables control and all its child controls, except the excepted ones. The
/// children of an excepted control are still visited.
void SetEnabledTree(QWidget* control, bool enabled, const QList<QWidget*>& exceptions);

} // namespace orv
