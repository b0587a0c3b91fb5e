#pragma once

#include "platform/shell/desktopapp.h"

#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

/// Where the desktop keeps its program entries and the users' choices of program per file type
/// (the XDG base directories), and which desktop is running.
struct TXdgFolders {
    QString ConfigHome;
    QStringList ConfigDirs;
    QString DataHome;
    QStringList DataDirs;
    QStringList Desktops; ///< XDG_CURRENT_DESKTOP, in its order
    /// From the environment, with the XDG defaults for what is unset.
    static TXdgFolders FromEnvironment();
};

/// The programs of the desktop that open files of given MIME types ("Open in Another Program"):
/// the entries mimeapps.list names (its defaults and added associations, less its removed ones)
/// and the entries whose MimeType key lists the type, for the type and the types it derives from.
/// Left out: hidden entries, entries not meant for this desktop, entries whose TryExec program is
/// missing, entries that need a terminal, printing entries, and this program's own entries. The
/// desktop's folders are read again only when one of them changed.
class TOpenWith {
public:
    /// ownPrograms: the bytes of this program's executable paths; an entry whose Exec line runs
    /// or contains one is ours. ownIds: desktop file IDs that are ours whatever they run.
    explicit TOpenWith(TXdgFolders folders, QByteArrayList ownPrograms = {}, QStringList ownIds = {});

    /// The entries that open every one of the types, in the order the first type lists them.
    QList<TDesktopApp> ProgramsFor(const QStringList& mimeTypes);
    /// The MIME types of the files (by name, each once, in order of appearance).
    static QStringList MimeTypesOf(const QByteArrayList& files);
    /// ProgramsFor the files' types; none for no files.
    QList<TDesktopApp> ProgramsForFiles(const QByteArrayList& files);

    /// Starts the entry's program on the files: once with all of them or once per file, as its
    /// Exec line asks, each name passed as its exact bytes, never through a shell. The working
    /// folder is the entry's Path, else workingFolder. Every start is independent; false (with
    /// the reasons, one per line) when any could not be made.
    static bool Run(const TDesktopApp& app, const QByteArrayList& files, const QByteArray& workingFolder,
                    QString* errorText = nullptr);

    /// The program a command's first word names: itself when it holds a slash, else the first
    /// executable of that name in PATH; empty when there is none.
    static QByteArray FindProgram(const QByteArray& name);

private:
    struct TListFile {
        QHash<QString, QStringList> Defaults;
        QHash<QString, QStringList> Added;
        QHash<QString, QStringList> Removed;
    };

    void Refresh();
    QStringList ListFilePaths() const;
    QStringList ApplicationFolders() const;
    QString Stamp() const;
    void ScanApplications();
    QStringList IdsFor(const QString& mimeType) const;
    bool Usable(const TDesktopApp& app) const;

    TXdgFolders FFolders;
    QByteArrayList FOwnPrograms;
    QStringList FOwnIds;
    bool FScanned = false;
    QString FStamp;
    QHash<QString, TDesktopApp> FApps;      ///< usable entries by ID
    QStringList FAppOrder;                  ///< IDs in the folders' order of precedence
    QList<TListFile> FListFiles;            ///< mimeapps.list files, most important first
};

} // namespace orv
