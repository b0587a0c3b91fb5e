/*
 * Runs every edit, undo and redo of the shown picture as one job at a time on a single-thread
 * pool, then applies the result back on the UI thread. ApplyEdit and Restore both pass through
 * WaitsItsTurn, SyncWithViewer and RunJob. RunJob's finished handler checks by cache key that the
 * picture is still the one the job began with, reports errors, and only then calls the completion
 * that pushes or commits undo steps and updates FState. Commands that arrive while a job runs
 * queue in FWaiting, and RunNextWaiting replays them in order. FUndoTurns and FRedoTurns follow
 * the undo stack's lengths, so LosslessTurn can tell whether the edits so far add up to one
 * quarter turn or flip.
 */
#include "viewer/editcontroller.h"

#include "core/prompter.h"
#include "core/settingsstore.h"
#include "imaging/effects/coloreffects.h"
#include "viewer/decodedpicturecache.h"
#include "viewer/picturedisplay.h"
#include "viewer/picturestate.h"
#include "widgets/busycursor.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <new>

namespace orv {

TEditController::TEditController(TPictureDisplay& display, TPictureState& state, TSettingsStore& settings,
                                 TPrompter& prompter, TServices services, QObject* parent)
    : QObject(parent), FDisplay(display), FState(state), FSettings(settings), FPrompter(prompter),
      FServices(std::move(services)), FUndo(settings.ReadInt("UndoBufferSize"))
{
    // A single worker thread, so jobs never overlap and each one starts after the previous one is
    // done.
    FWorker.setMaxThreadCount(1);
    // A new picture in the viewer drops the undo lists made for the old one.
    connect(&FDisplay, &TPictureDisplay::PictureChanged, this, &TEditController::SyncWithViewer);
}

TEditController::~TEditController()
{
    // The job's lambda captures this, so waiting keeps it from running against a destroyed
    // controller.
    FJob.waitForFinished();
}

QImage TEditController::Current() const
{
    return FDisplay.Picture().Image;
}

bool TEditController::IsEditable() const
{
    return !FServices.SlideShowTimerOn() && FDisplay.IsPictureLoaded() && !FServices.GifTimerOn();
}

bool TEditController::Allows(TEditRule rule) const
{
    if (!IsEditable())
        return false;
    // Enabling must not wait for the full decode behind a stand-in.
    const QImage& shown = FDisplay.ShownImage();
    return PassesRule(rule, IsOneBit(shown), IsTrueColor(shown), FDisplay.ShownSize());
}

bool TEditController::WaitsItsTurn(std::function<void()> command)
{
    // Returns false only when no job runs and either nobody waits or this call is itself a replay
    // from RunNextWaiting. Otherwise the new command goes behind those already waiting, which
    // keeps their order.
    if (!IsBusy() && (FWaiting.empty() || FRunningWaiting))
        return false;
    FWaiting.push_back(std::move(command));
    return true;
}

void TEditController::RunNextWaiting()
{
    if (FWaiting.empty() || IsBusy())
        return;
    // Popped before it runs, because the replayed command may start a job or queue further
    // commands.
    const std::function<void()> next = std::move(FWaiting.front());
    FWaiting.pop_front();
    // Lets the replayed command past WaitsItsTurn even though others still wait behind it.
    FRunningWaiting = true;
    next();
    FRunningWaiting = false;
    if (!IsBusy()) // refused or done at once: on to the one after
        RunNextWaiting();
}

void TEditController::Run(const TEditCommand& command)
{
    // The queued lambda holds its own copy of the command.
    if (WaitsItsTurn([this, command] { Run(command); }))
        return;
    // Preview commands have no Make and do nothing here. The rule is checked when the command
    // actually runs, not when it was queued.
    if (command.Make && Allows(command.Rule))
        ApplyEdit(command.Make(Current().size(), FServices.Background()));
}

void TEditController::RotatePicture(double angle)
{
    // Rotations, flips and resizes check only editability, not a command rule.
    if (IsEditable())
        ApplyEdit(RotateEdit(angle, FServices.Background()));
}

void TEditController::FlipPicture(bool vertical)
{
    if (IsEditable())
        ApplyEdit(FlipEdit(vertical));
}

void TEditController::ResizePicture(int width, int height, int filterCode)
{
    // A width or height that is zero or negative is ignored.
    if (IsEditable() && width > 0 && height > 0)
        ApplyEdit(ResizeEdit(width, height, filterCode));
}

void TEditController::RunJob(std::function<QImage()> work, std::function<void(const QImage& result)> done)
{
    // The cache key identifies the picture the job was started for. The finished handler compares
    // it with the picture shown at that time.
    const qint64 picture = Current().cacheKey();
    // A set FBusy is what IsBusy reports, so from here on commands queue.
    FBusy = std::make_unique<TBusyCursor>();
    // Only one finished handler exists at a time: the previous job's handler is dropped before the
    // new one is connected.
    disconnect(&FJob, nullptr, this, nullptr);
    connect(&FJob, &QFutureWatcher<TResult>::finished, this, [this, picture, done = std::move(done)] {
        FBusy.reset();
        const TResult result = FJob.result();
        // The picture changed while the work ran (another one was opened): the result is not for
        // it, nor are the commands given for it meanwhile.
        if (Current().cacheKey() != picture) {
            FWaiting.clear();
        } else if (!result.Error.isEmpty() || result.Image.isNull()) {
            // A null image without an error text also counts as a failure.
            ShowMessageBox(FPrompter, result.Error.isEmpty() ? QStringLiteral("The operation failed.") : result.Error,
                           TMsgDlgType::Error, TMsgDlgBtn::OK);
        } else {
            done(result.Image);
        }
        // Sent alike for dropped, failed and finished jobs.
        emit EditDone();
        // Commands given while it ran are carried out in order, never dropped; after this handler,
        // as the next one replaces it.
        if (!FWaiting.empty())
            QMetaObject::invokeMethod(this, &TEditController::RunNextWaiting, Qt::QueuedConnection);
    });
    // Out-of-memory errors and any std::exception are caught inside the job and come back as error
    // text in the TResult.
    FJob.setFuture(QtConcurrent::run(&FWorker, [this, work = std::move(work)]() -> TResult {
        // One picture at most waits uncompressed: the previous edit's is packed first.
        FUndo.WaitForCompression();
        try {
            return {work(), {}};
        } catch (const std::bad_alloc&) {
            return {{}, QStringLiteral("There is not enough memory for this operation.")};
        } catch (const std::exception& error) {
            // what() is read as local 8-bit text.
            return {{}, QString::fromLocal8Bit(error.what())};
        }
    }));
}

void TEditController::ApplyEdit(const TEdit& edit)
{
    // The replayed call checks editability again, since the state may have changed while it
    // waited.
    if (WaitsItsTurn([this, edit] { ApplyEdit(edit); }) || !IsEditable())
        return;
    // Drops the lists and selection made for another picture before this edit's before-picture is
    // taken.
    SyncWithViewer();
    const QImage before = Current();
    // The selection counts only when it covers something and matches the picture's size; otherwise
    // the edit acts on the whole picture. For example, a 100 × 80 mask on a picture turned to 80 ×
    // 100 is ignored.
    const bool onSelection = edit.OnSelection && !SelectionBounds(FSelection).isEmpty()
                             && FSelection.size() == before.size();
    const QImage mask = onSelection ? FSelection : QImage();
    RunJob(
        [before, mask, edit] {
            return mask.isNull() ? edit.Effect(before) : ApplyInSelection(before, mask, edit.Effect, edit.SelectionMargin);
        },
        [this, before, edit, mask](const QImage& after) { EditFinished(before, after, edit, mask); });
}

void TEditController::EditFinished(const QImage& before, const QImage& after, const TEdit& edit, const QImage& mask)
{
    const bool sameFormat = after.format() == before.format();
    // Chooses the cheapest undo step that fits. A selection edit that kept format and size keeps
    // only the selection bounds of before. A whole-picture edit with an inverse that kept the
    // format keeps no pixels. Any other edit keeps the whole before picture.
    if (!mask.isNull() && sameFormat && after.size() == before.size())
        FUndo.Push(TUndoStep::Region(edit.Caption, before, SelectionBounds(mask)));
    else if (mask.isNull() && edit.Inverse && sameFormat)
        FUndo.Push(TUndoStep::Inverse(edit.Caption, edit.Inverse, edit.Effect));
    else
        FUndo.Push(TUndoStep::Picture(edit.Caption, before));
    // Saved before the update, so undoing this step can put the turns back.
    FUndoTurns.push_back(FState.FTurns);
    // The turns stay known only when they were known, this edit is itself a quarter turn or flip,
    // and it was not limited to a selection. For example, a turn followed by a flip combine
    // through Then into one orientation. Any other edit leaves them empty until RestartTurns.
    FState.FTurns = FState.FTurns && edit.Turn && mask.isNull() ? std::optional(FState.FTurns->Then(*edit.Turn))
                                                                 : std::nullopt;
    Show(after);
    if (after.size() != before.size())
        FSelection = QImage();
    AfterEdit(edit.KeepAutoSave);
}

void TEditController::AfterEdit(bool keepAutoSave)
{
    // A new edit ends the redo branch, and the turns saved with it.
    FUndo.ClearRedo();
    FRedoTurns.clear();
    // Keeps the turns lists no longer than the undo and redo lists after the push.
    TrimTurns();
    ++FState.FEditCount;
    // Once more edits are made than the stack can hold, the picture as read can no longer be
    // reached by undo, so it stays modified for good. For example, with a limit of 3, the 4th edit
    // sets the flag.
    FState.FUndoOverflow = FState.FUndoOverflow || FUndo.Limit() < FState.FEditCount;
    UpdateUndoCaptions();
    // Any edit that is not a turn clears it, and nothing here sets it again.
    FState.FAutoSaveAllowed = FState.FAutoSaveAllowed && keepAutoSave;
    // Modified unless the picture is back to how it was read: nothing left to undo and no steps
    // lost.
    FState.FModified = FState.FNewImage || FUndo.CanUndo() || FState.FUndoOverflow;
    FState.FSaveDeclined = false;
    emit Changed();
}

void TEditController::UndoEdit()
{
    Restore(false);
}

void TEditController::RedoEdit()
{
    Restore(true);
}

void TEditController::Restore(bool redo)
{
    // Undo and redo need only a loaded picture; the slide show and GIF timers are not checked.
    if (WaitsItsTurn([this, redo] { Restore(redo); }) || !FDisplay.IsPictureLoaded())
        return;
    SyncWithViewer();
    // A copy of the step; the step is committed only once the job succeeds, so a failure leaves
    // both lists as they were.
    const std::optional<TUndoStep> step = redo ? FUndo.NewestRedo() : FUndo.NewestUndo();
    if (!step)
        return;
    const QImage current = Current();
    RunJob([step, current] { return step->Restore(current); },
           [this, current, redo](const QImage& restored) {
               // The turns move between the lists in step with the undo step: the current turns go
               // to the opposite list, and the saved ones come back.
               std::deque<std::optional<TOrientation>>& from = redo ? FRedoTurns : FUndoTurns;
               std::deque<std::optional<TOrientation>>& to = redo ? FUndoTurns : FRedoTurns;
               to.push_back(FState.FTurns);
               FState.FTurns = from.empty() ? std::nullopt : from.back(); // unknown: no lossless save
               if (!from.empty())
                   from.pop_back();
               if (redo) {
                   FUndo.CommitRedo(current);
                   // A redo counts as an edit again, so it can set the overflow flag too.
                   ++FState.FEditCount;
                   FState.FUndoOverflow = FState.FUndoOverflow || FUndo.Limit() < FState.FEditCount;
               } else {
                   FUndo.CommitUndo(current);
                   // An undo never clears FUndoOverflow: steps that were lost stay lost.
                   --FState.FEditCount;
               }
               Show(restored);
               AfterUndoOrRedo();
           });
}

void TEditController::AfterUndoOrRedo()
{
    TrimTurns();
    // An undo or redo can change the size, for example when undoing a crop.
    if (FSelection.size() != Current().size())
        FSelection = QImage();
    FState.FModified = FState.FNewImage || FUndo.CanUndo() || FState.FUndoOverflow;
    emit Changed();
    UpdateUndoCaptions();
}

void TEditController::Show(const QImage& image)
{
    FDisplay.ReplaceImage(image);
    // Remembering the shown key keeps SyncWithViewer from treating this result as a new picture.
    FShownKey = image.cacheKey();
}

void TEditController::SyncWithViewer()
{
    // The shown bitmap, not Current(): asking for the full picture here would end every stand-in at once.
    const qint64 key = FDisplay.ShownImage().cacheKey();
    // Same picture: the lists, selection and turns stay.
    if (key == FShownKey)
        return;
    FShownKey = key;
    FSelection = QImage();
    // When lists exist, ClearUndo also restarts the turns; otherwise only the turns and the file
    // stamp are reset.
    if (FUndo.CanUndo() || FUndo.CanRedo())
        ClearUndo();
    else
        RestartTurns();
}

void TEditController::ClearUndo()
{
    FUndo.Clear();
    FState.FEditCount = 0;
    RestartTurns();
    UpdateUndoCaptions();
}

void TEditController::RestartTurns()
{
    FUndoTurns.clear();
    FRedoTurns.clear();
    FState.FTurns = TOrientation();
    // The file's size and time at this moment are what LosslessTurn compares against later.
    const TFileStamp stamp = TFileStamp::Of(FState.FCurrentPath);
    FFileSize = stamp.Size;
    FFileTime = stamp.Modified;
}

void TEditController::TrimTurns()
{
    // Drops from the front, so the turns lists stay aligned with the newest end of the undo and
    // redo lists.
    while (int(FUndoTurns.size()) > FUndo.UndoCount())
        FUndoTurns.pop_front();
    while (int(FRedoTurns.size()) > FUndo.RedoCount())
        FRedoTurns.pop_front();
}

std::optional<TOrientation> TEditController::LosslessTurn() const
{
    // Only when the turns are known, the picture is not new, and it was read as JPEG.
    if (!FState.FTurns || FState.FNewImage || !FDisplay.IsPictureLoaded()
        || FDisplay.Params().Format != QLatin1String("JPEG"))
        return std::nullopt;
    // A file changed by another program since is not the one whose blocks we would turn.
    const TFileStamp stamp = TFileStamp::Of(FState.FCurrentPath);
    if (!stamp.IsValid() || stamp.Size != FFileSize || stamp.Modified != FFileTime)
        return std::nullopt;
    return FState.FTurns;
}

QString TEditController::UndoItemCaption() const
{
    return FUndo.CanUndo() ? QStringLiteral("Undo ") + FUndo.UndoCaption() + QStringLiteral(" [Ctrl+Z]")
                           : QStringLiteral("Undo [Ctrl+Z]");
}

QString TEditController::RedoItemCaption() const
{
    return FUndo.CanRedo() ? QStringLiteral("Redo ") + FUndo.RedoCaption() + QStringLiteral(" [Shift+Ctrl+Z]")
                           : QStringLiteral("Redo [Shift+Ctrl+Z]");
}

void TEditController::UpdateUndoCaptions()
{
    emit UndoCaptionsChanged();
}

void TEditController::SetUndoLimit(int limit)
{
    // The stack may drop steps here, so the turns lists are shortened to match.
    FUndo.SetLimit(limit);
    TrimTurns();
    UpdateUndoCaptions();
}

void TEditController::WriteSettings()
{
    FSettings.WriteInt("UndoBufferSize", FUndo.Limit());
}

} // namespace orv
