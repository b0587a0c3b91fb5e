#include "platform/instance/instancelock.h"

#include "platform/instance/instancenames.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orv {

TInstanceLock::TInstanceLock(const QString& lockName) : FLockName(lockName)
{
    const int fd = ::open(QFile::encodeName(InstanceLockPath(lockName)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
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
