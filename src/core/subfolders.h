#pragma once

#include <QString>
#include <QStringList>

namespace orv {

/// The names of a folder's sub-folders (symbolic links to folders included), each decoded from
/// its exact bytes (nativefilename), in the file system's order; "." and ".." left out, hidden
/// ones only with hidden. False (with errorText) when the folder cannot be read.
bool ListSubFolders(const QString& folder, QStringList& names, bool hidden, QString* errorText = nullptr);

/// Makes one folder by the exact bytes of its path. False with the reason when it cannot be made
/// (it exists, its parent is missing or read-only, a file is in the way).
bool NativeMakeFolder(const QString& path, QString* errorText = nullptr);

} // namespace orv
