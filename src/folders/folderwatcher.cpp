#include "folders/folderwatcher.h"

#include "core/nativefilename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

TFolderWatcher::TFolderWatcher(QObject* parent) : QObject(parent)
{
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, &TFolderWatcher::Changed);
}

TFolderWatcher::~TFolderWatcher()
{
    Release();
}

bool TFolderWatcher::Watch(const QString& folder)
{
    Release();
    FHeld = ::open(EncodeFileName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // QFileSystemWatcher reaches a path through its text, which would name another folder when
    // the name is not valid UTF-8; the descriptor's name in /proc leads to the folder itself.
    QString path = folder;
    if (!QtCanOpenByName(folder)) {
        if (FHeld < 0)
            return false;
        path = QStringLiteral("/proc/self/fd/%1").arg(FHeld);
    }
    if (folder.isEmpty() || !AddWatch(FWatcher, path))
        return false;
    FFolder = path;
    return true;
}

void TFolderWatcher::Release()
{
    if (!FFolder.isEmpty())
        FWatcher.removePath(FFolder);
    FFolder.clear();
    if (FHeld >= 0)
        ::close(FHeld);
    FHeld = -1;
}

QString TFolderWatcher::FolderNow() const
{
    if (FHeld < 0)
        return {};
    // The kernel names the folder a descriptor holds by its present path.
    char target[4096];
    const ssize_t length = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(FHeld)).constData(), target,
                                      sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return {};
    const QByteArray path(target, length);
    // A deleted folder's name carries " (deleted)": only a path that leads to this very folder counts.
    struct stat held = {}, found = {};
    if (::fstat(FHeld, &held) != 0 || ::stat(path.constData(), &found) != 0 || held.st_dev != found.st_dev
        || held.st_ino != found.st_ino)
        return {};
    return DecodeFileName(path);
}

bool TFolderWatcher::AddWatch(QFileSystemWatcher& watcher, const QString& folder)
{
    return watcher.addPath(folder);
}

void TFolderWatcher::Changed(const QString& path)
{
    if (path != FFolder)
        return;
    // The watcher drops a folder that went away from its list.
    if (!FWatcher.directories().contains(FFolder)) {
        FFolder.clear();
        emit FolderGone();
        return;
    }
    emit FolderChanged();
}

} // namespace orv
