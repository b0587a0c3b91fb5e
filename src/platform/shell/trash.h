#pragma once

#include <QByteArray>
#include <QString>

namespace orv {

/// Moves a file (or folder) to the user's trash the way freedesktop desktops lay it
/// out, so the desktop's file manager can show and restore it. path is the exact bytes of the
/// name: a name that is not valid UTF-8 is trashed and recorded as it is. The trash is the home
/// trash ($XDG_DATA_HOME/Trash) when the file lies on the same device, otherwise the trash at the
/// top of the file's own mount ($topdir/.Trash/$uid, else $topdir/.Trash-$uid). Nothing is ever
/// deleted: false, with the reason in errorText, leaves the file where it was. trashedPath, when
/// given, receives where the file went.
bool MoveToTrash(const QByteArray& path, QString* errorText = nullptr, QByteArray* trashedPath = nullptr);

} // namespace orv
