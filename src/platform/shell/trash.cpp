#include "platform/shell/trash.h"

#include <QDateTime>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr char InfoSuffix[] = ".trashinfo";
// A trashed name and its info file's name must both fit the file system's limit.
constexpr int LongestName = NAME_MAX - int(sizeof(InfoSuffix) - 1) - 8;

bool Fail(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = QStringLiteral("Cannot move to the trash: ") + text;
    return false;
}

bool FailErrno(QString* errorText, int error)
{
    return Fail(errorText, QString::fromLocal8Bit(std::strerror(error)));
}

QByteArray ParentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray Joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray HomeTrash()
{
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (!data.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        if (home.isEmpty()) {
            if (const passwd* user = ::getpwuid(::getuid()))
                home = user->pw_dir;
        }
        data = home + "/.local/share";
    }
    return Joined(data, "Trash");
}

// The device of the nearest part of path that exists, so a trash not made yet still tells
// where it would be.
bool DeviceOfNearest(QByteArray path, dev_t& device)
{
    for (;;) {
        struct stat st;
        if (::stat(path.constData(), &st) == 0) {
            device = st.st_dev;
            return true;
        }
        if (errno != ENOENT || path == "/")
            return false;
        path = ParentOf(path);
    }
}

// Makes the folder and its missing parents private to the user, as other programs expect of a trash.
bool MakeFolders(const QByteArray& path)
{
    struct stat st;
    if (::stat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT)
        return false;
    if (path != "/" && !MakeFolders(ParentOf(path)))
        return false;
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// A folder that is really a folder (not a link to one) and belongs to the user, made when missing.
bool OwnFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// The top of the mount that holds folder: the last folder upwards on the same device.
QByteArray TopFolder(const QByteArray& folder, dev_t device)
{
    QByteArray top = folder;
    while (top != "/") {
        const QByteArray parent = ParentOf(top);
        struct stat st;
        if (::stat(parent.constData(), &st) != 0 || st.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// $topdir/.Trash/$uid when the administrator made a shared trash (a real folder with the sticky
// bit), else $topdir/.Trash-$uid.
QByteArray TopTrash(const QByteArray& top)
{
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray shared = Joined(top, ".Trash");
    struct stat st;
    if (::lstat(shared.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QByteArray own = Joined(shared, uid);
        if (OwnFolder(own))
            return own;
    }
    const QByteArray own = Joined(top, ".Trash-" + uid);
    return OwnFolder(own) ? own : QByteArray();
}

// "name.ext", then "name(2).ext", "name(3).ext", ...
QByteArray Candidate(const QByteArray& name, int number)
{
    if (number < 2)
        return name;
    qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0)
        dot = name.size();
    return name.left(dot) + '(' + QByteArray::number(number) + ')' + name.mid(dot);
}

QByteArray ShortenedName(const QByteArray& name)
{
    if (name.size() <= LongestName)
        return name;
    qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0 || name.size() - dot > 16)
        dot = name.size();
    const QByteArray extension = name.mid(dot);
    return name.left(LongestName - extension.size()) + extension;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

bool MoveToTrash(const QByteArray& path, QString* errorText, QByteArray* trashedPath)
{
    if (path.isEmpty())
        return FailErrno(errorText, ENOENT);
    QByteArray absolute = path;
    if (!absolute.startsWith('/')) {
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd)
            return FailErrno(errorText, errno);
        absolute = Joined(QByteArray(cwd), absolute);
        std::free(cwd);
    }
    while (absolute.size() > 1 && absolute.endsWith('/'))
        absolute.chop(1);
    struct stat file;
    if (::lstat(absolute.constData(), &file) != 0)
        return FailErrno(errorText, errno);
    const QByteArray name = absolute.mid(absolute.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return FailErrno(errorText, EINVAL);

    // The home trash takes files of its own device; others go to the trash of their mount, where
    // a rename needs no copy and the path is kept relative to the top.
    QByteArray trash = HomeTrash();
    QByteArray recordedPath = absolute;
    dev_t homeDevice = 0;
    if (!DeviceOfNearest(trash, homeDevice) || homeDevice != file.st_dev) {
        char* real = ::realpath(ParentOf(absolute).constData(), nullptr);
        if (!real)
            return FailErrno(errorText, errno);
        const QByteArray folder(real);
        std::free(real);
        const QByteArray top = TopFolder(folder, file.st_dev);
        trash = TopTrash(top);
        if (trash.isEmpty())
            return Fail(errorText, QStringLiteral("no trash folder can be made on the disk of this file"));
        recordedPath = Joined(folder, name).mid(top == "/" ? 1 : top.size() + 1);
    }
    const QByteArray files = Joined(trash, "files");
    const QByteArray info = Joined(trash, "info");
    if (!MakeFolders(files) || !MakeFolders(info))
        return FailErrno(errorText, errno);

    const QByteArray content = "[Trash Info]\nPath=" + recordedPath.toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + '\n';
    const QByteArray base = ShortenedName(name);
    for (int number = 1; number < 100000; ++number) {
        const QByteArray trashedName = Candidate(base, number);
        const QByteArray infoPath = Joined(info, trashedName + InfoSuffix);
        // The info file claims the name first, so two programs trashing at once never collide.
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return FailErrno(errorText, errno);
        }
        const QByteArray target = Joined(files, trashedName);
        struct stat taken;
        if (::lstat(target.constData(), &taken) == 0) {
            ::close(fd);
            ::unlink(infoPath.constData());
            continue; // a leftover without its info file
        }
        const bool written = WriteAll(fd, content);
        const int writeError = errno;
        if (::close(fd) != 0 || !written) {
            const int error = written ? errno : writeError;
            ::unlink(infoPath.constData());
            return FailErrno(errorText, error);
        }
        if (::rename(absolute.constData(), target.constData()) != 0) {
            const int error = errno;
            ::unlink(infoPath.constData());
            return FailErrno(errorText, error);
        }
        if (trashedPath)
            *trashedPath = target;
        return true;
    }
    return Fail(errorText, QStringLiteral("the trash holds too many files of this name"));
}

} // namespace orv
