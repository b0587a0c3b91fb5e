/*
 * Derives the names and folder of the instance lock and socket. InstanceLockName turns a program
 * path into a lock name. InstanceRuntimeFolder picks $XDG_RUNTIME_DIR, or else a checked per-user
 * folder. InstanceSocketPath joins the two into a socket path, shortened when too long, and
 * InstanceLockPath reuses that path with a different suffix.
 */
#include "platform/instance/instancenames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// sun_path holds 108 bytes; keep well below it.
constexpr int MaxSocketPath = 100;

QString ShortHash(const QByteArray& bytes)
{
    // The first 16 hex digits, that is 8 bytes, of the SHA-256 digest.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

QString ShortName(const QString& lockName)
{
    // The last 24 characters plus a hash of the whole name, so two long names that end alike still
    // differ.
    return lockName.right(24) + QLatin1Char('-') + ShortHash(lockName.toUtf8());
}

// Why the fallback folder may not hold the lock and socket; empty when it is this user's alone.
QString FallbackFolderFault(const QByteArray& folder)
{
    // A folder that already exists is not changed here; the checks below decide whether it is
    // usable. lstat rejects a symbolic link, and the mode must be exactly 0700.
    if (::mkdir(folder.constData(), 0700) == 0)
        ::chmod(folder.constData(), 0700); // the umask may have taken bits the owner needs
    else if (errno != EEXIST)
        return QStringLiteral("it cannot be created (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st = {};
    if (::lstat(folder.constData(), &st) != 0)
        return QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is not a folder");
    if (st.st_uid != ::getuid())
        return QStringLiteral("it belongs to user id %1, not to user id %2").arg(st.st_uid).arg(::getuid());
    if ((st.st_mode & 07777) != 0700)
        return QStringLiteral("its mode is %1, not 0700").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

} // namespace

QString InstanceLockName(const QByteArray& mainAppPath)
{
    QString name = QString::fromUtf8(mainAppPath).toLower();
    for (QChar delimiter : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        name.replace(delimiter, QLatin1Char('_'));
    // The hash is taken over the original bytes, so paths that differ only in case or delimiter
    // still get different names.
    return name + QLatin1Char('-') + ShortHash(mainAppPath);
}

QString InstanceRuntimeFolder(QString* errorText)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st = {};
    // The runtime folder is taken as it is, as long as it is a folder.
    if (!runtime.isEmpty() && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return QFile::decodeName(runtime);
    // Anyone may make this name in a shared temporary folder first, so it is checked, not fixed.
    const QString folder = QDir::tempPath() + QStringLiteral("/orvella-runtime-%1").arg(::getuid());
    const QString fault = FallbackFolderFault(QFile::encodeName(folder));
    if (fault.isEmpty())
        return folder;
    if (errorText)
        *errorText = QStringLiteral("The folder %1 is not used for the instance lock: %2.").arg(folder, fault);
    return {};
}

QString InstanceSocketPath(const QString& lockName, QString* errorText)
{
    const QString folder = InstanceRuntimeFolder(errorText);
    if (folder.isEmpty())
        return {};
    const QString full = folder + QStringLiteral("/orvella") + lockName + QStringLiteral(".sock");
    // With the folder /run/user/1000 and a 38-character lock name, the path is 65 bytes and is
    // kept. Past 100 bytes, the short name of 41 characters is used instead.
    if (QFile::encodeName(full).size() <= MaxSocketPath)
        return full;
    return folder + QStringLiteral("/orvella-") + ShortName(lockName) + QStringLiteral(".sock");
}

QString InstanceLockPath(const QString& lockName, QString* errorText)
{
    const QString socket = InstanceSocketPath(lockName, errorText);
    // Strips ".sock" (five characters), so the lock file shares the socket's base name, shortened
    // form included.
    return socket.isEmpty() ? QString() : socket.left(socket.size() - 5) + QStringLiteral(".lock");
}

} // namespace orv
