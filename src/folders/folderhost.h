#pragma once

#include <QString>

namespace orv {

class TFileOperations;
class TFolderViewOps;

/// What a folder view requires of the main window. The window implements it; tests use a small
/// double. Everything here runs in the main thread.
class TFolderHost {
public:
    virtual ~TFolderHost() = default;

    /// The view whose picture the window shows, or none.
    virtual TFolderViewOps* CurrentFolderView() const = 0;
    virtual void SetCurrentFolderView(TFolderViewOps* view) = 0;
    /// The name and full path of the picture the window shows.
    virtual QString CurrentName() const = 0;
    virtual QString CurrentPath() const = 0;
    /// Points the shown picture's path elsewhere after its folder was renamed.
    virtual void SetCurrentPath(const QString& path) = 0;
    /// Set during start-up and while a save that must not open its file runs.
    virtual bool HoldPicture() const = 0;

    /// Loads and shows the picture and makes the view current.
    virtual void ShowPicture(TFolderViewOps* view, const QString& name) = 0;
    /// May ask whether to save an edited picture; false means the user chose to stay.
    virtual bool CheckSaveChanges() = 0;
    virtual void ClearViewer() = 0;
    virtual void UpdateCaptionAndStatus() = 0;
    virtual void CurrentPictureRenamed(const QString& newName) = 0;
    /// The next picture change goes backwards (for the slide show's transitions).
    virtual void SetMovingBackwards(bool backwards) = 0;
    /// The close-folder question for a floating view closed by its caption button (when that
    /// prompt is enabled); true to go on closing.
    virtual bool ConfirmCloseFolder() { return true; }
    /// The view is closing: the window drops it from its list and picks another current view.
    virtual void FolderViewClosed(TFolderViewOps* view) = 0;

    /// "ShowThumbNames".
    virtual bool ShowThumbNames() const = 0;
    /// Whether the window's filmstrip area is visible, and its filmstrip setting for the current
    /// screen mode.
    virtual bool FilmstripAreaVisible() const = 0;
    virtual bool FilmstripSettingOn() const = 0;
    /// The window's progress bar (maximum 0 hides it).
    virtual void SetProgress(int maximum, int value) = 0;
    /// A note for the window's first status panel, shown at once (work under way, a folder that
    /// can only be polled); an empty text clears it.
    virtual void ShowStatusText(const QString& text) = 0;
    virtual bool TransitionRunning() const = 0;
    virtual bool SlideShowRunning() const = 0;
    /// The program's file commands and file clipboard; none leaves the view without them.
    virtual TFileOperations* FileOperations() { return nullptr; }

protected:
    TFolderHost() = default;
};

} // namespace orv
