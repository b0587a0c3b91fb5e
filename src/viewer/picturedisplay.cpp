#include "viewer/picturedisplay.h"

#include "widgets/busycursor.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/prompter.h"
#include "imaging/imageio.h"
#include "folders/folderviewops.h"
#include "viewer/frameanimator.h"
#include "viewer/picturepreloader.h"
#include "widgets/imageview.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <new>

namespace orv {

TPictureDisplay::TPictureDisplay(TImageView& viewer, TPrompter& prompter, TPictureState& state,
                                 TFrameAnimator& frames, QObject* parent)
    : QObject(parent), FViewer(viewer), FPrompter(prompter), FState(state), FFrames(frames)
{
    // Each new animation frame only swaps the bitmap, while a change of animation state counts as
    // a picture change for the caption and status.
    connect(&FFrames, &TFrameAnimator::FrameShown, this, &TPictureDisplay::ShowFrame);
    connect(&FFrames, &TFrameAnimator::StateChanged, this, &TPictureDisplay::PictureChanged);
    // The display owns the worker and deletes it itself in the destructor, so the worker thread is
    // joined before the cache and the other members go.
    FPreloader = new TPicturePreloader(this);
    // A read-ahead may take up to a quarter of the cache, so the neighbours fit beside the shown one.
    FPreloader->SetLargestReadAhead(FCache.Budget() / 4);
    // Finished is emitted on the worker thread, so the queued connection makes DecodesFinished run
    // on this object's thread, where the cache and the viewer may be touched.
    connect(FPreloader, &TPicturePreloader::Finished, this, &TPictureDisplay::DecodesFinished, Qt::QueuedConnection);
    // The viewer may call the waiter after this display is gone; the QPointer turns that call into
    // nothing.
    FViewer.SetFullImageWaiter([display = QPointer<TPictureDisplay>(this)] {
        if (display)
            display->EnsureFullPicture();
    });
}

TPictureDisplay::~TPictureDisplay()
{
    delete FPreloader; // its worker stops before the rest goes
}

const TPicture& TPictureDisplay::Picture()
{
    EnsureFullPicture();
    return FPicture;
}

bool TPictureDisplay::IsPictureLoaded() const
{
    return FViewer.HasImage();
}

void TPictureDisplay::ReplaceImage(const QImage& image)
{
    FPicture.Image = image;
    FViewer.SetImage(image);
}

void TPictureDisplay::ShowNewPicture(const QImage& image)
{
    FStandInPath.clear();
    FPendingView = nullptr;
    FPicture = TPicture{image, {}};
    FPicture.Params.Width = image.width();
    FPicture.Params.Height = image.height();
    FViewer.SetImage(image);
    emit EmptyHintVisible(false);
    emit PictureChanged();
}

TPictureStatusInput TPictureDisplay::StatusInput() const
{
    TPictureStatusInput input;
    input.Loaded = IsPictureLoaded();
    input.BitmapSize = FViewer.ImageSize(); // the full picture's, also behind a stand-in
    input.FrameCount = int(FFrames.Frames().size());
    input.FramePos = FFrames.FramePos();
    input.Animating = FFrames.Animating() || FFrames.TimerActive();
    return input;
}

QString TPictureDisplay::DamageNote() const
{
    // Only a damaged file gets a note; a file read whole, or an empty viewer, gives an empty
    // string.
    if (!IsPictureLoaded() || !FPicture.Params.Damaged)
        return {};
    return QStringLiteral(" (The file is damaged: only part of the picture could be read.)");
}

bool TPictureDisplay::ObtainPicture(const QString& path, const TFileStamp& stamp, TDecodedPicture& decoded,
                                    QImage& standIn, QString* error)
{
    // A cache hit must match the file's stamp, so a file rewritten since it was cached is read
    // again.
    if (std::optional<TDecodedPicture> cached = FCache.Find(path, stamp)) {
        decoded = *cached;
        return true;
    }
    // A picture the worker is decoding now is waited for rather than read a second time.
    if (std::optional<TDecodeResult> result = FPreloader->WaitFor(path);
        result && result->Error.isEmpty() && result->Stamp == stamp) {
        decoded = result->Decoded;
        FCache.Insert(path, stamp, decoded);
        return true;
    }
    if (FViewer.AutoShrink()) {
        TPicture reduced;
        if (LoadScreenSizePicture(path, FViewer.maximumViewportSize(), reduced) && !reduced.Image.isNull()) {
            standIn = reduced.Image;
            decoded.Picture.Params = reduced.Params;
            return true;
        }
    }
    // error is written here without a check, so every caller passes a non-null pointer.
    if (TImageStatus status = LoadPicture(path, 0, decoded.Picture); !status) {
        *error = status.ErrorText();
        return false;
    }
    DropGifAlphaUnlessTransparent(decoded.Picture);
    FCache.Insert(path, stamp, decoded);
    return true;
}

bool TPictureDisplay::LoadIntoViewer(const QString& path, QString* error)
{
    try {
        TDecodedPicture decoded;
        QImage standIn;
        const TFileStamp stamp = TFileStamp::Of(path);
        if (!ObtainPicture(path, stamp, decoded, standIn, error))
            return false;
        FPicture = std::move(decoded.Picture);
        FStandInPath.clear();
        if (standIn.isNull()) {
            FViewer.SetImage(FPicture.Image);
            // A picture read straight from the file has no Fitted rendering, so the viewer may be
            // offered an empty one.
            FViewer.OfferFitted(decoded.Fitted);
        } else {
            FViewer.SetReducedImage(standIn, QSize(FPicture.Params.Width, FPicture.Params.Height));
            FStandInPath = path;
            FStandInStamp = stamp;
        }
        FState.ResetModification();
        // Frames are loaded after the first bitmap is on screen, and their progress is passed on
        // through the Progress signal.
        FFrames.LoadFrames(path, [this](int percent) { emit Progress(percent); });
    } catch (const std::bad_alloc&) {
        // An exception must not leave this event handler: Qt would end the program.
        *error = QStringLiteral("There is not enough memory to open the picture.");
        return false;
    }
    return true;
}

void TPictureDisplay::ShowPicture(TFolderViewOps* folderView, const QString& name, bool listed)
{
    Show(folderView, name, FKeyRepeating && listed, listed);
}

void TPictureDisplay::Show(TFolderViewOps* folderView, const QString& name, bool mayPassOver, bool listed)
{
    if (!folderView || FState.FClosing || FState.FHoldPicture)
        return;
    // Passing over happens only while a key repeats in a listed view. The old picture and FState's
    // names stay as they are, and the worker is given this one path alone so that it is ready
    // soon.
    if (mayPassOver && folderView->GetCount() > 0) {
        const QString path = AppendToPath(folderView->GetFolder(), name);
        if (!FCache.Contains(path, TFileStamp::Of(path))) {
            // Not ready in time: the worker reads it alone, and it is shown when done or at the key's release.
            FPendingView = folderView;
            FPendingName = name;
            FPendingPath = path;
            FPreloader->SetWanted({path});
            return;
        }
    }
    FPendingView = nullptr;
    FState.FCurrentFolderView = folderView;
    FState.FCurrentName = name;
    emit EmptyHintVisible(false);
    // A listed view that is empty clears the viewer instead of reporting a missing file.
    if (listed && folderView->GetCount() == 0) {
        ClearViewer();
        return;
    }
    QString error;
    {
        TBusyCursor busy;
        FState.FCurrentPath = AppendToPath(folderView->GetFolder(), name);
        if (!NativeFileExists(FState.FCurrentPath) || NativeIsFolder(FState.FCurrentPath))
            error = QStringLiteral("File \"") + FState.FCurrentPath + QStringLiteral("\" Does Not Exist");
        else {
            // The hooks bracket the load whether it succeeds or fails, so the transition set up
            // before it also runs after a failure.
            if (FBeforeLoad)
                FBeforeLoad();
            LoadIntoViewer(FState.FCurrentPath, &error);
            if (FAfterLoad)
                FAfterLoad();
        }
    }
    if (!error.isEmpty()) {
        if (listed)
            ReportLoadFailureOnce(folderView, name, error);
        else
            ClearViewer(); // the listing shows it again, and reports then
        return;
    }
    // A success forgets the view's reported failure, so a later failure of the same file is
    // reported again.
    FReportedFailures.remove(folderView);
    emit PictureChanged();
    // With the full picture shown, the neighbours are queued at once.
    if (FStandInPath.isEmpty()) {
        ReadAhead(folderView, name);
        return;
    }
    // The worker starts on the full picture once the stand-in is painted, not competing with that.
    QTimer::singleShot(0, this, [this] {
        if (FState.FCurrentFolderView && !FState.FClosing)
            ReadAhead(FState.FCurrentFolderView, FState.FCurrentName);
    });
}

void TPictureDisplay::ReadAhead(TFolderViewOps* folderView, const QString& name)
{
    const int count = folderView->GetCount();
    const int index = folderView->IndexOfName(name);
    int direction = 0;
    // A direction is known only for a second step in the same view between two found indices that
    // differ; any other step leaves it 0 and reads both neighbours.
    if (folderView == FLastView && FLastIndex >= 0 && index >= 0 && index != FLastIndex) {
        const int delta = index - FLastIndex;
        // The view wraps at its ends: from the last to the first is a step forward.
        direction = delta == count - 1 ? -1 : delta == 1 - count ? 1 : delta > 0 ? 1 : -1;
    }
    FLastView = folderView;
    FLastIndex = index;
    QStringList paths;
    if (index >= 0 && count > 1) {
        // Example: index 0, count 10, direction backward: the offsets -1, -2 and 1 give neighbours
        // 9, 8 and 1. With count 2, both offsets of "either" reach the same file, and the
        // paths.contains check keeps it once.
        const std::initializer_list<int> forward{1, 2, -1}, backward{-1, -2, 1}, either{1, -1};
        for (const int offset : direction > 0 ? forward : direction < 0 ? backward : either) {
            // C++ % keeps the sign of a negative left operand, so count is added before the second
            // % to give an index from 0 to count - 1.
            const int neighbour = ((index + offset) % count + count) % count;
            const QString path = AppendToPath(folderView->GetFolder(), folderView->NameAt(neighbour));
            if (neighbour != index && !paths.contains(path) && !FCache.Contains(path, TFileStamp::Of(path)))
                paths << path;
        }
    }
    // An empty viewport is passed when auto-shrink is off.
    FPreloader->SetFitting(FViewer.AutoShrink() ? FViewer.maximumViewportSize() : QSize(), FViewer.ZoomFilter());
    FPreloader->SetWanted(paths, FStandInPath);
}

void TPictureDisplay::DecodesFinished()
{
    bool pendingDone = false;
    for (TDecodeResult& result : FPreloader->TakeFinished()) {
        if (result.Error.isEmpty())
            FCache.Insert(result.Path, result.Stamp, result.Decoded);
        // When the decode failed or the file changed, EnsureFullPicture reads the file here or
        // reports it. This result was already taken, so its WaitFor finds nothing.
        if (result.Path == FStandInPath) {
            if (result.Error.isEmpty() && result.Stamp == FStandInStamp)
                PutFullInPlace(result.Decoded);
            else
                EnsureFullPicture(); // read here, or reported
        }
        if (FPendingView && result.Path == FPendingPath)
            pendingDone = true;
    }
    if (pendingDone)
        Show(std::exchange(FPendingView, nullptr), FPendingName, false);
}

void TPictureDisplay::EnsureFullPicture()
{
    if (FStandInPath.isEmpty())
        return;
    // A local copy, because PutFullInPlace clears FStandInPath.
    const QString path = FStandInPath;
    if (std::optional<TDecodeResult> result = FPreloader->WaitFor(path);
        result && result->Error.isEmpty() && result->Stamp == FStandInStamp) {
        FCache.Insert(path, result->Stamp, result->Decoded);
        PutFullInPlace(result->Decoded);
        return;
    }
    TDecodedPicture full;
    QString error;
    try {
        TBusyCursor busy;
        if (TImageStatus status = LoadPicture(path, 0, full.Picture); !status)
            error = status.ErrorText();
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("There is not enough memory to open the picture.");
    }
    if (error.isEmpty() && full.Picture.Image.size() == FViewer.ImageSize()) {
        DropGifAlphaUnlessTransparent(full.Picture);
        FCache.Insert(path, TFileStamp::Of(path), full);
        PutFullInPlace(full);
        return;
    }
    FStandInPath.clear();
    if (error.isEmpty())
        error = QStringLiteral("The file changed while it was shown.");
    if (FState.FCurrentFolderView)
        ReportLoadFailureOnce(FState.FCurrentFolderView, FState.FCurrentName, error);
    else
        ClearViewer();
}

void TPictureDisplay::PutFullInPlace(const TDecodedPicture& full)
{
    FStandInPath.clear();
    FPicture = full.Picture;
    FViewer.ReplaceReducedImage(full.Picture.Image);
    FViewer.OfferFitted(full.Fitted);
    emit PictureChanged();
}

bool TPictureDisplay::IsReadingAhead(const QString& path) const
{
    return FPreloader->IsDecoding(path);
}

void TPictureDisplay::SetKeyRepeating(bool repeating)
{
    FKeyRepeating = repeating;
    if (repeating || !FPendingView)
        return;
    // The key is up: the picture now under it is the one to show.
    TFolderViewOps* view = std::exchange(FPendingView, nullptr);
    const QString name = view->GetCurrentName();
    // If the key ended on the picture already shown, only the read-ahead is asked again, because
    // the pass-over left the worker with just the skipped path.
    if (!name.isEmpty() && AppendToPath(view->GetFolder(), name) != FState.FCurrentPath)
        Show(view, name, false);
    else if (FState.FCurrentFolderView)
        ReadAhead(FState.FCurrentFolderView, FState.FCurrentName);
}

void TPictureDisplay::ForgetFolderView(TFolderViewOps* folderView)
{
    if (FPendingView == folderView)
        FPendingView = nullptr;
    if (FLastView == folderView)
        FLastView = nullptr;
    FReportedFailures.remove(folderView);
    FCache.DropFolder(folderView->GetFolder());
    FPreloader->SetWanted({}, FStandInPath);
}

void TPictureDisplay::ReportLoadFailureOnce(TFolderViewOps* folderView, const QString& name, const QString& error)
{
    const QString path = AppendToPath(folderView->GetFolder(), name);
    const TFileStamp stamp = TFileStamp::Of(path);
    // A failure is silent only when the same view already reported the same path with the same
    // stamp. A rewritten file has a new stamp and is reported again.
    if (const auto reported = FReportedFailures.constFind(folderView);
        reported != FReportedFailures.cend() && reported->Path == path && reported->Stamp == stamp) {
        ClearViewer();
        return;
    }
    FReportedFailures.insert(folderView, {path, stamp});
    ReportLoadFailure(folderView, name, error);
}

void TPictureDisplay::ReportLoadFailure(TFolderViewOps* folderView, const QString& name, const QString& error)
{
    // The folder still exists, so the fault lies with the file, and deleting it is offered.
    // Otherwise the whole folder is gone and closing its view is offered.
    if (NativeIsFolder(folderView->GetFolder())) {
        // While the question is up, the caption and status speak of the failed file, not of the
        // picture shown before it.
        DropShownPicture();
        emit PictureChanged();
        const TModalResult answer = FPrompter.ShowError(
            {.Title = QStringLiteral("File Error"),
             .Text = QStringLiteral("The following error occured while attempting to open \"") + name + QStringLiteral("\":"),
             .Detail = error,
             .OkCaption = QStringLiteral("Delete"),
             .CancelCaption = QStringLiteral("Ignore"),
             .CancelIsDefault = true});
        if (answer == TModalResult::Ok)
            ConfirmAndDelete(folderView, name);
        ClearViewer();
        return;
    }
    const TModalResult answer = FPrompter.ShowError(
        {QStringLiteral("Error"), QStringLiteral("The Image Folder you have open has either been deleted, moved, or renamed."),
         QString(), QStringLiteral("Close Folder"), QStringLiteral("Ignore")});
    if (answer == TModalResult::Ok) {
        // The current view is unset before it closes, so nothing is shown from it afterwards.
        if (FState.FCurrentFolderView == folderView)
            FState.FCurrentFolderView = nullptr; // the view is gone once closed
        folderView->CloseWithoutPrompt();
    }
    emit PictureChanged();
}

void TPictureDisplay::ConfirmAndDelete(TFolderViewOps* folderView, const QString& name)
{
    // Web-folder downloads are the program's own copies and go for good; a user's file goes to the trash.
    const QString question = folderView->DeletesToTrash()
                                 ? QStringLiteral("Move \"%1\" to the trash?").arg(name)
                                 : QStringLiteral("Delete \"%1\" permanently?").arg(name);
    if (ShowMessageBox(FPrompter, question, TMsgDlgType::Confirmation, TMsgDlgBtn::Yes | TMsgDlgBtn::No)
        != TModalResult::Yes)
        return;
    QString reason;
    if (!folderView->DeletePicture(name, &reason))
        ShowMessageBox(FPrompter, QStringLiteral("\"%1\" could not be deleted: %2").arg(name, reason),
                       TMsgDlgType::Error, TMsgDlgBtn::OK);
}

void TPictureDisplay::ReloadPicture()
{
    if (FState.FCurrentName.isEmpty())
        return; // nothing shown ("Close" or an empty folder): nothing to reload
    // A picture of a view is shown again through ShowPicture, with its read-ahead and its
    // once-only report; otherwise the file was opened outside any view.
    if (FState.FCurrentFolderView) {
        ShowPicture(FState.FCurrentFolderView, FState.FCurrentName);
        return;
    }
    // A file that is no longer there is left on screen without a message.
    if (!NativeIsFile(FState.FCurrentPath))
        return;
    QString error;
    {
        TBusyCursor busy;
        LoadIntoViewer(FState.FCurrentPath, &error);
    }
    if (!error.isEmpty())
        FPrompter.ShowError({QStringLiteral("File Error"),
                             QStringLiteral("The following error occured while attempting to open \"")
                                 + FState.FCurrentName + QStringLiteral("\":"),
                             error, QString(), QString()});
    emit PictureChanged();
}

void TPictureDisplay::DropShownPicture()
{
    FStandInPath.clear();
    FPicture = TPicture();
    FViewer.SetImage(QImage());
    FFrames.Clear();
    FState.ResetModification();
}

void TPictureDisplay::ClearViewer()
{
    FPendingView = nullptr;
    // Without a shown path, the worker's queue is emptied.
    FPreloader->SetWanted({});
    FState.FCurrentName.clear();
    FState.FCurrentPath.clear();
    DropShownPicture();
    emit EmptyHintVisible(true);
    emit PictureChanged();
}

void TPictureDisplay::ShowFrame(const TPicture& frame)
{
    FStandInPath.clear(); // frames are read in full
    FPicture.Image = frame.Image;
    FViewer.SetImage(frame.Image);
}

bool TPictureDisplay::StepPage(int delta)
{
    const TPicture* frame = FFrames.StepPage(delta);
    if (!frame)
        return false;
    FStandInPath.clear();
    FPicture = *frame;
    FViewer.SetImage(frame->Image);
    // A page step shows an unchanged page of the file, so nothing is modified.
    FState.FModified = false;
    emit PictureChanged();
    return true;
}

} // namespace orv
