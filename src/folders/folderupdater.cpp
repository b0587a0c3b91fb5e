/*
 * Drives a folder view's background work from one single-shot timer that is restarted after each
 * tick. A tick runs only when the view is visible, no transition is running and the folder exists.
 * It then hands the details reader a time budget and waits for the completion callback, and
 * TickDone picks the next interval from whether details are still pending. For a local folder,
 * only a tick that began and ended with nothing pending runs the disk tracker's sync. Model
 * signals mark details pending and pull the next tick forward.
 */
#include "folders/folderupdater.h"

#include "core/nativefilename.h"
#include "folders/detailsreader.h"
#include "folders/disktracker.h"
#include "folders/folderhost.h"
#include "folders/folderviewcontroller.h"

namespace orv {

TFolderUpdater::TFolderUpdater(TFolderViewController& controller, TFolderHost& host, std::function<bool()> visible,
                               QObject* parent)
    : QObject(parent), FController(controller), FHost(host), FVisible(std::move(visible)),
      FDetails(new TDetailsReader(controller.Model(), host, this)), FTracker(new TDiskTracker(controller, host, this))
{
    // Single-shot, so the next interval is chosen anew after each tick and a new tick is not
    // started while one is reading.
    FolderUpdateTimer.setSingleShot(true);
    connect(&FolderUpdateTimer, &QTimer::timeout, this, &TFolderUpdater::FolderUpdateTimerTimer);
    TFolderModel& model = controller.Model();
    connect(&model, &TFolderModel::ListChanged, this, [this] {
        FDetails->MarkPending();
        Hurry();
    });
    connect(&model, &TFolderModel::EntryAdded, this, [this] {
        FDetails->MarkPending();
        Hurry();
    });
    connect(&model, &TFolderModel::EntryChanged, this, &TFolderUpdater::Hurry);
}

void TFolderUpdater::Start()
{
    FRunning = true;
    FDetails->MarkPending();
    if (!FController.IsWebFolder())
        FTracker->Activate();
    FolderUpdateTimer.start(FirstTickMs);
}

void TFolderUpdater::Stop()
{
    FRunning = false;
    FolderUpdateTimer.stop();
    FDetails->Cancel();
    FTicking = false;
    FTracker->Deactivate();
}

void TFolderUpdater::Hurry()
{
    // This only ever shortens the wait. A timer already due within 200 ms is left alone, and so is
    // a stopped one, whose remainingTime is -1. During a tick, TickDone sets the interval itself.
    if (FRunning && !FTicking && FolderUpdateTimer.remainingTime() > CurrentViewMs)
        FolderUpdateTimer.start(CurrentViewMs);
}

void TFolderUpdater::FolderUpdateTimerTimer()
{
    // A tick while the last one is still reading does nothing.
    if (!FRunning || FTicking)
        return;
    FTicking = true;
    // Captured before reading, so a sync needs nothing pending both when the pass starts and when
    // it ends.
    const bool pendingBefore = FDetails->DetailsPending();
    const bool current = FController.IsCurrentView();
    if (FVisible() && !FHost.TransitionRunning() && NativeIsFolder(FController.GetFolder())) {
        FDetails->BackfillDetails(Budget(current), [this, pendingBefore] { TickDone(pendingBefore); });
        return;
    }
    // Nothing to be read now: what is missing waits for a later tick.
    TickDone(false);
}

void TFolderUpdater::TickDone(bool pendingBefore)
{
    FTicking = false;
    // A Stop during an asynchronous reading pass leaves the timer stopped when the callback comes.
    if (!FRunning)
        return;
    const bool pending = FDetails->DetailsPending();
    if (!pendingBefore && !pending && !FController.IsWebFolder())
        FTracker->SyncWithDisk(AllSyncModes, true);
    FolderUpdateTimer.start(NextInterval(pending, FController.IsCurrentView()));
}

int TFolderUpdater::NextInterval(bool detailsPending, bool currentView)
{
    // Nothing pending gives 15000 ms in any view; pending details give 200 ms in the current view
    // and 500 ms in the others.
    if (!detailsPending)
        return IdleMs;
    return currentView ? CurrentViewMs : OtherViewMs;
}

} // namespace orv
