#pragma once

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

/// Removes a folder tree by its bytes, names that are not UTF-8 included (QDir skips those, and
/// QTemporaryDir then leaves the tree behind).
inline void RemoveTreeByBytes(const QByteArray& path)
{
    ::nftw(
        path.constData(), [](const char* entry, const struct stat*, int, struct FTW*) { return std::remove(entry); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

} // namespace orv
