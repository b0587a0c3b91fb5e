/*
 * Small file helpers: picking a free file name by adding a number, creating a folder and its
 * parents by recursing upward, and reading a file's creation time through statx as a day count.
 */
#include "core/fileroutines.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace orv {

namespace {

// Days from 1899-12-30, where the stored date-times count from, to 1970-01-01.
constexpr double UnixEpochDays = 25569.0;
constexpr double SecondsPerDay = 86400.0;

double DaysSince1899(const statx_timestamp& stamp)
{
    return (double(stamp.tv_sec) + stamp.tv_nsec / 1e9) / SecondsPerDay + UnixEpochDays;
}

} // namespace

QString UniqueFileName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    // The extension keeps its own case: for "a/Sample.JPG" the stem is "a/Sample" and the first
    // try is "a/Sample(2).JPG"; without an extension the number goes at the end.
    const QString ext = path.right(ExtractFileExtLower(path).size());
    const QString stem = path.left(path.size() - ext.size());
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(stem).arg(n).arg(ext);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool ForceFolders(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    QString parent = path;
    while (parent.endsWith(QLatin1Char('/')))
        parent.chop(1);
    parent = FolderOf(parent);
    if (parent.size() > 1 && parent.endsWith(QLatin1Char('/')))
        parent.chop(1);
    // Parents are made first, recursively; "/a/b/" trims to "/a/b", whose parent "/a/" trims to
    // "/a", while "/" stays as it is.
    if (!parent.isEmpty() && parent != path && !QFileInfo(parent).isDir() && !ForceFolders(parent))
        return false;
    // A folder that exists once mkdir returns still counts as success.
    return QDir().mkdir(path) || QFileInfo(path).isDir();
}

double FileCreationTime(const QString& path)
{
    const QByteArray nativePath = EncodeFileName(path);
    struct statx info = {};
    if (statx(AT_FDCWD, nativePath.constData(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME,
              &info) != 0)
        return -1;
    return DaysSince1899((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime);
}

} // namespace orv
