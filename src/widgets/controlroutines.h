#pragma once

#include <QList>

class QAbstractButton;
class QWidget;

namespace orv {

/// A pixel value designed at 96 dpi, scaled to the form's logical resolution and rounded. Where
/// Qt scales the whole window itself, the logical resolution is what is left after that.
int ScaleToScreen(const QWidget* form, int value);

/// Enables or disables control and all its child controls, except the excepted ones. The
/// children of an excepted control are still visited.
void SetEnabledTree(QWidget* control, bool enabled, const QList<QWidget*>& exceptions);

/// Gives the buttons one fixed width: least, or wider where a caption needs it to show whole.
/// Returns that width.
int UniformButtonWidth(const QList<QAbstractButton*>& buttons, int least);

} // namespace orv
