#pragma once

#include "core/prompter.h"
#include "imaging/picture.h"
#include "viewer/decodedpicturecache.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace orv {

class TEditController;
class TEditRecovery;
struct TKeptEdit;
class TFolderViewOps;
class TFrameAnimator;
class TPictureDisplay;
class TSaveAsForm;
class TSettingsStore;
struct TPictureState;

/// Protects and saves the shown picture: the question before a modified picture is left (with
/// the silent save of large rotated pictures), Save, Save As, and the clipboard (copy out, and a
/// new picture pasted in). A save that fails says why and keeps the picture modified; the file
/// on disk keeps what it held, and a saved JPEG keeps its EXIF and IPTC data.
class TSaveController : public QObject {
    Q_OBJECT

public:
    struct TServices {
        std::function<bool()> SlideShowTimerOn;
        std::function<void(const QString& path, bool refresh, bool askToSave)> OpenPath;
        /// The folder views that list the file's folder re-read it (a saved file's entry).
        std::function<void(const QString& path)> RefreshFolderOf;
        /// Makes the view current again and shows its tab, after Save As opened another.
        std::function<void(TFolderViewOps* view)> ShowFolderViewAgain;
        /// The window's part of the after-change update: commands, caption and status.
        std::function<void()> UpdateWindow;
        std::function<QWidget*()> DialogParent;
    };

    TSaveController(TPictureDisplay& display, TPictureState& state, TFrameAnimator& frames, TEditController& editor,
                    TSettingsStore& settings, TPrompter& prompter, TServices services, QObject* parent = nullptr);
    ~TSaveController() override;

    /// Before leaving a modified picture: saves it silently or asks. True lets the caller go on;
    /// false means the user stays with the picture (Save As cancelled, or a save that failed).
    bool CheckSaveChanges();
    /// Save (Ctrl+S). True when the picture was saved.
    bool SavePicture();
    /// Save As; copySuggestion proposes "name copy.ext". True when the saved file is shown now.
    bool SavePictureAs(bool copySuggestion);
    /// The update after every change of the picture or its state.
    void AfterChange();

    void CopyPictureToClipboard();
    /// The selected part (its bounding rectangle); nothing without a selection.
    void CopySelectionToClipboard();
    /// A new picture from the clipboard's bitmap, named "new_image" + n + ".bmp".
    void NewImageFromClipboard();
    /// A picture made in the program (pasted or acquired) takes the viewer's place: modified, new,
    /// of no folder, named "new_image" + n + extension with one count for the run.
    void ShowNewImage(const QImage& image, const QString& extension);
    bool ClipboardHasPicture() const;
    /// Keeps a modified picture in recovery when nobody can be asked (an unattended close);
    /// false when there was nothing to keep or it could not be written.
    bool KeepUnsavedEdit(const TEditRecovery& recovery);
    /// Shows a kept edit as an unsaved picture that Save offers to write over its own file.
    bool ShowKeptEdit(const TKeptEdit& kept);
    int NewImageCount() const;

    /// Created on first use, kept until the window closes.
    TSaveAsForm& SaveAsForm();
    /// Adds "Save", "Save As...", "Copy to Clipboard" and "New Image from Clipboard" to the File
    /// menu and "Copy to Clipboard" to the context menu, before the given items (may be null).
    void AddMenuItems(QMenu& file, QAction* fileBefore, QMenu& popup);
    /// The items made by AddMenuItems by object name: "Save", "SaveAs", "CopyToClipboard",
    /// "NewFromClipboard", "PopupCopyToClipboard".
    QAction* Item(const QString& name) const;
    /// Enables the items for the current state.
    void UpdateCommands();

signals:
    /// After every save, paste or state change: the window updates its commands and texts.
    void Changed();

private:
    enum class TSaveOutcome { NotSaved, Saved, SavedAndOpened };
    TSaveOutcome Save();
    TSaveOutcome SaveAs(bool copySuggestion);
    /// A picture with no file of its own to save into: "Yes" saves it as a new file (whether that
    /// was done), "No" gives no answer (the changes are let go), anything else false.
    std::optional<bool> AskSaveElsewhere(TSavePrompt prompt);
    bool MaySaveSilently() const;
    bool CanSaveInPlace() const;
    /// Puts the viewer's bitmap into the current frame so that a multi-frame save writes it.
    void StoreCurrentFrame();
    /// The frames a save writes: as held, or every one turned alike when turns and flips are the
    /// only edits.
    TFrameList FramesToSave() const;
    /// The save itself; shows failures with failureText for an aborted conversion. keepMetadata
    /// lets the file being replaced lend its EXIF and IPTC data.
    bool Write(const QString& path, bool currentOnly, const char* failureText, bool keepMetadata = true);
    /// The shown picture's file as it was read: a save over it checks that nobody changed it since.
    void RememberOpenedFile();
    /// Whether the picture's own file at path changed on disk since it was read.
    bool ChangedSinceOpened(const QString& path) const;
    enum class TChangedFileAnswer { Replace, SaveElsewhere, Cancel };
    TChangedFileAnswer AskReplaceChangedFile(const QString& path, TMsgDlgButtons buttons);
    void ResetAfterSave();
    /// A picture made in the program (or kept from an earlier run) takes the viewer's place,
    /// modified and of no folder.
    void ShowMadePicture(const QImage& image, const QString& name, const QString& path, bool newImage);
    void ShowSaveError(const QString& text);
    bool FromWebFolder() const;

    TPictureDisplay& FDisplay;
    TPictureState& FState;
    TFrameAnimator& FFrames;
    TEditController& FEditor;
    TSettingsStore& FSettings;
    TPrompter& FPrompter;
    TServices FServices;
    TSaveAsForm* FSaveAsForm = nullptr;
    QString FOpenedPath;
    TFileStamp FOpenedStamp;
    QList<QAction*> FItems;
};

} // namespace orv
