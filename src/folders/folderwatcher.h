#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace orv {

/// The change watch of one open folder (inotify through QFileSystemWatcher): one watch, on the
/// folder only, released when the folder changes or the view closes. inotify watches are a
/// limited resource, so the system may refuse one; the owner then has to poll.
class TFolderWatcher : public QObject {
    Q_OBJECT

public:
    explicit TFolderWatcher(QObject* parent = nullptr);

    ~TFolderWatcher() override;

    /// Watches folder instead of what was watched before. False when no watch could be had;
    /// the folder is still held, so that FolderNow can find it.
    bool Watch(const QString& folder);
    /// Gives the watch back.
    void Release();
    bool IsWatching() const { return !FFolder.isEmpty(); }
    /// Where the folder given to Watch is now (another path after a rename); empty when it was
    /// deleted.
    QString FolderNow() const;

signals:
    /// Something in the folder was created, deleted, renamed or had its details changed.
    void FolderChanged();
    /// The folder itself is gone from its path (deleted, or renamed away); the watch is released.
    void FolderGone();

protected:
    /// The system call behind Watch; a test double refuses it as a full watch table would.
    virtual bool AddWatch(QFileSystemWatcher& watcher, const QString& folder);

private:
    void Changed(const QString& path);

    QFileSystemWatcher FWatcher;
    QString FFolder;
    int FHeld = -1; ///< a descriptor of the folder itself, which follows it through renames
};

} // namespace orv
