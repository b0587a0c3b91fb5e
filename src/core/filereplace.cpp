#include "core/filereplace.h"

#include "core/nativefilename.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// The process's umask without changing it (umask(2) cannot read it alone, and is process-wide).
mode_t CurrentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    return 022;
}

QByteArray ResolvedTarget(const QByteArray& path)
{
    struct stat link = {};
    if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : path;
}

bool WriteAll(int fd, const QByteArray& bytes, int& error)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote > 0) {
            done += wrote;
        } else if (wrote < 0 && errno == EINTR) {
            continue;
        } else {
            error = wrote < 0 ? errno : ENOSPC;
            return false;
        }
    }
    return true;
}

// A file past the size limit reads like a full disk, with its own cause named.
QString ErrorText(int error)
{
    if (error == EFBIG)
        return QStringLiteral("File too large: it passes the file size limit of this session");
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* errorText, bool* created)
{
    const QByteArray target = ResolvedTarget(EncodeFileName(path));
    struct stat old = {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    int error = 0;
    if (existed && S_ISDIR(old.st_mode))
        error = EISDIR;
    QByteArray temporary = target + ".XXXXXX";
    const int fd = error == 0 ? ::mkstemp(temporary.data()) : -1;
    if (created)
        *created = fd >= 0;
    if (fd < 0) {
        if (errorText)
            *errorText = ErrorText(error != 0 ? error : errno);
        return false;
    }
    if (WriteAll(fd, bytes, error)) {
        if (existed) {
            if (::fchmod(fd, old.st_mode & 07777) != 0)
                error = errno;
            else if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
                // Only root may give a file away; the file then belongs to whoever saves it.
            }
        } else if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) {
            error = errno;
        }
    }
    // The data must be on the disk before the name points at it: a delayed write error (a full
    // disk, a network file system) shows here, not after the old file is gone.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        if (errorText)
            *errorText = ErrorText(error);
        return false;
    }
    return true;
}

} // namespace orv
