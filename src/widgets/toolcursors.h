#pragma once

#include <QCursor>
#include <QIcon>

namespace orv {

/// The viewer cursors that the platform has no shape for, drawn by us so they look the same
/// on every desktop.
QCursor ZoomCursor();
QCursor MagicWandCursor();

/// The glyph of a cursor tool button: the icon theme's where it has one, else drawn.
/// tool is a TViewTool.
QIcon CursorToolIcon(int tool);

} // namespace orv
