#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QFile;

namespace orv {

// File names as the file system stores them. Linux names are bytes, and not every name is valid
// UTF-8; Qt skips or mangles those. Here an invalid byte b becomes the lone surrogate U+DC00 + b
// (as Python's surrogate escape does), so every name survives the trip to QString and back.

/// The name (or path) as text: valid UTF-8 decoded, each byte of an invalid sequence escaped.
QString DecodeFileName(const QByteArray& bytes);
/// The exact bytes DecodeFileName came from; for ordinary text the bytes of QFile::encodeName.
QByteArray EncodeFileName(const QString& name);

/// A program's arguments after its own name, each keeping its exact bytes.
QStringList DecodeArguments(int argc, char* argv[]);

/// Qt's own file classes (QSaveFile, QFileInfo, ...) reach exactly this path; false for a name
/// that is not valid UTF-8, which they would mangle into another name.
bool QtCanOpenByName(const QString& path);

/// A file's directory details, times in UTC.
struct TNativeFileInfo {
    QString Name;       ///< the name without its folder
    qint64 Size = 0;
    QDateTime Modified;
    QDateTime Created;  ///< the birth time; the modification time where the file system keeps none
    bool IsFile = false; ///< a regular file (after following symbolic links)
    quint64 FileId = 0;  ///< the inode: a file renamed within its folder keeps it
};

/// Opens path for reading by its exact bytes. On failure file stays closed and errorText (when
/// given) says why.
bool OpenFileForReading(QFile& file, const QString& path, QString* errorText = nullptr);

/// Something exists at path (symbolic links followed).
bool NativeFileExists(const QString& path);
/// path names a folder (symbolic links followed).
bool NativeIsFolder(const QString& path);
/// path names a regular file (symbolic links followed).
bool NativeIsFile(const QString& path);
/// The details of what path names, symbolic links followed. False when nothing is there.
bool NativeFileInfo(const QString& path, TNativeFileInfo& info);
/// Deletes a file (not a folder) for good. Only for files the program made itself (web
/// downloads); a user's file goes to the trash.
bool NativeRemoveFile(const QString& path, QString* errorText = nullptr);
/// Moves a file to the user's trash by its exact bytes; false with the reason leaves it in place.
bool NativeMoveToTrash(const QString& path, QString* errorText = nullptr);
/// Renames within one file system; an existing target is replaced, as rename(2) does.
bool NativeRenameFile(const QString& oldPath, const QString& newPath, QString* errorText = nullptr);

/// The regular files of a folder in the order the file system enumerates them: no sub-folders,
/// no hidden dot-files; a symbolic link to a file counts as that file, a dangling or looping one
/// is skipped, as is a file that vanishes meanwhile. accept, when given, filters by name before
/// the file's details are read. False (with errorText) when the folder cannot be read; files
/// then holds what was read before the error.
bool ListFolderFiles(const QString& folder, std::vector<TNativeFileInfo>& files, QString* errorText = nullptr,
                     const std::function<bool(const QString& name)>& accept = {});

} // namespace orv
