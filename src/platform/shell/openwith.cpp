/*
 * Finds the desktop programs that can open given files and starts them. Refresh builds a stamp
 * from the times, sizes and entry counts of the desktop's files and folders, and only when the
 * stamp changed does it rescan the applications folders into FApps and FAppOrder and parse every
 * mimeapps.list into FListFiles. IdsFor ranks usable IDs for one MIME type from those tables, and
 * ProgramsFor keeps only the IDs that every type shares. Run and FindProgram are static and use
 * none of the scanned state: Run expands the Exec line and starts each resulting command detached.
 */
#include "platform/shell/openwith.h"

#include "platform/shell/detachedstart.h"
#include "platform/shell/execline.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <unistd.h>

namespace orv {

namespace {

// Keeps only absolute entries; if none remain (unset, empty or all relative) the whole fallback is
// used, so "foo:/opt/share" gives just "/opt/share".
QStringList PathList(const char* variable, const QStringList& fallback)
{
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    return folders.isEmpty() ? fallback : folders;
}

// An unset or relative value falls back to the home folder plus the suffix, e.g. "/home/u" +
// "/.config".
QString HomeFolder(const char* variable, const QString& fallback)
{
    const QString folder = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(folder) ? folder : QDir::homePath() + fallback;
}

// Each ID is trimmed and blanks are dropped, so "a.desktop; ;b.desktop;" gives two IDs.
QStringList SplitIds(const QString& value)
{
    QStringList ids;
    for (const QString& id : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    return ids;
}

// NotShowIn is checked first and wins over OnlyShowIn; an entry with OnlyShowIn is shown only when
// a current desktop matches it, so with no desktop set it is hidden.
bool ShownOn(const TDesktopApp& app, const QStringList& desktops)
{
    for (const QString& desktop : desktops)
        if (app.NotShowIn.contains(desktop, Qt::CaseInsensitive))
            return false;
    if (app.OnlyShowIn.isEmpty())
        return true;
    for (const QString& desktop : desktops)
        if (app.OnlyShowIn.contains(desktop, Qt::CaseInsensitive))
            return true;
    return false;
}

// Printing is the viewer's own business; a program that only prints is no place to open a picture.
bool IsPrintEntry(const TDesktopApp& app)
{
    // Reduces the ID to its last dot part, then that part's last dash part:
    // "org.example.simple-printer.desktop" becomes "printer", which matches.
    QString base = app.Id.toLower();
    if (base.endsWith(QLatin1String(".desktop")))
        base.chop(8);
    base = base.section(QLatin1Char('.'), -1).section(QLatin1Char('-'), -1);
    return base.startsWith(QLatin1String("print")) || app.Categories.contains(QLatin1String("Printing"));
}

} // namespace

// Desktops keeps the variable's order and case; ListFilePaths lowercases each name itself.
TXdgFolders TXdgFolders::FromEnvironment()
{
    TXdgFolders folders;
    folders.ConfigHome = HomeFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    folders.ConfigDirs = PathList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    folders.DataHome = HomeFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    folders.DataDirs = PathList("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    folders.Desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

TOpenWith::TOpenWith(TXdgFolders folders, QByteArrayList ownPrograms, QStringList ownIds)
    : FFolders(std::move(folders)), FOwnPrograms(std::move(ownPrograms)), FOwnIds(std::move(ownIds))
{
    // An empty entry would match every Exec line in Usable, since every byte string contains the
    // empty one, and so would hide every program.
    FOwnPrograms.removeAll(QByteArray());
}

QStringList TOpenWith::ApplicationFolders() const
{
    // DataHome comes first, so in ScanApplications the user's entry hides a system entry with the
    // same ID.
    QStringList folders{FFolders.DataHome + QStringLiteral("/applications")};
    for (const QString& folder : FFolders.DataDirs)
        folders << folder + QStringLiteral("/applications");
    return folders;
}

QStringList TOpenWith::ListFilePaths() const
{
    // Most important first: the user's config, the system's config, then the data folders.
    QStringList paths;
    // Per folder, desktop-specific lists come before the plain one: with desktop "KDE",
    // "~/.config/kde-mimeapps.list" precedes "~/.config/mimeapps.list".
    const auto add = [&](const QString& folder) {
        for (const QString& desktop : FFolders.Desktops)
            paths << folder + QLatin1Char('/') + desktop.toLower() + QStringLiteral("-mimeapps.list");
        paths << folder + QStringLiteral("/mimeapps.list");
    };
    add(FFolders.ConfigHome);
    for (const QString& folder : FFolders.ConfigDirs)
        add(folder);
    for (const QString& folder : ApplicationFolders())
        add(folder);
    return paths;
}

QString TOpenWith::Stamp() const
{
    // Times alone miss two changes within one tick of the file system's clock; counts catch those.
    QString stamp;
    // A present path adds "mtime/size;" (folders also "/count"), a missing one adds "-", so a file
    // that appears or vanishes changes the stamp too.
    const auto take = [&](const QString& path, bool folder) {
        const QFileInfo info(path);
        if (!info.exists()) {
            stamp += QLatin1Char('-');
            return;
        }
        stamp += QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('/') + QString::number(info.size());
        if (folder)
            stamp += QLatin1Char('/') + QString::number(QDir(path).count());
        stamp += QLatin1Char(';');
    };
    for (const QString& path : ListFilePaths())
        take(path, false);
    for (const QString& folder : ApplicationFolders()) {
        take(folder, true);
        take(folder + QStringLiteral("/mimeinfo.cache"), false);
    }
    return stamp;
}

void TOpenWith::Refresh()
{
    const QString stamp = Stamp();
    // FScanned makes the first call scan whatever the stamp says.
    if (FScanned && stamp == FStamp)
        return;
    FStamp = stamp;
    FScanned = true;
    ScanApplications();
    // Rebuilt in ListFilePaths order, which IdsFor relies on for precedence; unreadable or missing
    // files are skipped.
    FListFiles.clear();
    for (const QString& path : ListFilePaths()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        TListFile list;
        QHash<QString, QStringList>* group = nullptr;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Any other section header nulls group, so its keys are ignored until a known header
            // follows.
            if (line.startsWith(QLatin1Char('['))) {
                group = line == QLatin1String("[Default Applications]") ? &list.Defaults
                        : line == QLatin1String("[Added Associations]")  ? &list.Added
                        : line == QLatin1String("[Removed Associations]") ? &list.Removed
                                                                           : nullptr;
                continue;
            }
            // equals > 0 skips lines with no key. A key repeated in one file appends its IDs;
            // IdsFor drops the duplicates.
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (group && equals > 0)
                (*group)[line.left(equals).trimmed()] += SplitIds(line.mid(equals + 1));
        }
        FListFiles << list;
    }
}

void TOpenWith::ScanApplications()
{
    FApps.clear();
    FAppOrder.clear();
    QSet<QString> seen; // an ID in a more important folder hides the same ID further down
    for (const QString& folder : ApplicationFolders()) {
        QStringList ids;
        QHash<QString, QString> paths;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Subfolders become dash-joined prefixes: "kde/foo.desktop" has the ID
            // "kde-foo.desktop".
            const QString id = QDir(folder).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            ids << id;
            paths.insert(id, path);
        }
        ids.sort(); // the folder's enumeration order is arbitrary
        // An ID is marked seen before the usability check, so an unusable entry in an earlier
        // folder still hides a later one with the same ID.
        for (const QString& id : ids) {
            seen.insert(id);
            TDesktopApp app;
            if (ReadDesktopApp(QFile::encodeName(paths.value(id)), id, app) && Usable(app)) {
                FApps.insert(id, app);
                FAppOrder << id;
            }
        }
    }
}

bool TOpenWith::Usable(const TDesktopApp& app) const
{
    if (app.Hidden || app.NoDisplay || app.Terminal || !ShownOn(app, FFolders.Desktops) || IsPrintEntry(app))
        return false;
    if (FOwnIds.contains(app.Id))
        return false;
    // With no files and an empty context the expansion only tests whether the Exec line can be run
    // at all.
    std::vector<QByteArrayList> commands;
    if (!ExpandExecLine(app.Exec, {}, {}, commands))
        return false; // could never be run
    const QByteArray exec = app.Exec.toUtf8();
    // Resolving the first word through PATH lets an entry that names this program bare still match
    // a full path in FOwnPrograms.
    const QByteArray program = FindProgram(commands.front().front());
    // The raw Exec bytes are searched as well, catching wrappers such as "env VAR=1 /path/to/own".
    for (const QByteArray& own : FOwnPrograms)
        if (exec.contains(own) || program == own)
            return false;
    if (!app.TryExec.isEmpty() && FindProgram(app.TryExec.toUtf8()).isEmpty())
        return false;
    return true;
}

QStringList TOpenWith::IdsFor(const QString& mimeType) const
{
    // The given name, then the canonical name when it is an alias, then every ancestor except
    // application/octet-stream, from which nearly everything derives.
    QStringList types{mimeType};
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (type.isValid()) {
        if (type.name() != mimeType)
            types << type.name();
        for (const QString& parent : type.allAncestors())
            if (parent != QLatin1String("application/octet-stream"))
                types << parent;
    }
    QStringList ids;
    // add keeps an ID's first position, so earlier types and earlier steps win the order.
    const auto add = [&](const QString& id, const QSet<QString>& removed) {
        if (FApps.contains(id) && !ids.contains(id) && !removed.contains(id))
            ids << id;
    };
    for (const QString& name : types) {
        // removed is rebuilt for each type, so a removal under one type does not hide the entry
        // when it is reached through an ancestor.
        QSet<QString> removed;
        // Defaults of all files go first, untouched by removals. Then each file's Added precede
        // its own Removed, so a removal hides only IDs from less important files and from MimeType
        // keys.
        for (const TListFile& list : FListFiles) {
            for (const QString& id : list.Defaults.value(name))
                add(id, removed);
        }
        for (const TListFile& list : FListFiles) {
            for (const QString& id : list.Added.value(name))
                add(id, removed);
            for (const QString& id : list.Removed.value(name))
                removed.insert(id);
        }
        // Entries that list the type themselves follow, in folder precedence and then sorted ID
        // order, matched without regard to case.
        for (const QString& id : FAppOrder)
            if (FApps.value(id).MimeTypes.contains(name, Qt::CaseInsensitive))
                add(id, removed);
    }
    return ids;
}

QList<TDesktopApp> TOpenWith::ProgramsFor(const QStringList& mimeTypes)
{
    if (mimeTypes.isEmpty())
        return {};
    Refresh();
    // The first type's order is kept; intersection stops early once nothing is shared.
    QStringList shared = IdsFor(mimeTypes.front());
    for (qsizetype i = 1; i < mimeTypes.size() && !shared.isEmpty(); ++i) {
        const QStringList ids = IdsFor(mimeTypes.at(i));
        shared.removeIf([&](const QString& id) { return !ids.contains(id); });
    }
    QList<TDesktopApp> apps;
    for (const QString& id : shared)
        apps << FApps.value(id);
    return apps;
}

QStringList TOpenWith::MimeTypesOf(const QByteArrayList& files)
{
    QStringList types;
    const QMimeDatabase database;
    for (const QByteArray& file : files) {
        // By name only: the files' contents are not read for a menu.
        const QString name = QString::fromUtf8(file.mid(file.lastIndexOf('/') + 1));
        // An unmatched name yields Qt's default type, which IdsFor still looks up as a type of its
        // own.
        const QString type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
        if (!types.contains(type))
            types << type;
    }
    return types;
}

QList<TDesktopApp> TOpenWith::ProgramsForFiles(const QByteArrayList& files)
{
    return ProgramsFor(MimeTypesOf(files));
}

QByteArray TOpenWith::FindProgram(const QByteArray& name)
{
    if (name.isEmpty())
        return {};
    // A name with a slash is checked as it stands, relative to the current folder when it does not
    // begin with one.
    if (name.contains('/'))
        return ::access(name.constData(), X_OK) == 0 ? name : QByteArray();
    // Empty PATH parts are skipped, not read as the current folder; directories are refused
    // because access grants X_OK on searchable ones.
    for (const QByteArray& folder : qgetenv("PATH").split(':')) {
        if (folder.isEmpty())
            continue;
        const QByteArray candidate = folder + '/' + name;
        if (::access(candidate.constData(), X_OK) == 0 && !QFileInfo(QFile::decodeName(candidate)).isDir())
            return candidate;
    }
    return {};
}

bool TOpenWith::Run(const TDesktopApp& app, const QByteArrayList& files, const QByteArray& workingFolder,
                    QString* errorText)
{
    std::vector<QByteArrayList> commands;
    QString error;
    // The context fills %c, %i and %k from the entry's name, icon and path.
    if (!ExpandExecLine(app.Exec, files, {app.Name, app.Icon, app.Path}, commands, &error)) {
        if (errorText)
            *errorText = app.Name + QStringLiteral(": ") + error;
        return false;
    }
    // The entry's WorkingFolder wins; its bytes come from QFile::encodeName.
    const QByteArray folder = app.WorkingFolder.isEmpty() ? workingFolder : QFile::encodeName(app.WorkingFolder);
    QStringList errors;
    for (QByteArrayList& command : commands) {
        // takeFirst leaves only the arguments in command. A failed start does not stop later
        // commands; each failure adds one line.
        const QByteArray program = FindProgram(command.takeFirst());
        QString startError;
        if (program.isEmpty())
            errors << app.Name + QStringLiteral(": the program was not found.");
        else if (!StartDetached(program, command, &startError, folder))
            errors << app.Name + QStringLiteral(": ") + startError;
    }
    // errorText is written even on success, then as an empty string.
    if (errorText)
        *errorText = errors.join(QLatin1Char('\n'));
    return errors.isEmpty();
}

} // namespace orv
