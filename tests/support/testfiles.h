#pragma once

#include <QByteArray>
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

} // namespace orv
