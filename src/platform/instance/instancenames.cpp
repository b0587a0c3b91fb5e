#include "platform/instance/instancenames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace orv {

namespace {

// sun_path holds 108 bytes; keep well below it.
constexpr int MaxSocketPath = 100;

QString ShortName(const QString& lockName)
{
    const QString tail = lockName.right(24);
    const QByteArray hash = QCryptographicHash::hash(lockName.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return tail + QLatin1Char('-') + QString::fromLatin1(hash);
}

} // namespace

QString InstanceLockName(const QString& mainAppPath)
{
    QString name = mainAppPath.toLower();
    for (QChar delimiter : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        name.replace(delimiter, QLatin1Char('_'));
    return name;
}

QString InstanceRuntimeFolder()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath() + QStringLiteral("/orvella-runtime-%1").arg(::getuid());
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString InstanceSocketPath(const QString& lockName)
{
    const QString folder = InstanceRuntimeFolder();
    const QString full = folder + QStringLiteral("/orvella") + lockName + QStringLiteral(".sock");
    if (QFile::encodeName(full).size() <= MaxSocketPath)
        return full;
    return folder + QStringLiteral("/orvella-") + ShortName(lockName) + QStringLiteral(".sock");
}

QString InstanceLockPath(const QString& lockName)
{
    const QString socket = InstanceSocketPath(lockName);
    return socket.left(socket.size() - 5) + QStringLiteral(".lock");
}

} // namespace orv
