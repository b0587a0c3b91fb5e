#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <ftw.h>
#include <cstdio>

namespace orv {

/// Creates an empty file (or empties an existing one); false when it cannot be written.
inline bool Touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

/// Removes a folder with all it holds, by the bytes of the names: Qt's own removal leaves names
/// that are not valid UTF-8 behind.
inline bool RemoveTreeByBytes(const QByteArray& path)
{
    return ::nftw(path.constData(), [](const char* entry, const struct stat*, int, FTW*) { return std::remove(entry); },
                  16, FTW_DEPTH | FTW_PHYS) == 0;
}

/// Every byte the files under a folder hold: to look for a secret written in the clear.
inline QByteArray FolderBytes(const QString& folder)
{
    QByteArray all;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

} // namespace orv
