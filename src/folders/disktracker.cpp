/*
 * Keeps a folder view's list in step with the folder on disk. Watch reports, a settle timer after
 * bursts, a poll timer when no watch is available and the end of a file operation all go through
 * SyncWithDisk, which queues a request while a pass runs. A full pass lists the folder on a worker
 * thread. On the UI thread ListingArrived caches that listing, matches renames by file id and
 * starts a walk that removes vanished names from the end down and adds or updates disk names going
 * up. Full walks yield to the event loop in slices of about 12 ms. Incremental walks stop after a
 * slice and keep cursors for the next call. A generation counter drops listings outdated by
 * Deactivate or by a file-operation hold.
 */
#include "folders/disktracker.h"

#include "folders/folderhost.h"
#include "folders/folderslog.h"
#include "folders/folderviewcontroller.h"
#include "folders/folderwatcher.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace orv {

namespace {

// Names examined per direction by one incremental pass.
constexpr int IncrementalSlice = 101;
// How long one slice of a full pass may hold the UI thread.
constexpr qint64 SliceBudgetMs = 12;

} // namespace

TDiskTracker::TDiskTracker(TFolderViewController& controller, TFolderHost& host, QObject* parent)
    : QObject(parent), FController(controller), FHost(host), FWatcher(new TFolderWatcher(this))
{
    // The poll timer repeats; it is started only when no watch can be had.
    FPollTimer.setInterval(PollMs);
    connect(&FPollTimer, &QTimer::timeout, this, &TDiskTracker::PollTimerTimer);
    // A burst of reports (a thousand files copied in) gives a second look once it calmed down,
    // which also sees files that were still being written at the first.
    FSettleTimer.setSingleShot(true);
    FSettleTimer.setInterval(SettleMs);
    // The second look is a full pass, not an incremental one.
    connect(&FSettleTimer, &QTimer::timeout, this, [this] { SyncWithDisk(AllSyncModes, false); });
    // The constructor passes its own watcher, so this call only makes the connections.
    SetWatcher(FWatcher);
}

TDiskTracker::~TDiskTracker()
{
    Deactivate();
}

void TDiskTracker::SetWatcher(TFolderWatcher* watcher)
{
    // A different watcher deletes the old one, whose connections go with it; the tracker becomes
    // the new one's parent, so it is deleted with the tracker.
    if (watcher != FWatcher) {
        delete FWatcher;
        FWatcher = watcher;
        FWatcher->setParent(this);
    }
    connect(FWatcher, &TFolderWatcher::FolderChanged, this, &TDiskTracker::FolderReported);
    connect(FWatcher, &TFolderWatcher::FolderGone, this, &TDiskTracker::FolderMissing);
}

void TDiskTracker::Activate()
{
    FActive = true;
    // A reactivated view may report its folder's deletion again.
    FDeletedTold = false;
    // The first pass lists the folder anew instead of walking a listing cached from an earlier
    // folder.
    FForceRescan = true;
    const QString folder = FController.GetFolder();
    // A failed watch is taken to mean that no more watches are available; the text gives the
    // interval in seconds, 1.5 for PollMs 1500.
    if (FWatcher->Watch(folder))
        StopPolling();
    else
        StartPolling(QStringLiteral("Changes to %1 are looked for every %2 seconds: the system gives no more change watches.")
                         .arg(folder)
                         .arg(PollMs / 1000.0));
    // A first look: what changed since the folder was listed, and which file is which, so that a
    // rename reported next is told from a deletion.
    SyncWithDisk(AllSyncModes, false);
}

void TDiskTracker::Deactivate()
{
    FActive = false;
    ++FGeneration; // a listing under way is dropped when it arrives
    // A dropped walk or queued pass never reaches FinishPass, so no SyncFinished is emitted for
    // it.
    FWalk.reset();
    FQueued.reset();
    FWatcher->Release();
    FPollTimer.stop();
    FSettleTimer.stop();
    // Unlike StopPolling, this leaves the host's status text as it is.
    if (FPolling) {
        FPolling = false;
        FPollingText.clear();
        emit PollingChanged({});
    }
}

QString TDiskTracker::PollingText() const
{
    return FPolling ? FPollingText : QString();
}

void TDiskTracker::StartPolling(const QString& reason)
{
    qCWarning(lcFolders).noquote() << reason;
    FPolling = true;
    FPollingText = reason;
    FPollTimer.start();
    FHost.ShowStatusText(reason);
    emit PollingChanged(reason);
}

void TDiskTracker::StopPolling()
{
    FPollTimer.stop();
    // Stopping when nothing polls changes nothing, so Activate can call this every time a watch
    // succeeds.
    if (!FPolling)
        return;
    FPolling = false;
    FPollingText.clear();
    FHost.ShowStatusText({});
    emit PollingChanged({});
}

void TDiskTracker::PollTimerTimer()
{
    // A watch freed elsewhere ends the polling. A folder gone from its path keeps its hold, which
    // tells where it went.
    if (const QString folder = FController.GetFolder(); NativeIsFolder(folder) && FWatcher->Watch(folder))
        StopPolling();
    // Every tick is a full pass, whether or not the watch was just regained.
    SyncWithDisk(AllSyncModes, false);
}

void TDiskTracker::FolderReported()
{
    // Reports arriving after Deactivate are ignored.
    if (!FActive)
        return;
    SyncWithDisk(AllSyncModes, false);
    // Each report restarts the single-shot timer, so the second look comes SettleMs after the last
    // report of a burst.
    FSettleTimer.start();
}

void TDiskTracker::FolderMissing()
{
    // During a file operation the program itself is changing the folder, and the rescan at its end
    // settles the list.
    if (!FActive || IsFileOperationBusy())
        return;
    const QString folder = FController.GetFolder();
    const QString now = FWatcher->FolderNow();
    // A non-empty path other than the view's folder means the watched folder now lives there.
    if (!now.isEmpty() && now != folder) {
        qCInfo(lcFolders) << "the folder" << folder << "is now" << now;
        // The view's folder change aims the watch anew.
        FController.SetFolder(now);
        return;
    }
    // Told once per activation: FDeletedTold is reset only in Activate.
    if (now.isEmpty() && !NativeIsFolder(folder) && !FDeletedTold) {
        FDeletedTold = true;
        emit FolderDeleted();
    }
}

void TDiskTracker::BeginFileOperation()
{
    bool first;
    {
        QMutexLocker lock(&FLock);
        // Only the outermost hold drops the work under way and emits HoldChanged; the count is
        // read and changed under FLock.
        first = FFileOps++ == 0;
    }
    if (!first)
        return;
    // What is under way saw the folder half-changed: it is dropped, and the end lists anew.
    ++FGeneration;
    FListing = false;
    FWalk.reset();
    FQueued.reset();
    emit HoldChanged(true);
}

void TDiskTracker::EndFileOperation()
{
    {
        QMutexLocker lock(&FLock);
        // An End without a Begin, with the count already 0, does nothing; only the call that
        // brings the count to 0 goes on.
        if (FFileOps == 0 || --FFileOps > 0)
            return;
    }
    emit HoldChanged(false);
    // The cached listing predates the operation, so the pass lists the folder anew.
    FForceRescan = true;
    SyncWithDisk(AllSyncModes, false);
}

bool TDiskTracker::IsFileOperationBusy() const
{
    QMutexLocker lock(&FLock);
    return FFileOps > 0;
}

void TDiskTracker::Queue(const TPass& pass)
{
    if (!FQueued) {
        FQueued = pass;
        return;
    }
    // Requests merge: the modes are joined, and the result is incremental only if both were, so a
    // full request is never weakened. An incremental Add merged with a full Remove gives a full
    // Add and Remove.
    FQueued->Modes |= pass.Modes;
    FQueued->Incremental = FQueued->Incremental && pass.Incremental;
}

void TDiskTracker::SyncWithDisk(TSyncModes modes, bool incremental)
{
    const TPass pass{modes, incremental};
    // Requests while inactive, for a web folder or during a hold are dropped, not queued.
    if (!FActive || FController.IsWebFolder() || IsFileOperationBusy())
        return;
    // FolderMissing decides between following a rename and reporting a deletion.
    if (!NativeIsFolder(FController.GetFolder())) {
        FolderMissing();
        return;
    }
    if (IsSyncing()) {
        Queue(pass);
        return;
    }
    const int last = FController.GetCount() - 1;
    const int removeStart = incremental && FRemoveCursor >= 0 ? FRemoveCursor : last;
    const int addStart = incremental ? FAddCursor : 0;
    const bool unfinished = FAddCursor >= 1 || (FRemoveCursor >= 0 && FRemoveCursor < last);
    // Only an incremental request resumes a walk over the cached listing, and only when it stopped
    // midway. With 500 names, the first slice removes from 499 down to 399 and leaves
    // FRemoveCursor at 398, so the next incremental call resumes there without listing. Once both
    // directions finish, the cursors are back at 0 and -1, and the next call lists anew.
    if (!FForceRescan && incremental && unfinished && !FDiskFiles.empty()) {
        StartWalk(pass, removeStart, addStart);
        return;
    }
    StartListing(pass);
}

void TDiskTracker::StartListing(const TPass& pass)
{
    FListing = true;
    const quint64 generation = ++FGeneration;
    QPointer<TDiskTracker> self(this);
    // The folder path is captured now, so a later change of folder does not alter this listing.
    FWorker.Start([self, generation, pass, folder = FController.GetFolder()] {
        auto files = std::make_shared<std::vector<TNativeFileInfo>>();
        const bool listed = TFolderModel::ListPictureFiles(folder, *files);
        // The application outlives the tracker; whether the tracker still wants it is decided there.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, pass, files, listed] {
            if (self)
                self->ListingArrived(generation, pass, std::move(*files), listed);
        }, Qt::QueuedConnection);
    });
}

void TDiskTracker::ListingArrived(quint64 generation, const TPass& pass, std::vector<TNativeFileInfo> files, bool listed)
{
    // A listing started before Deactivate, a hold or a newer listing is dropped here.
    if (generation != FGeneration)
        return;
    FListing = false;
    if (!FActive || IsFileOperationBusy())
        return;
    // A failed listing ends the pass with no change, but SyncFinished is still emitted and any
    // queued request runs.
    if (!listed) {
        FinishPass(false);
        return;
    }
    // The previous listing's ids are kept to recognise renamed files.
    const QHash<QString, quint64> previousIds = std::move(FDiskIds);
    FDiskFiles = std::move(files);
    FDiskIndex.clear();
    FDiskIds.clear();
    FDiskIndex.reserve(qsizetype(FDiskFiles.size()));
    FDiskIds.reserve(qsizetype(FDiskFiles.size()));
    for (int i = 0; i < int(FDiskFiles.size()); ++i) {
        FDiskIndex.insert(FDiskFiles[size_t(i)].Name, i);
        FDiskIds.insert(FDiskFiles[size_t(i)].Name, FDiskFiles[size_t(i)].FileId);
    }
    FForceRescan = false;
    const int last = FController.GetCount() - 1;
    const int removeStart = pass.Incremental && FRemoveCursor >= 0 ? FRemoveCursor : last;
    const int addStart = pass.Incremental ? FAddCursor : 0;
    // Renames are matched before the walk, so the walk sees the new names as listed and neither
    // removes nor adds them.
    if (pass.Modes.testFlag(TSyncMode::Remove) && pass.Modes.testFlag(TSyncMode::Add))
        RenameMovedFiles(previousIds);
    StartWalk(pass, removeStart, addStart);
}

void TDiskTracker::RenameMovedFiles(const QHash<QString, quint64>& previousIds)
{
    // A listed name gone from the disk whose file now answers to a name not listed was renamed:
    // the entry keeps its place and its selection.
    const TFolderModel& model = FController.Model();
    const auto listedExactly = [&model](const QString& name) {
        const int index = model.IndexOfName(name);
        return index >= 0 && model.Names()[index] == name;
    };
    QHash<quint64, QString> newNames;
    bool newNamesKnown = false;
    const QStringList names = model.Names();
    for (const QString& name : names) {
        // A name absent from the previous listing gives id 0, and a name still on disk was not
        // renamed; neither is matched.
        const quint64 id = previousIds.value(name);
        if (id == 0 || FDiskIndex.contains(name))
            continue;
        // The map of unlisted disk names by id is built only once the first vanished name is
        // found.
        if (!newNamesKnown) {
            for (const TNativeFileInfo& file : FDiskFiles)
                if (!listedExactly(file.Name))
                    newNames.insert(file.FileId, file.Name);
            newNamesKnown = true;
        }
        // take removes the id, so each disk file renames at most one listed name.
        const QString renamed = newNames.take(id);
        if (!renamed.isEmpty())
            FController.RenamePicture(name, renamed);
    }
}

void TDiskTracker::StartWalk(const TPass& pass, int removeStart, int addStart)
{
    FAddCursor = 0;
    FRemoveCursor = -1;
    TWalk walk;
    walk.Pass = pass;
    // RemoveAt starts no later than the last index; an empty list gives -1, which ends the remove
    // direction at once.
    walk.RemoveAt = std::min(removeStart, FController.GetCount() - 1);
    // AddAt is clamped into the listing; with an empty listing it is 0 and the add loop does not
    // run.
    walk.AddAt = std::clamp(addStart, 0, std::max(0, int(FDiskFiles.size()) - 1));
    walk.RemoveDone = !pass.Modes.testFlag(TSyncMode::Remove);
    // The current picture's index is kept so that a changed list can select near it afterwards.
    walk.CurrentIndex = FController.IndexOfName(FController.Model().CurrentName());
    FWalk = walk;
    ContinueWalk();
}

void TDiskTracker::ContinueWalk()
{
    if (!FWalk)
        return;
    if (!FActive || IsFileOperationBusy()) {
        FWalk.reset();
        return;
    }
    TWalk& walk = *FWalk;
    TFolderModel& model = FController.Model();
    QElapsedTimer slice;
    slice.start();
    // Incremental walks never yield for time: their slice count bounds them.
    const auto outOfTime = [&] { return !walk.Pass.Incremental && slice.elapsed() > SliceBudgetMs; };

    while (!walk.RemoveDone) {
        // The list may have shrunk between slices, so the index is clamped each step.
        walk.RemoveAt = std::min(walk.RemoveAt, model.GetCount() - 1);
        if (walk.RemoveAt < 0 || (walk.Pass.Incremental && walk.Examined >= IncrementalSlice)) {
            // Stopping at the slice limit keeps the position for the next call; reaching -1 leaves
            // FRemoveCursor at -1.
            if (walk.RemoveAt >= 0)
                FRemoveCursor = walk.RemoveAt;
            walk.RemoveDone = true;
            // The add direction gets its own count of IncrementalSlice names.
            walk.Examined = 0;
            break;
        }
        // Names are bytes: one differing only in letter case is another file.
        const QString name = model.Names()[walk.RemoveAt];
        if (!FDiskIndex.contains(name)) {
            model.RemovePicture(name, false);
            walk.Changed = true;
        }
        --walk.RemoveAt;
        ++walk.Examined;
        if (outOfTime()) {
            // The walk stays in FWalk and resumes from the event loop.
            QTimer::singleShot(0, this, &TDiskTracker::ContinueWalk);
            return;
        }
    }
    const bool adding = walk.Pass.Modes.testFlag(TSyncMode::Add);
    const bool updating = walk.Pass.Modes.testFlag(TSyncMode::Update);
    while ((adding || updating) && walk.AddAt < int(FDiskFiles.size())) {
        if (walk.Pass.Incremental && walk.Examined >= IncrementalSlice) {
            FAddCursor = walk.AddAt;
            break;
        }
        const TNativeFileInfo& file = FDiskFiles[size_t(walk.AddAt)];
        const int index = model.IndexOfName(file.Name);
        // Only an exactly equal name counts as listed; any other hit from IndexOfName is treated
        // as unlisted.
        const bool listed = index >= 0 && model.Names()[index] == file.Name;
        if (!listed && adding) {
            model.AddPicture(file.Name, file.Size, file.Modified, file.Created);
            walk.Changed = true;
        } else if (listed && updating) {
            const PictureEntry& entry = model.Entry(index);
            // An entry is refreshed only when its modification time or size differs from the disk.
            if (entry.Modified != file.Modified || entry.FileSize != file.Size)
                model.UpdatePicture(file.Name);
        }
        ++walk.AddAt;
        ++walk.Examined;
        if (outOfTime()) {
            QTimer::singleShot(0, this, &TDiskTracker::ContinueWalk);
            return;
        }
    }
    // Copies are taken because walk refers into FWalk, which is reset next.
    const bool changed = walk.Changed;
    const int current = walk.CurrentIndex;
    FWalk.reset();
    if (changed && current >= 0)
        model.ReselectNear(current);
    FinishPass(changed);
}

void TDiskTracker::FinishPass(bool changed)
{
    if (changed) {
        FController.UpdateCommands();
        // The view's current picture gone, the window shows its neighbour.
        FController.RefreshSelection({});
    }
    emit SyncFinished();
    // A request queued during the pass runs after SyncFinished, and may list the folder again.
    if (FQueued) {
        const TPass next = *FQueued;
        FQueued.reset();
        SyncWithDisk(next.Modes, next.Incremental);
    }
}

} // namespace orv
