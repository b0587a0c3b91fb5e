#pragma once

#include "imaging/picture.h"
#include "viewer/picturestate.h"

#include <QObject>
#include <functional>

namespace orv {

class TFolderViewOps;
class TFrameAnimator;
class TImageView;
class TPrompter;

/// Loads the picture a folder view chose into the viewer, reloads and clears it, and reports
/// load failures with the choice of deleting the file or closing a vanished folder.
class TPictureDisplay : public QObject {
    Q_OBJECT

public:
    TPictureDisplay(TImageView& viewer, TPrompter& prompter, TPictureState& state, TFrameAnimator& frames,
                    QObject* parent = nullptr);

    /// listed is false for a picture shown while its folder's listing is still under way: a failure
    /// to load it is then left for the listing's own show to report.
    void ShowPicture(TFolderViewOps* folderView, const QString& name, bool listed = true);
    void ReloadPicture();
    void ClearViewer();
    bool ShowNextPage() { return StepPage(1); }
    bool ShowPreviousPage() { return StepPage(-1); }

    /// Called around each load of ShowPicture: before it, while the old picture is still shown,
    /// and after it, also after a failed load (the transition's capture and run).
    void SetLoadHooks(std::function<void()> beforeLoad, std::function<void()> afterLoad)
    {
        FBeforeLoad = std::move(beforeLoad);
        FAfterLoad = std::move(afterLoad);
    }
    /// An edit's result becomes the shown bitmap; the file's parameters stay.
    void ReplaceImage(const QImage& image);

    bool IsPictureLoaded() const;
    /// The shown bitmap with the parameters of the file (or frame) it came from.
    const TPicture& Picture() const { return FPicture; }
    /// What the caption and status texts need besides the state.
    TPictureStatusInput StatusInput() const;

signals:
    /// After every load, clear or page step: caption, status and commands follow.
    void PictureChanged();
    /// The empty state's hint ("Press [Ctrl+O] ...") is to be shown or hidden.
    void EmptyHintVisible(bool visible);
    /// Frame loading progress in percent; 0 when finished.
    void Progress(int percent);

private:
    bool LoadIntoViewer(const QString& path, QString* error);
    void ShowFrame(const TPicture& frame);
    void ReportLoadFailure(TFolderViewOps* folderView, const QString& name, const QString& error);
    /// Asks before deleting the picture that failed to open; tells why when deleting fails.
    void ConfirmAndDelete(TFolderViewOps* folderView, const QString& name);
    bool StepPage(int delta);

    TImageView& FViewer;
    TPrompter& FPrompter;
    TPictureState& FState;
    TFrameAnimator& FFrames;
    TPicture FPicture;
    std::function<void()> FBeforeLoad;
    std::function<void()> FAfterLoad;
};

} // namespace orv
