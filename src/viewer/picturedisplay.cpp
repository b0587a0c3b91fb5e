#include "viewer/picturedisplay.h"

#include "widgets/busycursor.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/prompter.h"
#include "imaging/imageio.h"
#include "folders/folderviewops.h"
#include "viewer/frameanimator.h"
#include "widgets/imageview.h"

#include <QApplication>

#include <new>

namespace orv {

TPictureDisplay::TPictureDisplay(TImageView& viewer, TPrompter& prompter, TPictureState& state,
                                 TFrameAnimator& frames, QObject* parent)
    : QObject(parent), FViewer(viewer), FPrompter(prompter), FState(state), FFrames(frames)
{
    connect(&FFrames, &TFrameAnimator::FrameShown, this, &TPictureDisplay::ShowFrame);
    connect(&FFrames, &TFrameAnimator::StateChanged, this, &TPictureDisplay::PictureChanged);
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

TPictureStatusInput TPictureDisplay::StatusInput() const
{
    TPictureStatusInput input;
    input.Loaded = IsPictureLoaded();
    input.BitmapSize = FViewer.Image().size();
    input.FrameCount = int(FFrames.Frames().size());
    input.FramePos = FFrames.FramePos();
    input.Animating = FFrames.Animating() || FFrames.TimerActive();
    return input;
}

bool TPictureDisplay::LoadIntoViewer(const QString& path, QString* error)
{
    TPicture picture;
    try {
        if (TImageStatus status = LoadPicture(path, 0, picture); !status) {
            *error = status.ErrorText();
            return false;
        }
        DropGifAlphaUnlessTransparent(picture);
        FPicture = std::move(picture);
        FViewer.SetImage(FPicture.Image);
        FState.ResetModification();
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
    if (!folderView || FState.FClosing || FState.FHoldPicture)
        return;
    FState.FCurrentFolderView = folderView;
    FState.FCurrentName = name;
    emit EmptyHintVisible(false);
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
            if (FBeforeLoad)
                FBeforeLoad();
            LoadIntoViewer(FState.FCurrentPath, &error);
            if (FAfterLoad)
                FAfterLoad();
        }
    }
    if (!error.isEmpty()) {
        if (listed)
            ReportLoadFailure(folderView, name, error);
        else
            ClearViewer(); // the listing shows it again, and reports then
        return;
    }
    emit PictureChanged();
}

void TPictureDisplay::ReportLoadFailure(TFolderViewOps* folderView, const QString& name, const QString& error)
{
    if (NativeIsFolder(folderView->GetFolder())) {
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
    if (FState.FCurrentFolderView) {
        ShowPicture(FState.FCurrentFolderView, FState.FCurrentName);
        return;
    }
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

void TPictureDisplay::ClearViewer()
{
    FState.FCurrentName.clear();
    FState.FCurrentPath.clear();
    FPicture = TPicture();
    FViewer.SetImage(QImage());
    FFrames.Clear();
    FState.ResetModification();
    emit EmptyHintVisible(true);
    emit PictureChanged();
}

void TPictureDisplay::ShowFrame(const TPicture& frame)
{
    FPicture.Image = frame.Image;
    FViewer.SetImage(frame.Image);
}

bool TPictureDisplay::StepPage(int delta)
{
    const TPicture* frame = FFrames.StepPage(delta);
    if (!frame)
        return false;
    FPicture = *frame;
    FViewer.SetImage(frame->Image);
    FState.FModified = false;
    emit PictureChanged();
    return true;
}

} // namespace orv
