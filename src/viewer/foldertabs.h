#pragma once

#include "folders/folderhost.h"
#include "folders/webfolderview.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <functional>

class QMenu;
class QTabWidget;
class QWidget;

namespace orv {

class TFileOperations;
class TFolderViewForm;
class TPrompter;
class TRecentFolders;
class TSettingsStore;
struct TPictureState;

/// The main window's folder tabs: the open folder views in opening order and the current one,
/// opening a path in its tab or a new one, closing, the tab strip's height and hiding, and the
/// positions of floated views. It is the folder views' host: what they ask of the main window
/// goes through here.
class TFolderTabs : public QObject, public TFolderHost {
    Q_OBJECT

public:
    /// What the rest of the window does for the folder views.
    struct TWindowServices {
        std::function<void(TFolderViewOps*, const QString&)> ShowPicture;
        /// Shows a picture of a view whose listing is still under way.
        std::function<void(TFolderViewOps*, const QString&)> ShowPictureBeforeListing;
        std::function<bool()> CheckSaveChanges;
        std::function<void()> ClearViewer;
        std::function<void()> UpdateCaptionAndStatus;
        std::function<void(int maximum, int value)> SetProgress;
        std::function<void(const QString&)> ShowStatusText;
        std::function<bool()> SlideShowRunning;
        std::function<void()> StopSlideShow;
        std::function<bool()> TransitionRunning;
        std::function<bool()> FilmstripAreaVisible;
        std::function<bool()> FilmstripSettingOn;
        std::function<bool()> FolderToolBarsVisible;
        /// "Hide Thumbnail Filmstrip": the tab area goes out of sight.
        std::function<void()> HideFilmstrip;
        /// After the set of views or the current one changed.
        std::function<void()> UpdateCommands;
        /// A view is closing: what the window keeps of its pictures goes.
        std::function<void(TFolderViewOps*)> FolderViewClosing;
        /// Web folders: the proxy record their workers start with, the site settings for an
        /// address opened by itself (a recent entry), and what the window does for them.
        std::function<TProxySettings()> ProxySettings;
        std::function<TWWWSettings(const QString& address)> SiteSettingsFor;
        TWebFolderView::TServices WebServices;
    };

    TFolderTabs(QTabWidget& tabs, TPictureState& state, TSettingsStore& settings, TPrompter& prompter,
                TRecentFolders& recent, TWindowServices services, QWidget* window);
    ~TFolderTabs() override;

    const QList<TFolderViewForm*>& FolderViews() const { return FFolderViews; }
    TFolderViewForm* CurrentView() const;

    /// Selects a file or folder in its open tab, or opens a new tab for it.
    void OpenPath(const QString& path, bool refresh, bool askToSave);
    /// Always a new tab (a folder, or a file whose folder is listed with the file selected);
    /// nothing for a path that does not exist.
    TFolderViewForm* OpenFolderOrWeb(const QString& path);
    /// A new tab collecting the pictures of the site from address; none (after telling the user)
    /// when its download folder cannot be made.
    TFolderViewForm* OpenWebFolder(const QString& address, const TWWWSettings& settings);
    /// The web side of a view; none for a local folder.
    static TWebFolderView* WebSideOf(const TFolderViewForm* view);

    void UpdateFilmstripHeight(TFolderViewForm* leaving);
    void UpdateTabHiding(int count);
    QPoint NextFloatingPosition(QSize undockedSize);
    void SelectPreviousFolderTab();
    void SelectNextFolderTab();
    /// "Close Folder": the current view closes without its own prompt.
    void CloseFolder();
    /// "Close All": every view from the last to the first, without prompts.
    void CloseAll();
    /// "Rename Folder..." and "Delete Folder" (File menu, tab menu) on the current view's folder.
    void RenameCurrentFolder();
    void DeleteCurrentFolder();
    /// "Advanced Folder View...": shows the current view floating.
    void FloatCurrent();
    void Float(TFolderViewForm* view);
    void Dock(TFolderViewForm* view);
    int FilmstripHeight() const { return FFilmstripHeight; }
    /// The tab control was resized by the splitter or the window.
    void TabControlResized(int height);
    /// The tab strip's context menu.
    QMenu* TabPopupMenu = nullptr;

    /// The window is going away: views closing now do not report back.
    void SetShuttingDown() { FShuttingDown = true; }

    // What a folder view requires of the main window.
    TFolderViewOps* CurrentFolderView() const override;
    void SetCurrentFolderView(TFolderViewOps* view) override;
    QString CurrentName() const override;
    QString CurrentPath() const override;
    void SetCurrentPath(const QString& path) override;
    bool HoldPicture() const override;
    void ShowPicture(TFolderViewOps* view, const QString& name) override;
    bool CheckSaveChanges() override;
    void ClearViewer() override;
    void UpdateCaptionAndStatus() override;
    void CurrentPictureRenamed(const QString& newName) override;
    void SetMovingBackwards(bool backwards) override { FMovingBackwards = backwards; }
    bool ConfirmCloseFolder() override;
    void FolderViewClosed(TFolderViewOps* view) override;
    bool ShowThumbNames() const override;
    bool FilmstripAreaVisible() const override;
    bool FilmstripSettingOn() const override;
    void SetProgress(int maximum, int value) override;
    bool TransitionRunning() const override { return FServices.TransitionRunning && FServices.TransitionRunning(); }
    void ShowStatusText(const QString& text) override;
    bool SlideShowRunning() const override;
    TFileOperations* FileOperations() override { return FFileOperations; }

signals:
    /// The tab strip's height is to change (0 hides the filmstrip area).
    void FilmstripHeightChanged(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTabPopupMenu();
    /// A new view, made the current one before it has a tab.
    TFolderViewForm* CreateView();
    /// Gives a new view its tab and makes the tab current.
    void AddViewTab(TFolderViewForm* view);
    /// A view has opened: the recent list and the commands follow.
    void ViewOpened(TFolderViewForm* view);
    TFolderViewForm* ViewOf(TFolderViewOps* ops) const;
    /// The picture named on opening need not wait for its folder's listing, which then selects it
    /// without loading it again.
    bool CanShowBeforeListing(const QString& name) const;
    void TabActivated(int index);
    /// Takes the view's tab away without making another view current.
    void RemoveTab(TFolderViewForm* view);
    QRect Desktop() const;
    void TabHackTimerTimer();

    QTabWidget& FTabs;
    TPictureState& FState;
    TSettingsStore& FSettings;
    TPrompter& FPrompter;
    TRecentFolders& FRecent;
    TWindowServices FServices;
    QWidget* FWindow;
    QList<TFolderViewForm*> FFolderViews;
    int FFilmstripHeight;
    bool FHideFolderTab;
    bool FShowThumbNames; // read once: every listed picture asks for it
    bool FSwitchingTabHiding = false;
    bool FRemovingTab = false;
    bool FShuttingDown = false;
    bool FMovingBackwards = false;
    QPoint FFloatingPosition{16, 16};
    QTimer TabHackTimer;
    TFileOperations* FFileOperations = nullptr;
};

} // namespace orv
