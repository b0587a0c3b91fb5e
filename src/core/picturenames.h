#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// Tests on picture file names, shared by the folder views, the crawler and the dialogs.

/// The six extensions that are never written.
const QStringList& ReadOnlyFileExts();

/// The lower-cased extension is one of ImageFileExts().
bool IsImageFile(const QString& fileName);

/// False for a read-only extension; otherwise IsImageFile().
bool CanSaveFormat(const QString& fileName);

/// The whole name matches one of the ";"-separated masks, case-insensitively; "*" stands for any
/// run of characters and "?" for any one character.
bool MatchesAnyMask(const QString& fileName, const QString& masks);

/// The web file-type filter. choice is a position in WebFileMasks(): 0 the standard choice,
/// 1 every picture type, 2 to 14 one format each. With acceptUnknown set, a name that is not a
/// picture (a script link, no extension) passes, since it cannot be judged by its name.
bool MatchesWebFileType(const QString& fileName, int choice, bool acceptUnknown);

} // namespace orv
