/*
 * Writes and removes a per-installation desktop entry and its icon under the data home, then
 * refreshes the desktop caches that exist. Text builds the entry from the installation's main
 * program path and from the image MIME types gathered from the shared MIME database. Install
 * writes the icon first so that the entry can name it, then the entry, each through an atomic
 * save. IsInstalled and Uninstall recognize the entry by its Exec line, and Uninstall then prunes
 * the folders that the removal left empty.
 */
#include "launcher/desktopentry.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "launcher/launcherlog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace orv {

namespace {

// Must agree with the 48x48 in IconSubfolder, the theme folder the scaled icon is written to.
constexpr int IconSize = 48;
const QString IconSubfolder = QStringLiteral("hicolor/48x48/apps");

// A path as one argument of an Exec key: quoted (with the quoting's and the value's escapes)
// only when it holds a character that needs it, since some readers take the first word as is.
QString ExecArgument(const QString& path)
{
    // Any of these characters forces quoting; a plain path such as /opt/orv/orvella goes out bare,
    // with only its percent signs doubled.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (std::none_of(path.begin(), path.end(), [](QChar c) { return reserved.contains(c); }))
        return QString(path).replace(QLatin1Char('%'), QLatin1String("%%"));
    QString quoted;
    for (const QChar c : path) {
        // Escaped inside the quotes, and that backslash escaped again as the value is read.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QLatin1String("\\\\");
        else if (c == QLatin1Char('\\'))
            quoted += QLatin1String("\\\\\\");
        quoted += c;
    }
    // Doubled after the escapes, so a percent sign is never read as a field code such as %F.
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool FitsDesktopEntry(const QString& path)
{
    if (path.isEmpty() || !QtCanOpenByName(path))
        return false;
    return std::none_of(path.begin(), path.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

bool WriteTextFile(const QString& path, const QByteArray& bytes, QString* errorText)
{
    // The parent folder is made first because the temporary file is created beside the target; a
    // mkpath failure shows up as the open failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a short write or a failed commit leaves any
    // earlier file as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (errorText)
        *errorText = file.errorString();
    return false;
}

// Removes the folder and then its parents up to (not including) stop, as long as they are empty.
void RemoveEmptyFolders(QString folder, const QString& stop)
{
    // For DataHome/icons/hicolor/48x48/apps with stop DataHome, it removes apps, 48x48, hicolor
    // and icons in turn. It ends at the first folder that is not empty, where rmdir fails, or at
    // stop itself, whose path is not longer than stop.
    while (folder.size() > stop.size() && folder.startsWith(stop) && QDir().rmdir(folder))
        folder = QFileInfo(folder).absolutePath();
}

void RunTool(const QString& tool, const QStringList& arguments)
{
    // A tool that is not on the path is no error: that refresh is skipped.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // Waits up to 20 seconds; a timeout or a nonzero exit only logs, naming the folder given as
    // the last argument.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        qCWarning(lcLauncher) << tool << "did not refresh" << arguments.last();
}

} // namespace

QStringList TDesktopEntry::MimeTypesOf(const QString& ext)
{
    QStringList types;
    // The database matches on the name alone, so "x" plus the extension stands for any file of
    // that type; only image/ types are kept.
    for (const QMimeType& type : QMimeDatabase().mimeTypesForFileName(QLatin1String("x") + ext))
        if (type.name().startsWith(QLatin1String("image/")))
            types << type.name();
    return types;
}

QStringList TDesktopEntry::ImageMimeTypes()
{
    QStringList types;
    for (const QString& ext : ImageFileExts())
        for (const QString& type : MimeTypesOf(ext))
            if (!types.contains(type))
                types << type;
    return types;
}

QString TDesktopEntry::FileName() const
{
    return FInstallation.DesktopId() + QLatin1String(".desktop");
}

QString TDesktopEntry::ApplicationsFolder() const
{
    return FInstallation.DataHome() + QLatin1String("/applications");
}

QString TDesktopEntry::IconsFolder() const
{
    return FInstallation.DataHome() + QLatin1String("/icons");
}

QString TDesktopEntry::FilePath() const
{
    return ApplicationsFolder() + QLatin1Char('/') + FileName();
}

QString TDesktopEntry::IconPath() const
{
    return IconsFolder() + QLatin1Char('/') + IconSubfolder + QLatin1Char('/') + FInstallation.DesktopId()
           + QLatin1String(".png");
}

QString TDesktopEntry::Text(bool withIcon) const
{
    if (!FitsDesktopEntry(FInstallation.MainAppPath()))
        return {};
    // %F lets the desktop pass several files; the same Exec line serves the main entry and the
    // Browse action.
    const QString exec = ExecArgument(FInstallation.MainAppPath()) + QLatin1String(" %F");
    QString text = QLatin1String("[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Version=1.4\n"
                                 "Name=Orvella 4\n"
                                 "GenericName=Picture Viewer\n"
                                 "Comment=View pictures and browse folders of pictures\n")
                   + QLatin1String("Exec=") + exec + QLatin1Char('\n');
    // Names the installation id, which the icon theme resolves to the PNG at IconPath.
    if (withIcon)
        text += QLatin1String("Icon=") + FInstallation.DesktopId() + QLatin1Char('\n');
    text += QLatin1String("Terminal=false\n"
                          "Categories=Graphics;Viewer;\n"
                          "MimeType=")
            + ImageMimeTypes().join(QLatin1Char(';')) + QLatin1String(";\n"
                                                                    "Actions=Browse;\n"
                                                                    "\n"
                                                                    "[Desktop Action Browse]\n"
                                                                    "Name=Browse with Orvella\n")
            + QLatin1String("Exec=") + exec + QLatin1Char('\n');
    return text;
}

bool TDesktopEntry::IsInstalled() const
{
    QFile file(FilePath());
    if (!QtCanOpenByName(FilePath()) || !file.open(QIODevice::ReadOnly))
        return false;
    const QString text = Text(false);
    // Takes the first Exec line of the expected text, such as "Exec=/opt/orv/orvella %F". That
    // line does not depend on the Icon line, so Text(false) matches an entry written with or
    // without one. When Text is empty the search yields an empty line, and the empty check below
    // answers false.
    const QString exec = text.mid(text.indexOf(QLatin1String("\nExec=")) + 1).section(QLatin1Char('\n'), 0, 0);
    return !text.isEmpty() && QString::fromUtf8(file.readAll()).contains(exec);
}

bool TDesktopEntry::WriteIcon() const
{
    QImageReader reader(FInstallation.DocIconPath());
    QImage best;
    // Every frame of the document icon file is read and the widest is kept; a failed read gives a
    // null image of width 0, which never wins.
    do { // the largest picture the icon file holds
        const QImage image = reader.read();
        if (image.width() > best.width())
            best = image;
    } while (reader.jumpToNextImage());
    if (best.isNull())
        return false;
    QDir().mkpath(QFileInfo(IconPath()).absolutePath());
    QSaveFile file(IconPath());
    // Scaled up or down to fit 48 by 48 while keeping its proportions.
    const QImage icon = best.scaled(IconSize, IconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const bool written = file.open(QIODevice::WriteOnly) && icon.save(&file, "PNG") && file.commit();
    if (!written)
        qCWarning(lcLauncher) << "The icon" << IconPath() << "was not written:" << file.errorString();
    return written;
}

bool TDesktopEntry::Install(QString* errorText) const
{
    const QString text = Text(false);
    if (text.isEmpty() || !QtCanOpenByName(FilePath())) {
        if (errorText)
            *errorText = QStringLiteral("The program's folder name cannot stand in a desktop entry.");
        return false;
    }
    // The icon is written before the entry, so the entry has an Icon line only when the icon file
    // exists.
    const bool withIcon = QtCanOpenByName(FInstallation.DocIconPath()) && WriteIcon();
    if (!WriteTextFile(FilePath(), Text(withIcon).toUtf8(), errorText)) {
        if (withIcon)
            QFile::remove(IconPath()); // nothing would name it
        return false;
    }
    RefreshCaches();
    return true;
}

void TDesktopEntry::Uninstall() const
{
    if (!QtCanOpenByName(FilePath()))
        return;
    // The entry is removed only when it names this installation's main program; the icon is
    // removed whether or not the entry was.
    const bool entryRemoved = IsInstalled() && QFile::remove(FilePath());
    const bool iconRemoved = QFile::remove(IconPath()); // named after this installation alone
    // Nothing was removed, so the folders and caches are left as they are.
    if (!entryRemoved && !iconRemoved)
        return;
    RemoveEmptyFolders(ApplicationsFolder(), FInstallation.DataHome());
    // Both prunes stop at the data home, so only folders that the entry and the icon filled can
    // go.
    RemoveEmptyFolders(QFileInfo(IconPath()).absolutePath(), FInstallation.DataHome());
    RefreshCaches();
}

// A cache is refreshed only where one is kept: making one where there was none would leave a
// file behind after the uninstall, and the desktop reads the entries without it.
void TDesktopEntry::RefreshCaches() const
{
    if (QFile::exists(ApplicationsFolder() + QLatin1String("/mimeinfo.cache")))
        RunTool(QStringLiteral("update-desktop-database"), {QStringLiteral("-q"), ApplicationsFolder()});
    const QString hicolor = IconsFolder() + QLatin1String("/hicolor");
    if (QFile::exists(hicolor + QLatin1String("/icon-theme.cache")))
        RunTool(QStringLiteral("gtk-update-icon-cache"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-f"), hicolor});
}

} // namespace orv
