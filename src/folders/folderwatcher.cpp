#include "folders/folderwatcher.h"

#include "core/nativefilename.h"

namespace orv {

TFolderWatcher::TFolderWatcher(QObject* parent) : QObject(parent)
{
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, &TFolderWatcher::Changed);
}

bool TFolderWatcher::Watch(const QString& folder)
{
    Release();
    // QFileSystemWatcher reaches a path through its text, which would name another folder when
    // the name is not valid UTF-8.
    if (folder.isEmpty() || !QtCanOpenByName(folder) || !AddWatch(FWatcher, folder))
        return false;
    FFolder = folder;
    return true;
}

void TFolderWatcher::Release()
{
    if (!FFolder.isEmpty())
        FWatcher.removePath(FFolder);
    FFolder.clear();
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
