#pragma once

#include "imaging/picture.h"
#include "viewer/decodedpicturecache.h"
#include "viewer/picturestate.h"

#include <QHash>
#include <QObject>
#include <functional>

namespace orv {

class TFolderViewOps;
class TFrameAnimator;
class TImageView;
class TPicturePreloader;
class TPrompter;

/// Loads the picture a folder view chose into the viewer, reloads and clears it, and reports
/// load failures with the choice of deleting the file or closing a vanished folder.
///
/// Browsing is quick: after a picture is shown its neighbours in the browsing direction are
/// decoded on a worker into a cache bounded by bytes; a large JPEG shown fitted is first drawn
/// from a DCT-scaled decode and replaced by the full picture when that is ready; while an arrow
/// key repeats, pictures that are not ready are passed over.
class TPictureDisplay : public QObject {
    Q_OBJECT

public:
    TPictureDisplay(TImageView& viewer, TPrompter& prompter, TPictureState& state, TFrameAnimator& frames,
                    QObject* parent = nullptr);
    ~TPictureDisplay() override;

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
    /// A picture made in the program (pasted) is shown: no file, default parameters.
    void ShowNewPicture(const QImage& image);
    /// The shown picture's parameters, which the next save uses (format options edit them).
    TIOParams& Params() { return FPicture.Params; }
    /// The IPTC list just written into the shown picture's file.
    void SetIptc(const QList<TIptcItem>& items) { FPicture.Params.Iptc = items; }

    bool IsPictureLoaded() const;
    /// The shown bitmap with the parameters of the file (or frame) it came from; the full
    /// picture, waited for when a stand-in is shown.
    const TPicture& Picture();
    /// What the caption and status texts need besides the state.
    TPictureStatusInput StatusInput() const;
    /// Appended to the status text while the shown picture is the readable part of a damaged
    /// file; empty otherwise.
    QString DamageNote() const;

    /// While a browsing key repeats, a step to a picture that is not decoded yet only asks for
    /// it; the picture under the key at its release is shown.
    void SetKeyRepeating(bool repeating);
    /// A folder view is closing: its pictures leave the cache, and nothing waits to show them.
    void ForgetFolderView(TFolderViewOps* folderView);
    /// Waits for the full picture when a stand-in is shown.
    void EnsureFullPicture();
    /// A stand-in is shown while the full picture is decoded.
    bool ShowsStandIn() const { return !FStandInPath.isEmpty(); }
    /// The bitmap on screen, without waiting for the full picture: a stand-in has the full
    /// picture's pixel format, and ShownSize gives the full picture's size.
    const QImage& ShownImage() const { return FViewer.DrawnImage(); }
    QSize ShownSize() const { return FViewer.ImageSize(); }
    TDecodedPictureCache& Cache() { return FCache; }
    /// The worker is decoding this file now.
    bool IsReadingAhead(const QString& path) const;

signals:
    /// After every load, clear or page step: caption, status and commands follow.
    void PictureChanged();
    /// The empty state's hint ("Press [Ctrl+O] ...") is to be shown or hidden.
    void EmptyHintVisible(bool visible);
    /// Frame loading progress in percent; 0 when finished.
    void Progress(int percent);

private:
    void Show(TFolderViewOps* folderView, const QString& name, bool mayPassOver, bool listed = true);
    bool LoadIntoViewer(const QString& path, QString* error);
    /// The picture decoded as ShowPicture loads it: from the cache, the worker or the file; or,
    /// in standIn, a reduced decode whose full picture is still to come.
    bool ObtainPicture(const QString& path, const TFileStamp& stamp, TDecodedPicture& decoded, QImage& standIn,
                       QString* error);
    void ShowFrame(const TPicture& frame);
    /// The viewer stops showing its picture; the names stay.
    void DropShownPicture();
    /// Reports a picture that failed to open, once while its view stays on it (unchanged).
    void ReportLoadFailureOnce(TFolderViewOps* folderView, const QString& name, const QString& error);
    void ReportLoadFailure(TFolderViewOps* folderView, const QString& name, const QString& error);
    /// Asks before deleting the picture that failed to open; tells why when deleting fails.
    void ConfirmAndDelete(TFolderViewOps* folderView, const QString& name);
    bool StepPage(int delta);
    /// Asks the worker for the neighbours of the shown picture in the browsing direction.
    void ReadAhead(TFolderViewOps* folderView, const QString& name);
    void DecodesFinished();
    void PutFullInPlace(const TDecodedPicture& full);

    TImageView& FViewer;
    TPrompter& FPrompter;
    TPictureState& FState;
    TFrameAnimator& FFrames;
    TPicture FPicture;
    std::function<void()> FBeforeLoad;
    std::function<void()> FAfterLoad;
    TDecodedPictureCache FCache;
    TPicturePreloader* FPreloader;
    // The shown stand-in's file, whose full decode is on its way.
    QString FStandInPath;
    TFileStamp FStandInStamp;
    // Where browsing came from, for its direction.
    TFolderViewOps* FLastView = nullptr;
    int FLastIndex = -1;
    // A picture passed over while the key repeats: shown when its decode is done.
    bool FKeyRepeating = false;
    TFolderViewOps* FPendingView = nullptr;
    QString FPendingName;
    QString FPendingPath;
    // The failure last reported for each view: a tab switch back to it shows it again, silently.
    struct TReportedFailure {
        QString Path;
        TFileStamp Stamp;
    };
    QHash<TFolderViewOps*, TReportedFailure> FReportedFailures;
};

} // namespace orv
