#pragma once

#include <QIcon>

namespace orv {

// Tool buttons show the desktop's own icons, looked up by their freedesktop names.

/// Makes sure an icon theme answers: when the desktop names no theme, Adwaita (installed with the
/// program) stands in. Runs once, in the UI thread; ToolIcon calls it itself, and the program may
/// call it early where it sets up its widgets.
void SetUpToolIcons();

/// The icon theme's icon of a freedesktop icon name ("window-close", "view-refresh"); a theme that
/// draws the action only in its symbolic style ("window-close-symbolic") gives that one. Null
/// when no theme has it.
QIcon ToolIcon(const char* freedesktopName);

} // namespace orv
