/*
 * Derives from the main program path the strings the registrations write and compare: icon
 * locations, the verb command, the ownership test and a desktop identifier. It also finds the
 * per-user data and config folders from the XDG variables or their defaults under $HOME.
 */
#include "launcher/installation.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"

#include <QCryptographicHash>
#include <QDir>

namespace orv {

namespace {

// For example, with XDG_DATA_HOME unset or set to "share" (not absolute), the result is $HOME
// followed by "/.local/share".
QString XdgFolder(const char* variable, const char* underHome)
{
    const QByteArray value = qgetenv(variable);
    if (value.startsWith('/')) // the base-directory rules ignore a relative value
        return DecodeFileName(value);
    return DecodeFileName(qgetenv("HOME")) + QLatin1Char('/') + QLatin1String(underHome);
}

} // namespace

TInstallation::TInstallation(const QString& mainAppPath, const QString& dataHome, const QString& configHome)
    : FMainAppPath(mainAppPath), FDataHome(dataHome), FConfigHome(configHome)
{
}

TInstallation TInstallation::OfRunningProgram()
{
    return TInstallation(GetMainAppPath(), XdgFolder("XDG_DATA_HOME", ".local/share"),
                         XdgFolder("XDG_CONFIG_HOME", ".config"));
}

QString TInstallation::DocIconPath() const
{
    return DocIconPathFor(FMainAppPath);
}

QString TInstallation::LauncherIconLocation() const
{
    return LauncherIconLocationFor(FMainAppPath);
}

QString TInstallation::MainIconLocation() const
{
    // ",0" selects the first icon stored in the program file.
    return FMainAppPath + QLatin1String(",0");
}

QString TInstallation::FileTypeIcon(const QString& ext) const
{
    return ext == QLatin1String(".ico") || ext == QLatin1String(".cur") ? QStringLiteral("%1") : DocIconPath();
}

QString TInstallation::Command() const
{
    // With the path /opt/o/OrvView4 this gives "/opt/o/OrvView4" in quotes, then /shell, then "%1"
    // in quotes.
    return QLatin1Char('"') + FMainAppPath + QLatin1String("\" /shell \"%1\"");
}

bool TInstallation::Owns(const QString& command) const
{
    // Case-sensitive, so a command naming the same path in another case is not counted as ours.
    return !FMainAppPath.isEmpty() && command.contains(FMainAppPath, Qt::CaseSensitive);
}

QString TInstallation::DesktopId() const
{
    // The hash is taken over the path's file-name bytes and the first 16 hex digits (64 bits) are
    // kept, so the same path always gives the same identifier.
    const QByteArray hash = QCryptographicHash::hash(EncodeFileName(FMainAppPath), QCryptographicHash::Sha256);
    return QLatin1String("orvella4-") + QString::fromLatin1(hash.toHex().left(16));
}

} // namespace orv
