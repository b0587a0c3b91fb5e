/*
 * Takes the per-installation instance lock: opens the lock file beside the socket and holds an
 * exclusive flock on it for as long as the object lives.
 */
#include "platform/instance/instancelock.h"

#include "platform/instance/instancenames.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orv {

TInstanceLock::TInstanceLock(const QString& lockName) : FLockName(lockName)
{
    const QString path = InstanceLockPath(lockName, &FErrorText);
    if (path.isEmpty())
        return;
    // O_NOFOLLOW refuses a symbolic link at the lock path, and O_CLOEXEC keeps programs started
    // later from inheriting the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int error = errno;
        FErrorText = QStringLiteral("The instance lock %1 cannot be made: %2.").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return;
    }
    // Fails at once when another process holds the lock; the error text stays empty, so that case
    // differs from a file that cannot be made.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    FFd = fd;
}

TInstanceLock::~TInstanceLock()
{
    if (FFd >= 0)
        ::close(FFd);
}

} // namespace orv
