#include "viewer/picturedisplay.h"

#include "widgets/busycursor.h"

#include "core/filetypes.h"
#include "core/prompter.h"
#include "imaging/imageio.h"
#include "folders/folderviewops.h"
#include "viewer/frameanimator.h"
#include "widgets/imageview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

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
    if (TImageStatus status = LoadPicture(path, 0, picture); !status) {
        *error = status.ErrorText();
        return false;
    }
    DropGifAlphaUnlessTransparent(picture);
    FPicture = std::move(picture);
    FViewer.SetImage(FPicture.Image);
    FState.ResetModification();
    FFrames.LoadFrames(path, [this](int percent) { emit Progress(percent); });
    return true;
}

void TPictureDisplay::ShowPicture(TFolderViewOps* folderView, const QString& name)
{
    if (!folderView || FState.FClosing || FState.FHoldPicture)
        return;
    FState.FCurrentFolderView = folderView;
    FState.FCurrentName = name;
    emit EmptyHintVisible(false);
    if (folderView->GetCount() == 0) {
        ClearViewer();
        return;
    }
    QString error;
    {
        TBusyCursor busy;
        FState.FCurrentPath = AppendToPath(folderView->GetFolder(), name);
        const QFileInfo file(FState.FCurrentPath);
        if (!file.exists() || file.isDir())
            error = QStringLiteral("File \"") + FState.FCurrentPath + QStringLiteral("\" Does Not Exist");
        else
            LoadIntoViewer(FState.FCurrentPath, &error);
    }
    if (!error.isEmpty()) {
        ReportLoadFailure(folderView, name, error);
        return;
    }
    emit PictureChanged();
}

void TPictureDisplay::ReportLoadFailure(TFolderViewOps* folderView, const QString& name, const QString& error)
{
    if (QFileInfo(folderView->GetFolder()).isDir()) {
        const TModalResult answer = FPrompter.ShowError(
            {QStringLiteral("File Error"),
             QStringLiteral("The following error occured while attempting to open \"") + name + QStringLiteral("\":"),
             error, QStringLiteral("Delete"), QStringLiteral("Ignore")});
        if (answer == TModalResult::Ok)
            folderView->DeletePicture(name);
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

void TPictureDisplay::ReloadPicture()
{
    if (FState.FCurrentFolderView) {
        ShowPicture(FState.FCurrentFolderView, FState.FCurrentName);
        return;
    }
    if (!QFileInfo(FState.FCurrentPath).isFile())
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
