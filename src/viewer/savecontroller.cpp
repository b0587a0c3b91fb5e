/*
 * Saves, copies and creates the viewer's picture, and decides whether unsaved edits must be
 * settled before the viewer moves on. It reads and writes the shared TPictureState, takes the
 * picture from TPictureDisplay and its frames from TFrameAnimator, and writes through SaveImageAs
 * or the lossless JPEG turn. It remembers the stamp of the file the picture was opened from, so a
 * save over a file that another program changed meanwhile asks first. Each path that changes state
 * ends in AfterChange, which refreshes the menu commands added here, asks the window to update and
 * emits Changed.
 */
#include "viewer/savecontroller.h"

#include "imaging/effects/selectioncopy.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/picturenames.h"
#include "core/prompter.h"
#include "core/settingsstore.h"
#include "dialogs/saveasform.h"
#include "folders/folderviewops.h"
#include "imaging/codecs/jpeglossless.h"
#include "imaging/effects/selectioncopy.h"
#include "imaging/frameedit.h"
#include "imaging/imageio.h"
#include "imaging/saveimage.h"
#include "viewer/editrecovery.h"
#include "viewer/viewerlog.h"
#include "viewer/editcontroller.h"
#include "viewer/frameanimator.h"
#include "viewer/picturedisplay.h"
#include "viewer/picturestate.h"
#include "widgets/busycursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>

namespace orv {

namespace {

// A picture whose shorter side is this many pixels or fewer is never saved silently; the user is
// asked instead.
constexpr int SilentSaveMinSide = 300;
// Shown instead of the generic conversion error when an in-place save fails.
constexpr char SaveFailedText[] = "Error saving modified file!";

} // namespace

TSaveController::TSaveController(TPictureDisplay& display, TPictureState& state, TFrameAnimator& frames,
                                 TEditController& editor, TSettingsStore& settings, TPrompter& prompter,
                                 TServices services, QObject* parent)
    : QObject(parent), FDisplay(display), FState(state), FFrames(frames), FEditor(editor), FSettings(settings),
      FPrompter(prompter), FServices(std::move(services))
{
    // A clipboard change enables or disables "New Image from Clipboard".
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TSaveController::UpdateCommands);
    connect(&FDisplay, &TPictureDisplay::PictureChanged, this, [this] {
        // An unmodified picture that has just been shown records its own file's stamp; while the
        // picture is modified, the stamp taken at opening is kept so that later saves compare
        // against it.
        if (!FState.FModified)
            RememberOpenedFile();
    });
}

void TSaveController::RememberOpenedFile()
{
    // A new image has no file of its own, so the path is empty and the stamp invalid, and nothing
    // is compared.
    const bool ownFile = FDisplay.IsPictureLoaded() && !FState.FNewImage;
    FOpenedPath = ownFile ? FState.FCurrentPath : QString();
    FOpenedStamp = ownFile ? TFileStamp::Of(FOpenedPath) : TFileStamp();
}

bool TSaveController::ChangedSinceOpened(const QString& path) const
{
    // Only the file the picture came from is checked, and only when a stamp could be taken from it
    // at opening.
    return path == FOpenedPath && FOpenedStamp.IsValid() && TFileStamp::Of(path) != FOpenedStamp;
}

TSaveController::TChangedFileAnswer TSaveController::AskReplaceChangedFile(const QString& path,
                                                                           TMsgDlgButtons buttons)
{
    QString text = QStringLiteral("\"%1\" was changed by another program after Orvella opened it.\n\n"
                                  "Replace it with the edited picture? Its changes will be lost.")
                       .arg(path);
    // The hint about "No" appears only when the caller offers that button; Save As offers only Yes
    // and Cancel.
    if (buttons & TMsgDlgBtn::No)
        text += QStringLiteral("\n\nChoose \"No\" to save the edited picture under another name.");
    switch (ShowMessageBox(FPrompter, text, TMsgDlgType::Warning, buttons)) {
    case TModalResult::Yes:
        return TChangedFileAnswer::Replace;
    case TModalResult::No:
        return TChangedFileAnswer::SaveElsewhere;
    // Cancel, closing the box, or any other result leaves the file alone.
    default:
        return TChangedFileAnswer::Cancel;
    }
}

TSaveController::~TSaveController()
{
    delete FSaveAsForm;
}

bool TSaveController::FromWebFolder() const
{
    // A picture shown from a web folder has no local file to write back to.
    return FState.FCurrentFolderView && FState.FCurrentFolderView->IsWebFolder();
}

bool TSaveController::MaySaveSilently() const
{
    const QSize size = FDisplay.ShownSize();
    // A silent save needs auto-save allowed by both the state and the setting, a local file of the
    // picture's own in a writable format, no animation, and a shorter side over 300 pixels.
    return FState.FAutoSaveAllowed && !FState.FNewImage && !FromWebFolder() && FSettings.ReadBool("AutoSaveImages")
           && std::min(size.width(), size.height()) > SilentSaveMinSide && CanSaveFormat(FState.FCurrentPath)
           && !FFrames.Animating();
}

bool TSaveController::CanSaveInPlace() const
{
    // These are the silent-save rules without the size and setting checks; a picture failing them
    // goes to Save As instead.
    return !FState.FNewImage && CanSaveFormat(FState.FCurrentPath) && !FFrames.Animating() && !FromWebFolder();
}

bool TSaveController::CheckSaveChanges()
{
    if (!FDisplay.IsPictureLoaded() || !FState.FModified)
        return true;
    // Go on only when the picture was saved and is still the one shown, or the user discarded
    // it. A save that fails or a Save As that is cancelled keeps the user with the edited picture:
    // going on would throw the edits away. A saved copy that was opened replaced the picture, so
    // the caller's action is dropped.
    if (!FromWebFolder() || FState.FSaveDeclined) {
        // Save may turn into Save As; when that opens the saved copy, the outcome is not Saved and
        // the caller's action is dropped.
        if (MaySaveSilently())
            return Save() == TSaveOutcome::Saved;
        // Once the user has declined, they are not asked again for the same edits until a save or
        // a made picture clears the flag.
        if (FState.FSaveDeclined)
            return true;
        if (FState.FNewImage) {
            if (const std::optional<bool> answer = AskSaveElsewhere(TSavePrompt::SaveNewImage))
                return *answer;
        } else {
            // The prompt's buttons map onto modal results: Ok is Save, Cancel is Save As, and
            // Abort is Discard. Any other result, such as closing the prompt, keeps the user with
            // the edits.
            switch (FPrompter.AskSave(TSavePrompt::SaveChanges)) {
            case TModalResult::Ok: // "Save"
                return Save() == TSaveOutcome::Saved;
            case TModalResult::Cancel: // "Save As..."
                return SaveAs(true) == TSaveOutcome::Saved;
            case TModalResult::Abort: // "Discard Changes"
                break;
            default:
                return false;
            }
        }
    } else if (const std::optional<bool> answer = AskSaveElsewhere(TSavePrompt::SaveWebImage)) {
        return *answer;
    }
    // Reached only by discarding; the flag keeps later checks from asking again while the edits
    // stay on screen.
    FState.FSaveDeclined = true;
    return true;
}

std::optional<bool> TSaveController::AskSaveElsewhere(TSavePrompt prompt)
{
    // The result is true or false only when the user chose to save or closed the prompt; nullopt
    // tells the caller the edits were discarded.
    switch (FPrompter.AskSave(prompt)) {
    case TModalResult::Ok: // "Yes"
        return SaveAs(false) == TSaveOutcome::Saved;
    case TModalResult::Cancel: // "No": discarded, go on
        return std::nullopt;
    default:
        return false;
    }
}

bool TSaveController::SavePicture()
{
    // SavedAndOpened, which Save can return through Save As, counts as saved here too.
    return Save() != TSaveOutcome::NotSaved;
}

TSaveController::TSaveOutcome TSaveController::Save()
{
    // A running slide show blocks saving, and an unmodified picture has nothing to write.
    if (FServices.SlideShowTimerOn() || !FState.FModified)
        return TSaveOutcome::NotSaved;
    // A picture that cannot be written back to its own file goes to Save As instead.
    if (FDisplay.IsPictureLoaded() && !CanSaveInPlace())
        return SaveAs(false);
    // What another program wrote since is not overwritten unasked, nor its metadata taken over.
    bool keepMetadata = true;
    if (ChangedSinceOpened(FState.FCurrentPath)) {
        switch (AskReplaceChangedFile(FState.FCurrentPath, TMsgDlgBtn::Yes | TMsgDlgBtn::No | TMsgDlgBtn::Cancel)) {
        case TChangedFileAnswer::Replace:
            // Replacing another program's version also drops that file's metadata and the lossless
            // turn, because both would come from the changed file.
            keepMetadata = false;
            break;
        case TChangedFileAnswer::SaveElsewhere:
            return SaveAs(false);
        case TChangedFileAnswer::Cancel:
            return TSaveOutcome::NotSaved;
        }
    }
    // The edited image goes into the frame list first, so a multi-frame save includes the edit.
    StoreCurrentFrame();
    // An in-place save always writes every frame.
    if (!Write(FState.FCurrentPath, false, SaveFailedText, keepMetadata))
        return TSaveOutcome::NotSaved;
    ResetAfterSave();
    AfterChange();
    // The folder listing is refreshed after the write, since the file itself changed.
    if (FServices.RefreshFolderOf)
        FServices.RefreshFolderOf(FState.FCurrentPath);
    return TSaveOutcome::Saved;
}

bool TSaveController::SavePictureAs(bool copySuggestion)
{
    // True only when the saved copy became the shown picture.
    return SaveAs(copySuggestion) == TSaveOutcome::SavedAndOpened;
}

TSaveController::TSaveOutcome TSaveController::SaveAs(bool copySuggestion)
{
    if (FServices.SlideShowTimerOn() || !FDisplay.IsPictureLoaded())
        return TSaveOutcome::NotSaved;
    TSaveAsForm& form = SaveAsForm();
    {
        TBusyCursor busy;
        if (FromWebFolder()) {
            // A web picture is proposed under its name in the form's start folder, since its path
            // is not local.
            form.ProposeFileInStartFolder(FState.FCurrentName);
        } else if (copySuggestion) {
            const QString ext = ExtractFileExtLower(FState.FCurrentPath);
            const QString path = FState.FCurrentPath;
            // The suffix goes before the extension in its original case: "/pics/a.JPG" becomes
            // "/pics/a copy.JPG".
            form.ProposeFile(path.left(path.size() - ext.size()) + QStringLiteral(" copy") + path.right(ext.size()));
        } else {
            form.ProposeFile(FState.FCurrentPath);
        }
        // The current-frame-only choice is offered only for pictures with more than one frame.
        form.CBCurrentOnly->setEnabled(FFrames.Frames().size() > 1);
    }
    // Cancelling still runs AfterChange, so the commands and the window match any state the form
    // changed through its callbacks.
    if (form.exec() != QDialog::Accepted) {
        AfterChange();
        return TSaveOutcome::NotSaved;
    }
    QString chosen = form.GetChosenFile();
    if (!CanSaveFormat(chosen))
        chosen += ExtractFileExtLower(FState.FCurrentName);
    const bool openSaved = form.CBOpenSavedImage->isChecked();
    // Checked before writing, because a file that is new must have its folder listing refreshed
    // below.
    const bool existed = NativeFileExists(chosen);
    const bool differs = chosen != FState.FCurrentPath;
    // This only applies when the chosen file is the one the picture was opened from.
    const bool replacesChanged = ChangedSinceOpened(chosen);
    if (replacesChanged && AskReplaceChangedFile(chosen, TMsgDlgBtn::Yes | TMsgDlgBtn::Cancel) != TChangedFileAnswer::Replace) {
        AfterChange();
        return TSaveOutcome::NotSaved;
    }
    StoreCurrentFrame();
    // Metadata is kept unless the user chose to replace a changed file.
    if (!Write(chosen, form.CBCurrentOnly->isEnabled() && form.CBCurrentOnly->isChecked(), ConversionErrorText,
               !replacesChanged)) {
        AfterChange();
        return TSaveOutcome::NotSaved;
    }
    // A save to the same path, or a copy that will be opened, makes the written file the shown
    // one, so the edits count as saved; otherwise the shown picture stays modified.
    if (!differs || openSaved)
        ResetAfterSave();
    if (differs) {
        TFolderViewOps* remembered = FState.FCurrentFolderView;
        // The copy is listed in its folder; unless it is to be opened, the edited picture stays shown.
        FState.FHoldPicture = !openSaved;
        if (FServices.OpenPath)
            FServices.OpenPath(chosen, true, openSaved);
        // A file that already existed is listed already; a new one needs its folder refreshed.
        if (!existed && FServices.RefreshFolderOf)
            FServices.RefreshFolderOf(chosen);
        // The view was taken before OpenPath, which may replace FCurrentFolderView.
        if (!openSaved && FServices.ShowFolderViewAgain)
            FServices.ShowFolderViewAgain(remembered);
    } else if (FServices.RefreshFolderOf) {
        FServices.RefreshFolderOf(chosen);
    }
    FState.FHoldPicture = false;
    AfterChange();
    // SavedAndOpened only when a different file was written and is now shown.
    return differs && openSaved ? TSaveOutcome::SavedAndOpened : TSaveOutcome::Saved;
}

bool TSaveController::Write(const QString& path, bool currentOnly, const char* failureText, bool keepMetadata)
{
    TImageStatus status = TImageStatus::Ok();
    {
        TBusyCursor busy;
        const TPicture& picture = FDisplay.Picture();
        const TFrameList frames = FramesToSave();
        // The picture's own file lends its EXIF and IPTC data, read before a save over it.
        const QString metadataFrom = FState.FNewImage || !keepMetadata ? QString() : FState.FCurrentPath;
        // A JPEG only turned or flipped since it was read is saved by turning its compressed
        // blocks, which loses nothing; where that cannot be done it is encoded anew. A file that
        // another program rewrote since holds other blocks, which are not ours to turn.
        std::optional<TImageStatus> turned;
        // The lossless turn needs a turn recorded by the editor, kept metadata, at most one frame
        // and no chosen JPEG quality. It reads the current path and writes to the chosen one.
        if (const std::optional<TOrientation> turn = FEditor.LosslessTurn();
            turn && keepMetadata && frames.size() <= 1 && !FState.JpegQualitySet)
            turned = SaveJpegTurned(FState.FCurrentPath, *turn, path);
        // Once the lossless turn was tried, its result stands even when it failed; otherwise the
        // image is encoded with the default quality, unless a quality was set.
        status = turned ? *turned
                        : SaveImageAs(path, picture, frames.isEmpty() ? nullptr : &frames, currentOnly,
                                      FSettings.ReadInt("DefaultJpegQuality"), FState.JpegQualitySet, {}, metadataFrom);
    }
    if (status)
        return true;
    // The generic conversion message is replaced by the caller's text; any other error is shown as
    // it is.
    ShowSaveError(status.ErrorText() == QLatin1String(ConversionErrorText) ? QString::fromLatin1(failureText)
                                                                            : status.ErrorText());
    return false;
}

TFrameList TSaveController::FramesToSave() const
{
    // Turns and flips act on the shown frame; an animation or a multi-page file is saved turned
    // alike on every frame, its frame places and timing kept, as the user sees it.
    TFrameList frames = FFrames.Frames();
    const int shown = FFrames.FramePos();
    // The list is returned unchanged for a single frame, no turns, an identity turn, or a frame
    // position out of range.
    if (frames.size() < 2 || !FState.FTurns || FState.FTurns->IsIdentity() || shown < 0 || shown >= frames.size())
        return frames;
    const TOrientation turn = *FState.FTurns;
    // StoreCurrentFrame stored the shown frame already turned. Turning it back first means every
    // frame, this one included, is turned exactly once: after a quarter turn right, the shown
    // frame goes back left and then all frames turn right.
    frames[shown].Image = turn.Inverse().Apply(frames[shown].Image); // as read: it was stored edited
    return ApplyToEveryFrame(frames, [turn](const QImage& image) { return turn.Apply(image); });
}

void TSaveController::ShowSaveError(const QString& text)
{
    ShowMessageBox(FPrompter, text, TMsgDlgType::Error, TMsgDlgBtn::OK);
}

void TSaveController::StoreCurrentFrame()
{
    // An unmodified picture leaves the frame list as it was read.
    if (FState.FModified)
        FFrames.SetCurrentFrameImage(FDisplay.Picture().Image);
}

void TSaveController::ResetAfterSave()
{
    // After a save the undo history goes, because the written file is the new starting point.
    FEditor.ClearUndo();
    FState.FAutoSaveAllowed = true;
    FState.FSaveDeclined = false;
    FState.FUndoOverflow = false;
    FState.FModified = false;
    FState.FNewImage = false;
    FState.JpegQualitySet = false;
    RememberOpenedFile(); // our own write is not another program's change
}

void TSaveController::AfterChange()
{
    UpdateCommands();
    if (FServices.UpdateWindow)
        FServices.UpdateWindow();
    emit Changed();
}

TSaveAsForm& TSaveController::SaveAsForm()
{
    // Built once and reused; it reads the state through callbacks, so it always sees the current
    // picture.
    if (!FSaveAsForm)
        FSaveAsForm = new TSaveAsForm(
            FPrompter,
            {.IsNewImage = [this] { return FState.FNewImage; },
             .ViewerParams = [this] { return FDisplay.IsPictureLoaded() ? &FDisplay.Params() : nullptr; },
             .DefaultJpegQuality = [this] { return FSettings.ReadInt("DefaultJpegQuality"); },
             .JpegQualitySet = [this] { return FState.JpegQualitySet; },
             .SetJpegQualitySet = [this](bool set) { FState.JpegQualitySet = set; }},
            FServices.DialogParent ? FServices.DialogParent() : nullptr);
    return *FSaveAsForm;
}

void TSaveController::CopyPictureToClipboard()
{
    if (!FDisplay.IsPictureLoaded())
        return;
    QApplication::clipboard()->setImage(FDisplay.Picture().Image);
    UpdateCommands();
}

void TSaveController::CopySelectionToClipboard()
{
    if (!FDisplay.IsPictureLoaded())
        return;
    // A null part means there is no usable selection, and the clipboard is left untouched.
    const QImage part = CopySelection(FDisplay.Picture().Image, FEditor.Selection());
    if (part.isNull())
        return;
    QApplication::clipboard()->setImage(part);
    UpdateCommands();
}

bool TSaveController::ClipboardHasPicture() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // mimeData can be null, hence the check.
    return data && data->hasImage();
}

int TSaveController::NewImageCount() const
{
    return FState.FNewImageCount;
}

void TSaveController::NewImageFromClipboard()
{
    // Unsaved edits are settled first; if the user stays with them, nothing is pasted.
    if (FServices.SlideShowTimerOn() || !CheckSaveChanges())
        return;
    ShowNewImage(QApplication::clipboard()->image(), QStringLiteral(".bmp"));
}

void TSaveController::ShowNewImage(const QImage& image, const QString& extension)
{
    // An empty clipboard still clears the viewer, since the earlier edits were already settled.
    if (image.isNull()) {
        FDisplay.ClearViewer();
        AfterChange();
        return; // the viewer stays empty
    }
    // The count is raised before naming, so the first paste is "new_image1.bmp" and no number
    // repeats within a run.
    ++FState.FNewImageCount;
    const QString name = QStringLiteral("new_image%1").arg(FState.FNewImageCount) + extension;
    ShowMadePicture(image, name, name, true);
}

void TSaveController::ShowMadePicture(const QImage& image, const QString& name, const QString& path, bool newImage)
{
    FDisplay.ClearViewer();
    // Images without alpha are converted to 32-bit RGB; images with alpha are kept as they are.
    FDisplay.ShowNewPicture(image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB32));
    FEditor.ClearUndo();
    FState.FNewImage = newImage;
    FState.FUndoOverflow = false;
    // A made picture starts modified, so moving on or closing asks to save it.
    FState.FModified = true;
    FState.JpegQualitySet = false;
    FState.FCurrentName = name;
    FState.FCurrentPath = path;
    FState.FSaveDeclined = false;
    // Auto-save is off, so a made picture is never written without asking.
    FState.FAutoSaveAllowed = false;
    // A made picture belongs to no folder view.
    FState.FCurrentFolderView = nullptr;
    // For a new image this clears the remembered file; for a restored edit of a real file it
    // stamps that file.
    RememberOpenedFile();
    AfterChange();
}

bool TSaveController::KeepUnsavedEdit(const TEditRecovery& recovery)
{
    if (!FDisplay.IsPictureLoaded() || !FState.FModified)
        return false;
    // The frame is stored first, so the kept copy includes the latest edit.
    StoreCurrentFrame();
    const TImageStatus kept = recovery.Keep(FDisplay.Picture(), FFrames.Frames(), FState.FCurrentPath);
    if (!kept)
        qCWarning(lcViewer) << "The unsaved edit could not be kept:" << kept.ErrorText();
    // False when nothing was modified or when keeping failed; a failure is only logged.
    return bool(kept);
}

bool TSaveController::ShowKeptEdit(const TKeptEdit& kept)
{
    TPicture picture;
    // Frame 0 of the kept picture is loaded.
    if (const TImageStatus loaded = LoadPicture(kept.PicturePath, 0, picture); !loaded) {
        ShowSaveError(loaded.ErrorText());
        return false;
    }
    // Named and placed as the file it was edited from, so that Save writes it back there with the
    // file's own metadata; a picture that never had a file stays new.
    ShowMadePicture(picture.Image, QFileInfo(kept.OriginalPath).fileName(), kept.OriginalPath,
                    !QDir::isAbsolutePath(kept.OriginalPath));
    return true;
}

void TSaveController::AddMenuItems(QMenu& file, QAction* fileBefore, QMenu& popup)
{
    // Each action is inserted before the given one, or appended when that is null, and recorded in
    // FItems so that UpdateCommands finds it by object name.
    const auto add = [this](QMenu& menu, QAction* before, const QString& caption, const char* name,
                            std::function<void()> handler) {
        auto* item = new QAction(caption, &menu);
        item->setObjectName(QLatin1String(name));
        menu.insertAction(before, item);
        connect(item, &QAction::triggered, this, std::move(handler));
        FItems << item;
        return item;
    };
    add(file, fileBefore, QStringLiteral("Save [Ctrl+S]"), "Save", [this] { SavePicture(); });
    add(file, fileBefore, QStringLiteral("Save As..."), "SaveAs", [this] { SavePictureAs(false); });
    file.insertSeparator(fileBefore);
    add(file, fileBefore, QStringLiteral("Copy to Clipboard"), "CopyToClipboard", [this] { CopyPictureToClipboard(); });
    add(file, fileBefore, QStringLiteral("New Image from Clipboard"), "NewFromClipboard",
        [this] { NewImageFromClipboard(); });
    file.insertSeparator(fileBefore);
    popup.addSeparator();
    add(popup, nullptr, QStringLiteral("Copy to Clipboard"), "PopupCopyToClipboard", [this] { CopyPictureToClipboard(); });
    // Sets the enabled states at once, before any state change calls it.
    UpdateCommands();
}

QAction* TSaveController::Item(const QString& name) const
{
    for (QAction* item : FItems)
        if (item->objectName() == name)
            return item;
    // Null before AddMenuItems has run, and UpdateCommands then changes nothing.
    return nullptr;
}

void TSaveController::UpdateCommands()
{
    const bool timerOff = !FServices.SlideShowTimerOn();
    const bool loaded = FDisplay.IsPictureLoaded();
    if (QAction* save = Item(QStringLiteral("Save")))
        save->setEnabled(FState.FModified && timerOff);
    if (QAction* saveAs = Item(QStringLiteral("SaveAs")))
        saveAs->setEnabled(loaded && timerOff);
    for (const char* name : {"CopyToClipboard", "PopupCopyToClipboard"})
        if (QAction* copy = Item(QLatin1String(name)))
            copy->setEnabled(FEditor.IsEditable());
    if (QAction* paste = Item(QStringLiteral("NewFromClipboard")))
        paste->setEnabled(timerOff && ClipboardHasPicture());
}

} // namespace orv
