#pragma once

#include "viewer/editrecovery.h"
#include "viewer/frameanimator.h"
#include "viewer/picturedisplay.h"
#include "viewer/picturestate.h"
#include "viewer/screenmode.h"
#include "viewer/zoomcontroller.h"
#include "web/credentialcache.h"
#include "web/proxysettings.h"
#include "widgets/cursorpanel.h"

#include <QColor>
#include <functional>
#include <optional>

#include <QMainWindow>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace orv {

class TCursorTools;
class TAcquisition;
class TEditController;
class TFileCommands;
class TOutputMenus;
class TPrintController;
class TWallPaperDlg;
class TWallpaperController;
class TEditMenus;
class TFolderTabs;
class TOpenFolderForm;
class TFolderViewForm;
class TImageView;
class TMagnifier;
class TRecentFolders;
class TSaveController;
class TSlideShow;
class TSlideShowMenus;
class TSlideShowTransitions;
class TStartUpWork;
class TMainMenus;
class TPrompter;
class TSettingsStore;
class TViewerAppearance;
class TViewerKeys;
class TSiteFile;
class TWebCommands;
class TZoomBox;
class TZoomPanel;
struct TWWWSettings;

/// The main window: the viewer pane with the folder tabs below it, the tool bar and the status
/// bar. It owns and wires the controllers of its concerns; the logic lives in them.
class TMainOWForm : public QMainWindow {
    Q_OBJECT

public:
    /// mainAppPath is what the hidden OWDDEHelper holds; services are the program's own.
    TMainOWForm(TSettingsStore& settings, TPrompter& prompter, const QString& mainAppPath, QWidget* parent = nullptr);
    ~TMainOWForm() override;

    /// Loads and shows a picture of a folder view (called when the view's selection changes).
    void ShowPicture(TFolderViewOps* folderView, const QString& name);
    void ReloadPicture();
    void ClearViewer();
    void UpdateCaptionAndStatus();
    /// Ask the current folder view for its next or previous picture (it wraps at the ends).
    void ShowNextPicture();
    /// Selects a file or folder in its open tab, or opens a tab for it (command line, hand-off).
    void OpenPath(const QString& path, bool refresh, bool askToSave);
    /// Ctrl+O, "Open/Create Image Folder...", a click on the empty viewer.
    void OpenFolderDialog();
    TFolderTabs& FolderTabs() { return *FFolderTabs; }
    TRecentFolders& RecentFolders() { return *FRecent; }
    /// The start-up work and the handler of what a second start hands over.
    TStartUpWork& StartUp() { return *FStartUp; }
    TFolderViewForm* CurrentFolderForm() const;
    void ShowPreviousPicture();
    /// May save or ask whether to save an edited picture; false when the user stays with it.
    bool CheckSaveChanges();
    /// Closes with nobody to answer (the EXIT command, SIGTERM, a logout): an edit that is not
    /// saved is kept for the next start instead of asked about.
    void CloseUnattended();
    /// Where unattended closes keep unsaved edits; the next start offers them.
    TEditRecovery& Recovery() { return FRecovery; }
    /// Offers every kept edit in turn; "Yes" shows it as an unsaved picture and stops.
    void OfferKeptEdits();
    /// GIF animation on or off; read from the settings at creation, written at close. Switching
    /// restarts or stops the animation at once.
    bool AnimateGif() const { return FAnimateGif; }
    void SetAnimateGif(bool on);
    /// Lets ShowPicture act: held from creation until the start-up work has run.
    void SetHoldPicture(bool hold) { FState.FHoldPicture = hold; }

    bool IsPictureLoaded() const { return FDisplay->IsPictureLoaded(); }
    bool IsModified() const { return FState.FModified; }
    bool IsNewImage() const { return FState.FNewImage; }
    bool IsCurrentFolderWeb() const;
    bool IsSlideShowRunning() const;
    const TPictureState& State() const { return FState; }
    const TFrameAnimator& Frames() const { return *FFrames; }
    TPictureDisplay& Display() { return *FDisplay; }
    TZoomController& Zoom() { return *FZoom; }
    TScreenMode& ScreenMode() { return *FScreenMode; }
    TViewerAppearance& Appearance() { return *FAppearance; }
    TMagnifier& Magnifier() { return *FMagnifier; }
    TMainMenus& Menus() { return *FMenus; }
    TSlideShow& SlideShow() { return *FSlideShow; }
    TSlideShowTransitions& Transitions() { return *FTransitions; }
    TSlideShowMenus& SlideShowMenus() { return *FSlideShowMenus; }
    TEditController& Editor() { return *FEditor; }
    TEditMenus& EditMenus() { return *FEditMenus; }
    TCursorTools& CursorTools() { return *FCursorTools; }
    TSaveController& Saver() { return *FSaver; }
    TPrintController& Printing() { return *FPrinting; }
    TWallpaperController& Wallpaper() { return *FWallpaper; }
    TWallPaperDlg& WallPaperDlg() { return *FWallPaperDlg; }
    TAcquisition& Acquisition() { return *FAcquisition; }
    TFileCommands& FileCommands() { return *FFileCommands; }
    TOutputMenus& OutputMenus() { return *FOutputMenus; }
    /// "Custom Color..." asks through this (a colour dialog unless a test replaces it).
    void SetColorChooser(std::function<std::optional<QColor>(const QColor&)> chooser);
    /// Replaces the open-folder dialog of OpenFolderDialog (tests answer without a dialog);
    /// the chooser returns the folder picked, or an empty text.
    void SetFolderChooser(std::function<QString()> chooser) { FFolderChooser = std::move(chooser); }
    /// The web commands and dialogs; main() hands the site file over (tests their own). Until
    /// then Ctrl+W and the browser hand-off's dialog do nothing.
    void SetUpWeb(TSiteFile& sites);
    TWebCommands* Web() const { return FWeb; }
    /// Ctrl+W, "Open Web Images... [Ctrl+W]", SBtnOpenWeb.
    void OpenWebDialog();
    /// The proxy record every web folder's workers start with, kept for the run.
    TProxySettings& Proxy() { return FProxy; }
    /// The credentials given during the run; the web workers' 401s are answered from here.
    TCredentialCache& Credentials() { return FCredentials; }
    /// Replaces the authentication prompt behind the credential cache (tests answer from a script).
    void SetCredentialPrompt(TCredentialCache::TPrompt prompt) { FCredentialPrompt = std::move(prompt); }
    /// Replaces what a browser hand-off does (open the web folder, or the Open Web Images dialog).
    void SetWebSiteOpener(std::function<void(const QString& address, const TWWWSettings& record)> opener)
    {
        FWebSiteOpener = std::move(opener);
    }

    // Components, by their names in the design.
    QWidget* SubMainPanel;
    QSplitter* Splitter1;
    TCursorPanel* CursorPanel;
    TImageView* ImageEnView1;
    QLabel* LblToOpen;
    QLabel* OpenBtnImage;
    QTabWidget* ThumbPageControl;
    QSplitter* Splitter2;
    QWidget* BigControlPanel;
    QWidget* SmallControlPanel;
    QToolButton* SBtnOpen;
    QToolButton* SBtnOpenWeb;
    QToolButton* SBtnPrevious;
    QToolButton* SBtnNext;
    QToolButton* SBtnHide;
    QToolButton* SBtnAutoFit;
    QToolButton* SBtnSlideShow;
    QToolButton* SBtnRotateCCW;
    QToolButton* SBtnRotateCW;
    QToolButton* SBtnZoomWindow;
    QToolButton* SBtnPrevPage;
    QToolButton* SBtnNextPage;
    TZoomBox* CmbZoomPercent;
    QToolButton* SBMagnifier;
    TZoomPanel* ZoomPanel;
    QMenu* MainPopupMenu;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QProgressBar* MainProgressBar;
    QLineEdit* OWDDEHelper;

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Tool tips are off in full screen.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Tells the user once when settings could not be written during the run or at close.
    void ReportSettingsWriteFailure();
    /// The close sequence's writes, in one rewrite of the settings file.
    void WriteSettingsAtClose(const QStringList& openFolders);
    void BuildLayout();
    void BuildToolBar();
    /// A tool button with the icon theme's icon and its hint ("tool tip|status text").
    QToolButton* MakeToolButton(QWidget* bar, const char* name, const char* icon, const char* hint);
    void WireZoom();
    void WireScreenMode();
    void WireCommands();
    void WireEditing();
    void WireCursorTools();
    void WireSaving();
    void WireFolderTabs();
    void WireSlideShow();
    void WireOutput();
    void OpenRecentFolder(const QString& entry);
    void UpdateFolderCommands();
    void UpdateSlideShowCommands();
    /// Previous, Next and the slide show's start: they need pictures in the current folder.
    void UpdateBrowseCommands();
    void UpdatePageButtons();
    void ApplyPartVisibility(TWindowPart part, bool visible);
    void ApplyFullScreen(bool fullScreen);
    void AddHideMenu(QWidget* bar, const QString& caption, std::function<void()> hide);
    void ViewerMouseMoved(const QPoint& viewPoint);
    void OpenWebSite(const QString& address, const TWWWSettings& record);
    bool AskCredentials(TAuthenticationInfo& record);

    TSettingsStore& FSettings;
    TPrompter& FPrompter;
    TPictureState FState;
    TFrameAnimator* FFrames;
    TPictureDisplay* FDisplay;
    TZoomController* FZoom;
    TScreenMode* FScreenMode = nullptr;
    TViewerAppearance* FAppearance;
    TMagnifier* FMagnifier;
    TMainMenus* FMenus;
    TEditController* FEditor = nullptr;
    TEditMenus* FEditMenus = nullptr;
    TCursorTools* FCursorTools = nullptr;
    TSaveController* FSaver = nullptr;
    TViewerKeys* FKeys;
    TFolderTabs* FFolderTabs = nullptr;
    TRecentFolders* FRecent;
    TStartUpWork* FStartUp;
    TSlideShowTransitions* FTransitions = nullptr;
    TSlideShow* FSlideShow = nullptr;
    TSlideShowMenus* FSlideShowMenus = nullptr;
    TPrintController* FPrinting = nullptr;
    TWallPaperDlg* FWallPaperDlg = nullptr;
    TWallpaperController* FWallpaper = nullptr;
    TAcquisition* FAcquisition = nullptr;
    TFileCommands* FFileCommands = nullptr;
    TOutputMenus* FOutputMenus = nullptr;
    bool FSettingFilmstripHeight = false;
    std::function<std::optional<QColor>(const QColor&)> FColorChooser;
    std::function<QString()> FFolderChooser;
    /// "Open Image Folder", made on first use and kept for the run.
    TOpenFolderForm* FOpenFolderForm = nullptr;
    std::function<void(const QString&, const TWWWSettings&)> FWebSiteOpener;
    TProxySettings FProxy;
    TWebCommands* FWeb = nullptr;
    TCredentialCache::TPrompt FCredentialPrompt;
    TCredentialCache FCredentials{[this](TAuthenticationInfo& record) {
        return FCredentialPrompt ? FCredentialPrompt(record) : AskCredentials(record);
    }};
    Qt::WindowStates FSavedWindowState;
    bool FAnimateGif = true;
    bool FUnattendedClose = false;
    TEditRecovery FRecovery{TEditRecovery::DefaultFolder()};
};

} // namespace orv
