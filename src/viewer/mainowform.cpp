/*
 * The viewer's main window: BuildLayout creates the widgets, then the constructor creates the
 * picture display, appearance and magnifier and calls the Wire* methods, each creating one
 * controller and connecting it to the window through lambdas over the shared FState and the other
 * controllers. The order matters because later steps use objects made earlier: WireCommands needs
 * FZoom, FScreenMode and FRecent, WireSlideShow and WireEditing need FMenus, and WireSaving,
 * WireCursorTools and WireOutput need FEditor. Callbacks that can run during building check their
 * pointers first, as IsSlideShowRunning and the FMenus and FSlideShowMenus guards do. Closing runs
 * a one-time sequence that saves or keeps edits, closes the folder views and writes all settings
 * in one batch.
 */
#include "viewer/mainowform.h"

#include "core/prompter.h"
#include "core/settingsstore.h"
#include "folders/folderviewops.h"
#include "core/filetypes.h"
#include "folders/folderfilecommands.h"
#include "folders/folderviewform.h"
#include "folders/openfolderform.h"
#include "viewer/cursortools.h"
#include "dialogs/wallpaperdlg.h"
#include "imaging/effects/selectioncopy.h"
#include "viewer/acquisition.h"
#include "viewer/editcontroller.h"
#include "viewer/filecommands.h"
#include "viewer/outputmenus.h"
#include "viewer/printcontroller.h"
#include "viewer/wallpapercontroller.h"
#include "viewer/editmenus.h"
#include "viewer/foldertabs.h"
#include "viewer/keyrepeatwatch.h"
#include "viewer/magnifier.h"
#include "viewer/recentfolders.h"
#include "viewer/savecontroller.h"
#include "viewer/slideshow.h"
#include "viewer/slideshowmenus.h"
#include "viewer/slideshowtransitions.h"
#include "viewer/startupwork.h"
#include "viewer/viewerlog.h"
#include "viewer/webcommands.h"
#include "web/ui/openwebform.h"
#include "viewer/windowplacement.h"
#include "widgets/busycursor.h"
#include "widgets/thumbnailstrip.h"
#include "viewer/mainmenus.h"
#include "viewer/viewerappearance.h"
#include "viewer/viewerkeys.h"
#include "viewer/zoombox.h"
#include "viewer/zoompanel.h"
#include "widgets/controlroutines.h"
#include "widgets/cursorpanel.h"
#include "widgets/imageview.h"
#include "widgets/toolicons.h"

#include <QClipboard>
#include <QColorDialog>
#include <QGuiApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QScrollBar>
#include <QWheelEvent>
#include <QScreen>
#include <QFileDialog>
#include <QSplitter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QToolButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orv {

TMainOWForm::TMainOWForm(TSettingsStore& settings, TPrompter& prompter, const QString& mainAppPath, QWidget* parent)
    : QMainWindow(parent), FSettings(settings), FPrompter(prompter)
{
    setObjectName(QStringLiteral("TMainOWForm"));
    BuildLayout();
    // The stored placement under the "MainForm" key is applied once the widgets exist;
    // WriteSettingsAtClose stores it under the same key.
    TWindowPlacement(FSettings.Hives(), QStringLiteral("MainForm")).Restore(*this);
    // The window filters events of the whole application; eventFilter uses this to turn wheel
    // events over the focused filmstrip into scroll steps and to drop tool tips in full screen.
    qApp->installEventFilter(this);
    // The hidden line edit made by BuildLayout carries the main application path as its text.
    OWDDEHelper->setText(mainAppPath);

    FFrames = new TFrameAnimator(
        {[this] { return FAnimateGif; }, [this] { return IsSlideShowRunning(); },
         [this] { return IsPictureLoaded(); }, [this] { return FState.FModified; }},
        this);
    // The display shares FState and the frame animator with the window; its PictureChanged drives
    // caption, status and page buttons here and many more updates in the Wire* methods.
    FDisplay = new TPictureDisplay(*ImageEnView1, FPrompter, FState, *FFrames, this);
    connect(FDisplay, &TPictureDisplay::PictureChanged, this, &TMainOWForm::UpdateCaptionAndStatus);
    connect(FDisplay, &TPictureDisplay::PictureChanged, this, &TMainOWForm::UpdatePageButtons);
    connect(FFrames, &TFrameAnimator::StateChanged, this, &TMainOWForm::UpdatePageButtons);
    connect(FDisplay, &TPictureDisplay::EmptyHintVisible, LblToOpen, &QWidget::setVisible);
    connect(FDisplay, &TPictureDisplay::EmptyHintVisible, OpenBtnImage, &QWidget::setVisible);
    connect(ImageEnView1, &TImageView::ViewMousePressed, this, [this](const QPoint&, Qt::MouseButton button) {
        // Only an empty viewer reacts; with a picture loaded, a left click is left to the viewer
        // and its cursor tools.
        if (button == Qt::LeftButton && !IsPictureLoaded())
            QTimer::singleShot(0, this, &TMainOWForm::OpenFolderDialog); // after the click is done
    });
    // The display reports loading progress in percent, hence the maximum of 100; the folder tabs'
    // SetProgress below sets other maxima for their own counts.
    MainProgressBar->setMaximum(100);
    connect(FDisplay, &TPictureDisplay::Progress, MainProgressBar, &QProgressBar::setValue);
    connect(ImageEnView1, &TImageView::ViewMouseMoved, this, &TMainOWForm::ViewerMouseMoved);
    // Leaving the viewer clears the pointer coordinates that ViewerMouseMoved writes into this
    // panel.
    connect(ImageEnView1, &TImageView::ViewLeft, StatusPanel0, &QLabel::clear);

    // The appearance gets a lambda that reads FColorChooser only when called, so the assignment
    // just below, or a later SetColorChooser, still takes effect.
    FAppearance = new TViewerAppearance(
        FSettings, [this](const QColor& current) { return FColorChooser(current); }, this);
    // QColorDialog returns an invalid colour on cancel; that becomes nullopt, meaning no colour
    // was chosen.
    FColorChooser = [this](const QColor& current) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(current, this);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };
    FAppearance->AddViewer(ImageEnView1);
    FAppearance->SetHintLabel(LblToOpen);
    // The magnifier asks this callback and stays hidden while the slide show runs.
    FMagnifier = new TMagnifier(*ImageEnView1, FSettings, [this] { return IsSlideShowRunning(); }, this);
    FAppearance->AddMagnifier(FMagnifier->MagnifierView());

    // Read before the Wire* calls, because the menus built in WireCommands take their GIF check
    // mark from FAnimateGif.
    FAnimateGif = FSettings.ReadBool("AnimateGif");
    WireZoom();
    WireFolderTabs();
    WireScreenMode();
    WireCommands();
    WireSlideShow();
    WireEditing();
    WireSaving();
    WireCursorTools();
    WireOutput();
    // The start-up work reaches the window only through these callbacks: opening paths, holding
    // the picture, releasing thumbnail locks, closing unattended, bringing the window forward and
    // opening a handed-over web site.
    FStartUp = new TStartUpWork(FSettings, FPrompter,
                                {[this](const QString& path, bool refresh, bool askToSave) { OpenPath(path, refresh, askToSave); },
                                 [this](bool hold) { SetHoldPicture(hold); },
                                 [this] {
                                     // Each view is unlocked until it reports no lock left, so
                                     // nested locks are all released.
                                     for (TFolderViewForm* view : FFolderTabs->FolderViews())
                                         while (view->ThumbnailDisplayLocked())
                                             view->UnlockThumbnailDisplay();
                                 },
                                 [this] { CloseUnattended(); },
                                 [this] {
                                     // A minimized window is restored before it is raised and
                                     // activated.
                                     if (isMinimized())
                                         showNormal();
                                     raise();
                                     activateWindow();
                                     qCDebug(lcViewer) << "Window brought forward";
                                 },
                                 [this](const QString& address, const TWWWSettings& record) {
                                     OpenWebSite(address, record);
                                 }},
                                this);
    // Edits kept by an earlier unattended close are offered only once the start-up work is done.
    connect(FStartUp, &TStartUpWork::StartUpDone, this, &TMainOWForm::OfferKeptEdits);
    // A logout asks first; nobody may be there to answer a question then.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { CloseUnattended(); });
    // Caption, status and button states are set once for the empty viewer, before any signal has
    // fired.
    UpdateCaptionAndStatus();
    UpdatePageButtons();
}

void TMainOWForm::WireZoom()
{
    FZoom = new TZoomController(*ImageEnView1, FPrompter, FSettings, this); // auto-fit on at every start
    // The zoom box and the zoom panel both show every zoom value the controller reports.
    connect(FZoom, &TZoomController::ZoomDisplayChanged, this, [this](double zoom) {
        CmbZoomPercent->ShowZoom(zoom);
        ZoomPanel->ShowZoom(zoom);
    });
    connect(CmbZoomPercent, &TZoomBox::Entered, FZoom, [this](const QString& text) {
        FZoom->ZoomBoxEntered(text);
        setFocus(); // Enter hands the keyboard back to the window
    });
    connect(ZoomPanel, &TZoomPanel::SliderMoved, FZoom, &TZoomController::SliderMoved);
    connect(ZoomPanel, &TZoomPanel::Closed, this, [this] { setFocus(); });
    // The panel is placed above its button on each toggle, and resizeEvent places it again
    // whenever the window changes size.
    connect(SBtnZoomWindow, &QToolButton::clicked, ZoomPanel, [this] {
        ZoomPanel->PlaceAbove(SBtnZoomWindow);
        ZoomPanel->Toggle();
    });
    connect(SBtnAutoFit, &QToolButton::clicked, FZoom, &TZoomController::ToggleAutoFit);
    // The button's check is set from the controller on each AutoFitChanged and once here for the
    // starting value.
    const auto showAutoFit = [this](bool autoFit) { SBtnAutoFit->setChecked(autoFit); };
    connect(FZoom, &TZoomController::AutoFitChanged, this, showAutoFit);
    showAutoFit(FZoom->AutoFit());
    // The starting zoom is read from the viewer itself, as no ZoomDisplayChanged has been sent
    // yet.
    CmbZoomPercent->ShowZoom(ImageEnView1->Zoom());
    ZoomPanel->ShowZoom(ImageEnView1->Zoom());
}

void TMainOWForm::WireSlideShow()
{
    // Transitions get the folder views through callbacks, so they always see the tabs' current
    // list.
    FTransitions = new TSlideShowTransitions(*ImageEnView1, FSettings,
                                             {[this] { return FFolderTabs->FolderViews(); },
                                              [this] { return FFolderTabs->CurrentView(); }},
                                             this);
    // Every picture load is bracketed by the transition's BeforeLoad and AfterLoad.
    FDisplay->SetLoadHooks([this] { FTransitions->BeforeLoad(); }, [this] { FTransitions->AfterLoad(); });
    // The slide show reaches the window only through these callbacks; it needs FScreenMode, made
    // in WireScreenMode, and its menus need FMenus from WireCommands.
    FSlideShow = new TSlideShow(
        FSettings, FPrompter, *FScreenMode, *ImageEnView1,
        {.CurrentFolderView = [this] { return FState.FCurrentFolderView; },
         .CurrentPath = [this] { return FState.FCurrentPath; },
         .PictureShown = [this] { return IsPictureLoaded(); },
         .CheckSaveChanges = [this] { return CheckSaveChanges(); },
         .IsModified = [this] { return FState.FModified; },
         .ReloadPicture = [this] { ReloadPicture(); },
         .ShowNextPicture = [this] { ShowNextPicture(); },
         .ShowPreviousPicture = [this] { ShowPreviousPicture(); },
         .EnableFloatingWindows =
             [this](bool enabled) {
                 // Only floating folder windows are enabled or disabled; docked views are left as
                 // they are.
                 for (TFolderViewForm* view : FFolderTabs->FolderViews())
                     if (view->IsFloating())
                         view->setEnabled(enabled);
             },
         .RestoreToolCursor =
             [this] {
                 // Restores the active tool's cursor; FCursorTools is still null while
                 // WireSlideShow runs.
                 if (FCursorTools)
                     FCursorTools->ViewTools().ApplyCursor();
             },
         .RepaintWindow = [this] { repaint(); }},
        this);
    FSlideShow->ReadSettings();
    FSlideShowMenus = new TSlideShowMenus(*FSlideShow, *FTransitions, this);
    // Both menus get the same three groups of slide show items, the second pass marked as popup.
    for (bool popup : {false, true}) {
        FSlideShowMenus->AddSlideShowItems(FMenus->SlideShowMenu(popup), popup);
        FSlideShowMenus->AddEffectItems(FMenus->TransitionEffectMenu(popup), popup);
        FSlideShowMenus->AddSoundItems(FMenus->TransitionSoundMenu(popup), popup);
    }
    // Connected before ReadSettings, so any SettingsChanged that reading sends already reaches
    // UpdateFolderCommands.
    connect(FTransitions, &TSlideShowTransitions::SettingsChanged, this, &TMainOWForm::UpdateFolderCommands);
    FTransitions->ReadSettings();
    connect(FSlideShow, &TSlideShow::StateChanged, this, [this] {
        const QString hint = FSlideShow->Hint();
        // With no hint the status message is cleared; otherwise only the field after the first '|'
        // is shown, so "tip|status text" shows "status text".
        if (hint.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(hint.section(QLatin1Char('|'), 1));
        // Whether a show runs changes the GIF timer, the page buttons and the folder commands.
        FFrames->UpdateTimer();
        UpdatePageButtons();
        UpdateFolderCommands();
    });
    connect(FDisplay, &TPictureDisplay::PictureChanged, this, &TMainOWForm::UpdateFolderCommands);
    connect(SBtnSlideShow, &QToolButton::clicked, FSlideShow, &TSlideShow::ToggleSlideShow);
    connect(ImageEnView1, &TImageView::ViewMouseMoved, FSlideShow, &TSlideShow::ViewerMouseMoved);
    UpdateFolderCommands();
}

void TMainOWForm::WireOutput()
{
    // Printing reads the whole picture or the selection copied out of it at print time, not when
    // the controller is built.
    FPrinting = new TPrintController(
        FPrompter,
        {.IsSlideShowRunning = [this] { return IsSlideShowRunning(); },
         .IsPictureLoaded = [this] { return IsPictureLoaded(); },
         .Picture = [this] { return FDisplay->Picture().Image; },
         .SelectionPicture = [this] { return CopySelection(FDisplay->Picture().Image, FEditor->Selection()); },
         .CurrentName = [this] { return FState.FCurrentName; }},
        *this, this);
    FWallPaperDlg = new TWallPaperDlg(this);
    // DesktopSize gives an empty size while the window has no screen; ApplyToDesktop is passed
    // empty here.
    FWallpaper = new TWallpaperController(
        FSettings.Hives(), FPrompter, *FWallPaperDlg,
        {.IsPictureLoaded = [this] { return IsPictureLoaded(); },
         .Picture = [this] { return FDisplay->Picture().Image; },
         .CurrentName = [this] { return FState.FCurrentName; },
         .DesktopSize = [this] { return screen() ? screen()->size() : QSize(); },
         .ApplyToDesktop = {}},
        this);
    // A scanned picture is handed to FSaver->ShowNewImage, so FSaver must exist by the time a scan
    // arrives; WireSaving runs before WireOutput.
    FAcquisition = new TAcquisition(
        FPrompter,
        {.CheckSaveChanges = [this] { return CheckSaveChanges(); },
         .IsSlideShowRunning = [this] { return IsSlideShowRunning(); },
         .Deselect = [this] { FEditor->SetSelection(QImage()); },
         .ShowNewImage = [this](const QImage& image, const QString& extension) { FSaver->ShowNewImage(image, extension); },
         .Progress =
             [this](int percent) {
                 // The viewer is repainted at once on each step, so progress shows before control
                 // returns to the event loop.
                 MainProgressBar->setValue(percent);
                 ImageEnView1->viewport()->repaint();
             }},
        this);
    // File commands read the picture's shown size, its IO params and its IPTC items through the
    // display.
    FFileCommands = new TFileCommands(
        FPrompter,
        {.IsPictureLoaded = [this] { return IsPictureLoaded(); },
         .IsNewImage = [this] { return FState.FNewImage; },
         .IsCurrentFolderWeb = [this] { return IsCurrentFolderWeb(); },
         .CurrentPath = [this] { return FState.FCurrentPath; },
         .PictureSize = [this] { return FDisplay->ShownSize(); },
         .Params = [this]() -> const TIOParams& { return FDisplay->Picture().Params; },
         .SetIptc = [this](const QList<TIptcItem>& items) { FDisplay->SetIptc(items); },
         .CheckSaveChanges = [this] { return CheckSaveChanges(); }},
        *this, this);
    // The output items go into the main menu bar, the File menu and the context menu.
    FOutputMenus = new TOutputMenus(*menuBar(), *FMenus->FileMenu(), *MainPopupMenu,
                                    *FPrinting, *FWallpaper, *FAcquisition, *FFileCommands,
                                    {.IsSlideShowRunning = [this] { return IsSlideShowRunning(); },
                                     .IsPictureLoaded = [this] { return IsPictureLoaded(); },
                                     .IsNewImage = [this] { return FState.FNewImage; }},
                                    this);
    connect(FDisplay, &TPictureDisplay::PictureChanged, FOutputMenus, &TOutputMenus::UpdateEnabled);
    // The sources are looked for again whenever the user comes back to the program.
    connect(qApp, &QGuiApplication::applicationStateChanged, FAcquisition, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            FAcquisition->ApplicationActivated();
    });
}

// False until WireSlideShow has created FSlideShow, so callbacks handed out earlier may call this
// while the window is still being built.
bool TMainOWForm::IsSlideShowRunning() const
{
    return FSlideShow && FSlideShow->Running();
}

void TMainOWForm::WireScreenMode()
{
    FScreenMode = new TScreenMode(FSettings, FPrompter, [this] { return IsSlideShowRunning(); }, this);
    connect(FScreenMode, &TScreenMode::PartApplied, this, &TMainOWForm::ApplyPartVisibility);
    connect(FScreenMode, &TScreenMode::FullScreenChanged, this, &TMainOWForm::ApplyFullScreen);
    connect(FScreenMode, &TScreenMode::ViewerBorderChanged, ImageEnView1, &TImageView::SetBorderVisible);
    connect(SBtnHide, &QToolButton::clicked, FScreenMode, &TScreenMode::ToggleFullScreen);
    // Read after the connections, so any PartApplied or FullScreenChanged that reading or the next
    // line sends reaches the window.
    FScreenMode->ReadSettings();
    FScreenMode->SetFullScreen(false, false); // applies the window mode's set
}

void TMainOWForm::WireFolderTabs()
{
    // FRecent is created here, before WireCommands gives it the Open Recent menu; its maximum is
    // set before its entries are read.
    FRecent = new TRecentFolders(FSettings.Hives(), FPrompter, this);
    FRecent->SetMaxItems(FSettings.ReadInt("FileMruMaxItems"));
    FRecent->Read();
    TFolderTabs::TWindowServices services;
    services.ShowPicture = [this](TFolderViewOps* view, const QString& name) { ShowPicture(view, name); };
    services.CheckSaveChanges = [this] { return CheckSaveChanges(); };
    services.ShowPictureBeforeListing = [this](TFolderViewOps* view, const QString& name) {
        FDisplay->ShowPicture(view, name, false);
    };
    services.ClearViewer = [this] { ClearViewer(); };
    services.FolderViewClosing = [this](TFolderViewOps* view) { FDisplay->ForgetFolderView(view); };
    services.UpdateCaptionAndStatus = [this] { UpdateCaptionAndStatus(); };
    // A zero or negative maximum still gives the bar a maximum of 1 and a value of 0, so it shows
    // empty: (0, 5) gives 0 of 1, while (40, 10) gives 10 of 40.
    services.SetProgress = [this](int maximum, int value) {
        MainProgressBar->setMaximum(std::max(1, maximum));
        MainProgressBar->setValue(maximum > 0 ? value : 0);
    };
    services.ShowStatusText = [this](const QString& text) {
        // The text is repainted at once, so it shows before control returns to the event loop.
        StatusPanel0->setText(text);
        StatusPanel0->repaint();
    };
    services.SlideShowRunning = [this] { return IsSlideShowRunning(); };
    // Each of these callbacks runs only after construction, when FSlideShow, FTransitions and
    // FScreenMode exist; TransitionRunning still checks its pointer.
    services.StopSlideShow = [this] { FSlideShow->StopSlideShow(); };
    services.TransitionRunning = [this] { return FTransitions && FTransitions->TransitionRunning(); };
    services.FilmstripAreaVisible = [this] { return ThumbPageControl->isVisible(); };
    services.FilmstripSettingOn = [this] { return FScreenMode->IsVisible(TWindowPart::Filmstrip); };
    services.FolderToolBarsVisible = [this] { return FScreenMode->IsVisible(TWindowPart::FolderToolBars); };
    services.HideFilmstrip = [this] { FScreenMode->SetVisible(TWindowPart::Filmstrip, false); };
    services.UpdateCommands = [this] {
        UpdatePageButtons();
        UpdateFolderCommands();
    };
    services.ProxySettings = [this] { return FProxy; };
    // Without web commands set up, a site gets default settings holding only its start address.
    services.SiteSettingsFor = [this](const QString& address) {
        if (FWeb)
            return FWeb->SiteSettingsFor(address);
        TWWWSettings settings;
        settings.StartURL = address;
        return settings;
    };
    services.WebServices.RequestCredentials = [this](TAuthenticationInfo& record) {
        return FCredentials.RequestCredentials(record);
    };
    // Opens the address with the desktop's default handler for it.
    services.WebServices.OpenAddress = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
    services.WebServices.SiteCredentialsChanged = [this](const TWWWSettings& settings) {
        if (FWeb)
            FWeb->Dialog().ShowSite(settings, true);
    };
    FFolderTabs = new TFolderTabs(*ThumbPageControl, FState, FSettings, FPrompter, *FRecent, services, this);
    // The filmstrip gets the requested height and the picture area the rest minus the handle: a
    // total of 600, height 120 and a 2-pixel handle give sizes 478 and 120.
    connect(FFolderTabs, &TFolderTabs::FilmstripHeightChanged, this, [this](int height) {
        const int total = Splitter2->height();
        // The flag marks the resize as made by code, so the splitterMoved handler below does not
        // report it back to the tabs.
        FSettingFilmstripHeight = true;
        Splitter2->setSizes({std::max(0, total - height - Splitter2->handleWidth()), height});
        FSettingFilmstripHeight = false;
        Splitter2->handle(1)->setEnabled(height > 0); // no empty filmstrip to drag open
    });
    // Only a user's drag reports a new filmstrip height, read from the second pane.
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] {
        if (!FSettingFilmstripHeight)
            FFolderTabs->TabControlResized(Splitter2->sizes().value(1));
    });
}

void TMainOWForm::OpenFolderDialog()
{
    // Nothing opens while a slide show runs or when the user cancels the save prompt.
    if (IsSlideShowRunning() || !CheckSaveChanges())
        return;
    QString path;
    // A chooser set from outside replaces the dialog; an empty answer means cancel and opens
    // nothing.
    if (FFolderChooser) {
        const QString folder = FFolderChooser();
        if (!folder.isEmpty())
            path = AppendToPath(folder, QString());
    } else {
        // The dialog is built once, under a busy cursor, and kept for later calls; from then on
        // entries removed from the recent list are removed from it too.
        if (!FOpenFolderForm) {
            TBusyCursor busy;
            TOpenFolderServices services;
            services.RecentFolders = [this] { return FRecent->Items(); };
            services.CheckFolder = [this](const QString& folder) { return FRecent->ValidateRecentFolder(folder); };
            FOpenFolderForm = new TOpenFolderForm(FPrompter, services, this);
            connect(FRecent, &TRecentFolders::EntryRemoved, FOpenFolderForm, &TOpenFolderForm::RemoveRecentFolder);
        }
        if (FOpenFolderForm->exec() == QDialog::Accepted)
            path = FOpenFolderForm->ChosenPath();
    }
    // An empty path, from cancel on either route, opens nothing.
    if (!path.isEmpty())
        FFolderTabs->OpenFolderOrWeb(path);
}

void TMainOWForm::OpenRecentFolder(const QString& entry)
{
    // The entry is checked before the save prompt, so the user is asked to save only for an entry
    // that passes the check.
    if (IsSlideShowRunning() || !FRecent->ValidateRecentFolder(entry) || !CheckSaveChanges())
        return;
    TBusyCursor busy;
    // Web addresses and entries already ending in '/' pass unchanged; others get a '/' appended,
    // so "D:/Photos" becomes "D:/Photos/".
    FFolderTabs->OpenFolderOrWeb(IsUrl(entry) || entry.endsWith(QLatin1Char('/')) ? entry : entry + QLatin1Char('/'));
}

void TMainOWForm::OpenPath(const QString& path, bool refresh, bool askToSave)
{
    FFolderTabs->OpenPath(path, refresh, askToSave);
}

void TMainOWForm::UpdateFolderCommands()
{
    if (!FMenus)
        return; // still being built
    // A paused show counts as stopped here: its timer is off.
    const bool timerOff = !FSlideShow || !FSlideShow->SlideShowTimer.isActive();
    // A paused show is still running, so during a pause the window-part items below stay disabled
    // while the folder commands are enabled.
    const bool running = IsSlideShowRunning();
    // Folder commands need a current folder view and a stopped timer.
    const bool current = FFolderTabs->CurrentView() != nullptr && timerOff;
    for (const char* name : {"CloseFolder", "AdvancedFolderView", "RenameFolder", "DeleteFolder"})
        FMenus->Item(QLatin1String(name))->setEnabled(current);
    // For web folders Rename and Delete are hidden, not just disabled.
    const bool web = FFolderTabs->CurrentView() && FFolderTabs->CurrentView()->Model().IsWebFolder();
    for (const char* name : {"RenameFolder", "DeleteFolder"})
        FMenus->Item(QLatin1String(name))->setVisible(!web);
    FMenus->Item(QStringLiteral("CloseAll"))->setEnabled(!FFolderTabs->FolderViews().isEmpty() && timerOff);
    FMenus->Item(QStringLiteral("OpenFolder"))->setEnabled(timerOff);
    FMenus->Item(QStringLiteral("OpenWeb"))->setEnabled(timerOff);
    SBtnOpenWeb->setEnabled(timerOff);
    FMenus->RecentMenu()->setEnabled(timerOff);
    SBtnOpen->setEnabled(timerOff);
    ThumbPageControl->setEnabled(timerOff);
    // The window-part items of both menus and the popup's two view items are disabled for the
    // whole run, pause included.
    for (bool popup : {false, true})
        for (const char* name : {"MainMenuVisible", "CursorBarVisible", "ThumbsVisible", "NavVisible", "StatusVisible",
                                 "FolderToolBarsVisible", "ListVisible", "ShowAll", "HideAll"})
            FMenus->Item(QLatin1String(name), popup)->setEnabled(!running);
    for (const char* name : {"ViewMainMenu", "ViewCursorBar"})
        FMenus->Item(QLatin1String(name), true)->setEnabled(!running);
    // Cursor tools are off while the show runs or a GIF animates; FCursorTools stays null until
    // WireCursorTools.
    if (FCursorTools)
        FCursorTools->SetToolsEnabled(!running && !FFrames->TimerActive());
    UpdateSlideShowCommands();
}

void TMainOWForm::UpdateSlideShowCommands()
{
    if (!FSlideShowMenus)
        return; // still being built
    // A slide show can start only with a current folder view that holds at least one item; the
    // button's icon shows stop while a show runs.
    const bool canStart = FState.FCurrentFolderView && FState.FCurrentFolderView->GetCount() > 0;
    SBtnSlideShow->setEnabled(canStart);
    SBtnSlideShow->setIcon(ToolIcon(IsSlideShowRunning() ? "media-playback-stop" : "media-playback-start"));
    FSlideShowMenus->Update(canStart);
}

TFolderViewForm* TMainOWForm::CurrentFolderForm() const
{
    return FFolderTabs->CurrentView();
}

void TMainOWForm::WireCommands()
{
    connect(SBtnOpen, &QToolButton::clicked, this, &TMainOWForm::OpenFolderDialog);
    connect(SBtnOpenWeb, &QToolButton::clicked, this, &TMainOWForm::OpenWebDialog);
    connect(SBtnPrevious, &QToolButton::clicked, this, &TMainOWForm::ShowPreviousPicture);
    connect(SBtnNext, &QToolButton::clicked, this, &TMainOWForm::ShowNextPicture);
    // A positive wheel step shows the next picture; zero or negative shows the previous one.
    connect(ImageEnView1, &TImageView::WheelBrowsed, this, [this](int step) { step > 0 ? ShowNextPicture() : ShowPreviousPicture(); });
    connect(SBtnPrevPage, &QToolButton::clicked, FDisplay, &TPictureDisplay::ShowPreviousPage);
    connect(SBtnNextPage, &QToolButton::clicked, FDisplay, &TPictureDisplay::ShowNextPage);

    // The context menu is made here, before TMainMenus fills it and before the cursor tools, saver
    // and output menus add their own items.
    MainPopupMenu = new QMenu(this);
    FMenus = new TMainMenus(*menuBar(), *MainPopupMenu, *FScreenMode, *FZoom, *FAppearance,
                            {.AnimateGif = [this] { return FAnimateGif; },
                             .SetAnimateGif = [this](bool on) { SetAnimateGif(on); },
                             .ShowPreviousPicture = [this] { ShowPreviousPicture(); },
                             .ShowNextPicture = [this] { ShowNextPicture(); },
                             .ReloadPicture = [this] { ReloadPicture(); },
                             .ClearViewer = [this] { ClearViewer(); },
                             .Exit = [this] { close(); },
                             .OpenFolderDialog = [this] { OpenFolderDialog(); },
                             .OpenWebDialog = [this] { OpenWebDialog(); },
                             .CloseFolder = [this] { FFolderTabs->CloseFolder(); },
                             .CloseAll = [this] { FFolderTabs->CloseAll(); },
                             .AdvancedFolderView = [this] { FFolderTabs->FloatCurrent(); },
                             .RenameFolder = [this] { FFolderTabs->RenameCurrentFolder(); },
                             .DeleteFolder = [this] { FFolderTabs->DeleteCurrentFolder(); }},
                            this);
    // The recent list fills "Open Recent"; choosing an entry calls OpenRecentFolder with it.
    FRecent->SetMenu(FMenus->RecentMenu(), [this](const QString& entry) { OpenRecentFolder(entry); });
    UpdateFolderCommands();
    SubMainPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    ImageEnView1->viewport()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu pops up at the global pointer position; the local point of the request is not used.
    const auto popup = [this](const QPoint&) { MainPopupMenu->popup(QCursor::pos()); };
    connect(SubMainPanel, &QWidget::customContextMenuRequested, this, popup);
    connect(ImageEnView1->viewport(), &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& at) {
        if (!FCursorTools || !FCursorTools->SuppressesContextMenu()) // the Zoom tool's right click zooms out
            popup(at);
    });
    // Each bar gets its own one-item context menu that hides it.
    AddHideMenu(BigControlPanel, QStringLiteral("Hide Tool Bar"), [this] { FScreenMode->SetVisible(TWindowPart::ToolBar, false); });
    AddHideMenu(CursorPanel, QStringLiteral("Hide Cursor Tool Bar"),
                [this] { FScreenMode->SetVisible(TWindowPart::CursorBar, false); });

    // Rotation passes -90 for clockwise, as the toolbar buttons do; PageBack, PageForward, GoFirst
    // and GoLast return true only when a folder form exists, the comma expression running the step
    // and then yielding true.
    FKeys = new TViewerKeys(
        *this, {CmbZoomPercent, ZoomPanel},
        {.ShowPreviousPicture = [this] { ShowPreviousPicture(); },
         .ShowNextPicture = [this] { ShowNextPicture(); },
         .ShowPreviousPage = [this] { FDisplay->ShowPreviousPage(); },
         .ShowNextPage = [this] { FDisplay->ShowNextPage(); },
         .ZoomIn = [this] { FZoom->ZoomIn(); },
         .ZoomOut = [this] { FZoom->ZoomOut(); },
         .ZoomBestFit = [this] { FZoom->ZoomBestFit(); },
         .ToggleFullScreen = [this] { FScreenMode->ToggleFullScreen(); },
         .Escape =
             [this] {
                 // Escape stops a running show first; only when no show runs does it leave full
                 // screen.
                 if (IsSlideShowRunning())
                     FSlideShow->StopSlideShow();
                 else if (FScreenMode->FullScreen())
                     FScreenMode->ToggleFullScreen();
             },
         .ToggleSlideShow = [this] { FSlideShow->ToggleSlideShow(); },
         .StopSlideShow = [this] { FSlideShow->StopSlideShow(); },
         .PauseSlideShow = [this] { FSlideShow->PauseSlideShow(); },
         .ToggleAutoFit = [this] { FZoom->ToggleAutoFit(); },
         .ToggleFilmstrip =
             [this] {
                 // The filmstrip key does nothing during a slide show.
                 if (!IsSlideShowRunning())
                     FScreenMode->SetVisible(TWindowPart::Filmstrip, !FScreenMode->IsVisible(TWindowPart::Filmstrip));
             },
         .ReloadPicture = [this] { ReloadPicture(); },
         .OpenFolderDialog = [this] { OpenFolderDialog(); },
         .OpenWebDialog = [this] { OpenWebDialog(); },
         .RotateClockwise = [this] { FEditor->RotatePicture(-90); },
         .RotateCounterClockwise = [this] { FEditor->RotatePicture(90); },
         .UndoEdit = [this] { FEditor->UndoEdit(); },
         .RedoEdit = [this] { FEditor->RedoEdit(); },
         .SavePicture = [this] { FSaver->SavePicture(); },
         .PrintPicture = [this] { FPrinting->PrintPicture(false); },
         .AcquirePicture = [this] { FAcquisition->AcquirePicture(); },
         .FolderListHasFocus = [this] { return CurrentFolderForm() && CurrentFolderForm()->ListHasFocus(); },
         .SelectPreviousFolderTab = [this] { FFolderTabs->SelectPreviousFolderTab(); },
         .SelectNextFolderTab = [this] { FFolderTabs->SelectNextFolderTab(); },
         .PageBack = [this] { return CurrentFolderForm() && (CurrentFolderForm()->PageBack(), true); },
         .PageForward = [this] { return CurrentFolderForm() && (CurrentFolderForm()->PageForward(), true); },
         .GoFirst = [this] { return CurrentFolderForm() && (CurrentFolderForm()->Controller().GoFirst(), true); },
         .GoLast = [this] { return CurrentFolderForm() && (CurrentFolderForm()->Controller().GoLast(), true); },
         .FolderFileKey =
             [this](int key, Qt::KeyboardModifiers modifiers) {
                 // File keys reach the folder's commands only while the show's timer is off and a
                 // folder form exists; otherwise false is returned.
                 return !FSlideShow->SlideShowTimer.isActive() && CurrentFolderForm()
                        && CurrentFolderForm()->FileCommands().HandleKey(key, modifiers);
             }},
        this);
    // Installed after the keys' own filter, so it sees a repeated key before the step it makes.
    auto* repeat = new TKeyRepeatWatch(*this, this);
    // The display is told when a held key starts and stops repeating.
    connect(repeat, &TKeyRepeatWatch::RepeatingChanged, FDisplay, &TPictureDisplay::SetKeyRepeating);
}

void TMainOWForm::WireEditing()
{
    // The editor comes after WireSlideShow, whose signals are connected below, and before
    // WireSaving and WireCursorTools, which take it by reference.
    FEditor = new TEditController(*FDisplay, FState, FSettings, FPrompter,
                                  {.SlideShowTimerOn = [this] { return IsSlideShowRunning(); },
                                   .GifTimerOn = [this] { return FFrames->TimerActive(); },
                                   .Background = [this] { return ImageEnView1->BackgroundColor(); }},
                                  this);
    // Edit items go into five menus: Edit, Image and Effects of the main menu and the context
    // menu's Rotate and Flip.
    FEditMenus = new TEditMenus(*FEditor,
                                {FMenus->EditMenu(), FMenus->ImageMenu(), FMenus->EffectsMenu(),
                                 FMenus->PopupRotateMenu(), FMenus->PopupFlipMenu()},
                                this);
    // The after-change update: a modified picture stops animating; texts and commands follow.
    connect(FEditor, &TEditController::Changed, this, [this] {
        FFrames->UpdateTimer();
        UpdateCaptionAndStatus();
        UpdatePageButtons();
    });
    connect(FDisplay, &TPictureDisplay::PictureChanged, FEditMenus, &TEditMenus::UpdateCommands);
    connect(FFrames, &TFrameAnimator::StateChanged, FEditMenus, &TEditMenus::UpdateCommands);
    connect(SBtnRotateCW, &QToolButton::clicked, FEditor, [this] { FEditor->RotatePicture(-90); });
    connect(SBtnRotateCCW, &QToolButton::clicked, FEditor, [this] { FEditor->RotatePicture(90); });
    // The rotate buttons follow IsEditable and are refreshed on each event that can change it: an
    // edit, a new picture, an animation state change and a slide show state change.
    const auto enableRotateButtons = [this] {
        SBtnRotateCW->setEnabled(FEditor->IsEditable());
        SBtnRotateCCW->setEnabled(FEditor->IsEditable());
    };
    connect(FEditor, &TEditController::Changed, this, enableRotateButtons);
    connect(FDisplay, &TPictureDisplay::PictureChanged, this, enableRotateButtons);
    connect(FFrames, &TFrameAnimator::StateChanged, this, enableRotateButtons);
    connect(FSlideShow, &TSlideShow::StateChanged, this, enableRotateButtons); // editable again when it stops
    connect(FSlideShow, &TSlideShow::StateChanged, FEditMenus, &TEditMenus::UpdateCommands);
    // Set once for the starting state, before any of those signals has fired.
    enableRotateButtons();
}

void TMainOWForm::WireCursorTools()
{
    // The cursor tools take the viewer, zoom, magnifier and editor made earlier, and their cursor
    // bar's visibility from FScreenMode.
    FCursorTools = new TCursorTools(
        *CursorPanel, *ImageEnView1, *FZoom, *FMagnifier, *FEditor, FSettings,
        {.SlideShowTimerOn = [this] { return IsSlideShowRunning(); },
         .CursorBarVisible = [this] { return FScreenMode->IsVisible(TWindowPart::CursorBar); },
         .OpenPreferences = {}, // the Preferences dialog hooks in here
         .PrintSelection = [this] { FPrinting->PrintSelection(); },
         .CopySelection = [this] { FSaver->CopySelectionToClipboard(); }},
        this);
    // SBMagnifier is the magnifier's button on the cursor tool bar, taken from the cursor tools,
    // not one made in BuildToolBar.
    SBMagnifier = FCursorTools->Button(TViewTool::Magnifier);
    FCursorTools->AddSelectionItems(FMenus->SelectionMenu());
    FCursorTools->AddPopupItems(MainPopupMenu);
    connect(FDisplay, &TPictureDisplay::PictureChanged, FCursorTools, &TCursorTools::PictureChanged);
    // Animation starting or stopping changes whether cursor tools are enabled, through
    // UpdateFolderCommands.
    connect(FFrames, &TFrameAnimator::StateChanged, this, &TMainOWForm::UpdateFolderCommands);
    UpdateFolderCommands();
}

void TMainOWForm::WireSaving()
{
    // The saver asks the slide show timer itself, so a paused show counts as off here, unlike
    // IsSlideShowRunning used elsewhere.
    FSaver = new TSaveController(
        *FDisplay, FState, *FFrames, *FEditor, FSettings, FPrompter,
        {.SlideShowTimerOn = [this] { return FSlideShow && FSlideShow->SlideShowTimer.isActive(); },
         .OpenPath = [this](const QString& path, bool refresh, bool askToSave) { OpenPath(path, refresh, askToSave); },
         .RefreshFolderOf =
             [this](const QString& path) {
                 // The folder is the path up to its last '/': "D:/Photos/a.jpg" gives "D:/Photos",
                 // and views whose folder is that with or without a trailing '/' are synced with
                 // the disk.
                 const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
                 for (TFolderViewForm* view : FFolderTabs->FolderViews())
                     if (view->GetFolder() == folder || view->GetFolder() == folder + QLatin1Char('/'))
                         view->SyncWithDisk();
             },
         .ShowFolderViewAgain =
             [this](TFolderViewOps* ops) {
                 // Every view with these ops is shown again: a docked one becomes the current tab,
                 // and each gets ApplyDockState(false).
                 for (TFolderViewForm* view : FFolderTabs->FolderViews()) {
                     if (view->Ops() != ops)
                         continue;
                     if (!view->IsFloating())
                         ThumbPageControl->setCurrentWidget(view);
                     view->ApplyDockState(false);
                 }
                 // The current folder view is set to ops even when no listed view matched.
                 FState.FCurrentFolderView = ops;
             },
         .UpdateWindow =
             [this] {
                 // After a save the animation timer, texts, page buttons and edit commands are
                 // refreshed, as after an edit.
                 FFrames->UpdateTimer();
                 UpdateCaptionAndStatus();
                 UpdatePageButtons();
                 FEditMenus->UpdateCommands();
             },
         .DialogParent = [this]() -> QWidget* { return this; }},
        this);
    // The saver gets the File menu, its "Close" item and the context menu to add its own items to.
    FSaver->AddMenuItems(*FMenus->FileMenu(), FMenus->Item(QStringLiteral("Close")), *MainPopupMenu);
    connect(FEditor, &TEditController::Changed, FSaver, &TSaveController::UpdateCommands);
    connect(FDisplay, &TPictureDisplay::PictureChanged, FSaver, &TSaveController::UpdateCommands);
    connect(FFrames, &TFrameAnimator::StateChanged, FSaver, &TSaveController::UpdateCommands);
    // The clipboard may have changed in another program meanwhile.
    connect(qApp, &QGuiApplication::applicationStateChanged, FSaver, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            FSaver->UpdateCommands();
    });
}

void TMainOWForm::AddHideMenu(QWidget* bar, const QString& caption, std::function<void()> hide)
{
    // The menu is a child of the bar, so Qt deletes it together with the bar.
    auto* menu = new QMenu(bar);
    connect(menu->addAction(caption), &QAction::triggered, this, std::move(hide));
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, menu, [menu] { menu->popup(QCursor::pos()); });
}

void TMainOWForm::SetColorChooser(std::function<std::optional<QColor>(const QColor&)> chooser)
{
    FColorChooser = std::move(chooser);
}

void TMainOWForm::SetAnimateGif(bool on)
{
    // The frame timer follows the new setting, and the GIF check mark is set again in both menus.
    FAnimateGif = on;
    FFrames->UpdateTimer();
    FMenus->UpdateChecks();
}

void TMainOWForm::OpenWebSite(const QString& address, const TWWWSettings& record)
{
    // The log drops any user info from the address and gives only the number of cookies.
    qCInfo(lcViewer).noquote() << "Web site handed over:" << QUrl(address).toDisplayString(QUrl::RemoveUserInfo)
                               << "with" << record.Cookies.size() << "cookies";
    // A site opener set from outside takes the site instead of a web folder.
    if (FWebSiteOpener) {
        FWebSiteOpener(address, record);
        return;
    }
    // The record is copied so PrepareLogIn can change it without touching the caller's.
    TWWWSettings prepared = record;
    if (FWeb)
        FWeb->PrepareLogIn(address, prepared);
    FFolderTabs->OpenWebFolder(address, prepared);
}

bool TMainOWForm::AskCredentials(TAuthenticationInfo& record)
{
    // False while the web commands have not been set up.
    return FWeb && FWeb->AskCredentials(record);
}

void TMainOWForm::SetUpWeb(TSiteFile& sites)
{
    // Set up once; later calls with other sites are ignored.
    if (FWeb)
        return;
    TWebCommands::TWindowServices services;
    services.CheckSaveChanges = [this] { return CheckSaveChanges(); };
    services.SlideShowRunning = [this] { return IsSlideShowRunning(); };
    services.OpenWebFolder = [this](const QString& address, const TWWWSettings& record) {
        FFolderTabs->OpenWebFolder(address, record);
    };
    // Only URL entries of the recent list are offered as web addresses.
    services.RecentAddresses = [this] {
        QStringList addresses;
        for (const QString& entry : FRecent->Items())
            if (IsUrl(entry))
                addresses << entry;
        return addresses;
    };
    FWeb = new TWebCommands(sites, FSettings, FPrompter, FProxy, services, this);
    // From now on the start-up work can open the web dialog for addresses handed over from a
    // browser.
    FStartUp->SetOpenWebDialog([this](TWWWSettings& record, bool& showFromBrowser, bool& maskStartPage) {
        return FWeb->OpenWebFromBrowser(record, showFromBrowser, maskStartPage);
    });
}

void TMainOWForm::OpenWebDialog()
{
    // Does nothing until SetUpWeb has run.
    if (FWeb)
        FWeb->OpenWebDialog();
}

bool TMainOWForm::CheckSaveChanges()
{
    // Before WireSaving there is no saver and nothing to save, so the check passes.
    return !FSaver || FSaver->CheckSaveChanges();
}

void TMainOWForm::ShowNextPicture()
{
    // Browsing needs a current folder view and goes on only when CheckSaveChanges returns true.
    if (FState.FCurrentFolderView && CheckSaveChanges())
        FState.FCurrentFolderView->GoNext();
}

void TMainOWForm::ShowPreviousPicture()
{
    if (FState.FCurrentFolderView && CheckSaveChanges())
        FState.FCurrentFolderView->GoPrevious();
}

void TMainOWForm::UpdatePageButtons()
{
    // The animator says whether a page step back or forward is possible in the current picture.
    SBtnPrevPage->setEnabled(FFrames->CanStepPage(-1));
    SBtnNextPage->setEnabled(FFrames->CanStepPage(1));
    UpdateBrowseCommands();
}

void TMainOWForm::UpdateBrowseCommands()
{
    // Browsing needs a current folder view holding at least one item.
    const bool canBrowse = FState.FCurrentFolderView && FState.FCurrentFolderView->GetCount() > 0;
    SBtnPrevious->setEnabled(canBrowse);
    SBtnNext->setEnabled(canBrowse);
    UpdateSlideShowCommands();
}

void TMainOWForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The zoom panel is placed above its button again after every resize.
    ZoomPanel->PlaceAbove(SBtnZoomWindow);
}

void TMainOWForm::ApplyPartVisibility(TWindowPart part, bool visible)
{
    switch (part) {
    case TWindowPart::Menu:
        menuBar()->setVisible(visible);
        break;
    case TWindowPart::CursorBar:
        CursorPanel->setVisible(visible);
        // The splitter handle next to the cursor bar shrinks to 0 while the bar is hidden and
        // returns to BuildLayout's 2 when shown.
        Splitter1->setHandleWidth(visible ? 2 : 0);
        break;
    case TWindowPart::Filmstrip:
        ThumbPageControl->setVisible(visible);
        // Showing the filmstrip selects the tab of the current folder, unless that folder floats
        // in its own window.
        if (visible && CurrentFolderForm() && !CurrentFolderForm()->IsFloating())
            ThumbPageControl->setCurrentWidget(CurrentFolderForm());
        break;
    case TWindowPart::ToolBar:
        BigControlPanel->setVisible(visible);
        break;
    case TWindowPart::StatusBar:
        statusBar()->setVisible(visible);
        break;
    case TWindowPart::FolderToolBars:
        for (TFolderViewForm* view : FFolderTabs->FolderViews())
            view->SetToolBarVisible(visible);
        break;
    // Only floating folder windows are shown or hidden; docked views stay in the filmstrip.
    case TWindowPart::FloatingWindows:
        for (TFolderViewForm* view : FFolderTabs->FolderViews())
            if (view->IsFloating())
                view->setVisible(visible);
        break;
    }
}

void TMainOWForm::ApplyFullScreen(bool fullScreen)
{
    if (fullScreen) {
        if (!(windowState() & Qt::WindowFullScreen)) // entered again: keep the state from before
            FSavedWindowState = windowState() & (Qt::WindowMaximized | Qt::WindowNoState);
        setWindowState(Qt::WindowFullScreen);
    } else if (windowState() & Qt::WindowFullScreen) {
        setWindowState(FSavedWindowState);
    }
    // The window takes the focus back either way, so its keys reach it.
    setFocus();
}

bool TMainOWForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && FFolderTabs) {
        // The wheel steps the filmstrip of the current view while its thumbnails have the focus;
        // over the picture it is the picture's.
        const auto* widget = qobject_cast<QWidget*>(watched);
        TFolderViewForm* view = CurrentFolderForm();
        if (widget && widget->window() == this && view && view->ThumbView->hasFocus() && !ImageEnView1->isAncestorOf(widget)) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            QScrollBar* bar = view->ThumbScrollBar;
            // A negative delta, the wheel turned toward the user, moves the bar one single step
            // down and a positive one moves it up; a zero delta moves nothing but the event is
            // still consumed.
            if (delta != 0)
                bar->setValue(bar->value() + (delta < 0 ? bar->singleStep() : -bar->singleStep()));
            return true;
        }
    }
    // In full screen, tool tips of this window's widgets are dropped; other windows keep theirs.
    if (event->type() == QEvent::ToolTip && FScreenMode && FScreenMode->FullScreen()) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainOWForm::closeEvent(QCloseEvent* event)
{
    if (FState.FClosing) { // the sequence ran already; a second close only ends the window
        QMainWindow::closeEvent(event);
        return;
    }
    FSlideShow->StopSlideShow(); // the window's own place and pointer come back first
    // An unattended close asks nothing: the unsaved edit is kept in FRecovery, which
    // OfferKeptEdits offers after the next start.
    if (FUnattendedClose) {
        if (FSaver)
            FSaver->KeepUnsavedEdit(FRecovery);
    } else if (!CheckSaveChanges()) {
        event->ignore(); // the user stays with the edited picture
        return;
    }
    // With FNewImageCount 2 the kept scan is named new_image3.jpg.
    if (FAcquisition && !FAcquisition->PendingScan().isNull()) // a scan not shown yet is kept likewise
        FRecovery.Keep(TPicture{FAcquisition->PendingScan(), {}}, {},
                       QStringLiteral("new_image%1.jpg").arg(FState.FNewImageCount + 1));
    // Set before the views close, so a second close takes the short path at the top and code that
    // checks FClosing sees the window as closing.
    FState.FClosing = true;
    FFolderTabs->SetShuttingDown();
    const QList<TFolderViewForm*> views = FFolderTabs->FolderViews();
    QStringList openFolders;
    // The open folders are listed in tab order before any closes, for the next start.
    for (TFolderViewForm* view : views)
        openFolders << view->GetTitlePath();
    // Views close last first and without prompts; the save question was already asked above.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        (*it)->CloseWithoutPrompt();
    WriteSettingsAtClose(openFolders);
    // Only an attended close shows a settings write failure, since nobody may be there to answer.
    if (!FUnattendedClose)
        ReportSettingsWriteFailure();
    QMainWindow::closeEvent(event);
}

void TMainOWForm::CloseUnattended()
{
    FUnattendedClose = true;
    // close() returns false when closeEvent ignored the event; the flag is cleared then, or when
    // the window still shows, so a later close by the user asks again.
    if (!close() || isVisible())
        FUnattendedClose = false;
}

void TMainOWForm::WriteSettingsAtClose(const QStringList& openFolders)
{
    // Every value lands in one rewrite of the file; one at a time they cost a locked rewrite each.
    THiveFile& hive = FSettings.Hives().Hive(TRegRoot::CurrentUser);
    QString error;
    // If the batch cannot begin, the writes below still happen one at a time and EndBatch is not
    // called.
    const bool batched = hive.BeginBatch(&error);
    TWindowPlacement(FSettings.Hives(), QStringLiteral("MainForm")).Store(*this);
    FStartUp->WriteLastOpenFolders(openFolders);
    FRecent->Write();
    FScreenMode->WriteSettings();
    FAppearance->WriteSettings();
    FMagnifier->WriteSettings();
    FSlideShow->WriteSettings();
    FTransitions->WriteSettings();
    FEditor->WriteSettings();
    FCursorTools->WriteSettings();
    FSettings.WriteBool("AnimateGif", FAnimateGif);
    FSettings.WriteInt("FilmstripHeight", FFolderTabs->FilmstripHeight());
    if (FWeb)
        FWeb->WriteSettings();
    // An EndBatch failure is noted for ReportSettingsWriteFailure to show.
    if (batched && !hive.EndBatch(&error))
        FSettings.Hives().NoteWriteFailure(error);
}

void TMainOWForm::OfferKeptEdits()
{
    // Kept edits are offered one by one: Yes shows one and stops, No moves it to the trash and
    // goes on to the next, and any other answer stops.
    for (const TKeptEdit& kept : FRecovery.Kept()) {
        const QString name = QFileInfo(kept.OriginalPath).fileName();
        const TModalResult answer = ShowMessageBox(
            FPrompter,
            QStringLiteral("Orvella was closed while \"%1\" had changes that were not saved, and kept the edited "
                           "picture. Open it now?\n\n\"No\" moves the kept picture to the trash.")
                .arg(name),
            TMsgDlgType::Confirmation, TMsgDlgBtn::Yes | TMsgDlgBtn::No);
        if (answer == TModalResult::Yes) {
            // The kept record is forgotten only when the saver has shown the picture.
            if (FSaver && FSaver->ShowKeptEdit(kept))
                TEditRecovery::Forget(kept);
            return; // one picture at a time; the others wait for the next start
        }
        if (answer != TModalResult::No)
            return;
        // A failed move to the trash is reported, and the loop goes on with the next kept edit.
        if (QString error; !TEditRecovery::Discard(kept, &error))
            ShowMessageBox(FPrompter, QStringLiteral("The kept picture %1 could not be moved to the trash: %2")
                                          .arg(kept.PicturePath, error),
                           TMsgDlgType::Error, TMsgDlgBtn::OK);
    }
}

void TMainOWForm::ReportSettingsWriteFailure()
{
    // TakeWriteFailure hands over the noted reason; an empty one means none was noted.
    const QString reason = FSettings.Hives().TakeWriteFailure();
    if (reason.isEmpty())
        return;
    ShowMessageBox(FPrompter,
                   QStringLiteral("The settings could not be saved in \"%1\": %2")
                       .arg(FSettings.Hives().Folder(), reason),
                   TMsgDlgType::Error, TMsgDlgBtn::OK);
}

TMainOWForm::~TMainOWForm()
{
    // Set here too, so code that checks FClosing during destruction sees the window as closing
    // even when closeEvent never ran.
    FState.FClosing = true;
}

void TMainOWForm::BuildLayout()
{
    // The starting size is scaled to the screen; the stored placement restored in the constructor
    // then replaces it.
    resize(ScaleToScreen(this, 1024), ScaleToScreen(this, 720));
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    SubMainPanel = new QWidget(central); // placed in Splitter2 below
    SubMainPanel->setObjectName(QStringLiteral("SubMainPanel"));
    auto* row = new QHBoxLayout(SubMainPanel);
    row->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, SubMainPanel);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // A 2-pixel handle, the width ApplyPartVisibility gives back when the cursor bar is shown
    // again.
    Splitter1->setHandleWidth(2);
    // Neither the cursor bar nor the viewer can be dragged down to nothing.
    Splitter1->setChildrenCollapsible(false);
    CursorPanel = new TCursorPanel(Splitter1);
    CursorPanel->setObjectName(QStringLiteral("CursorPanel"));
    ImageEnView1 = new TImageView(Splitter1);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    Splitter1->addWidget(CursorPanel);
    Splitter1->addWidget(ImageEnView1);
    // Only the viewer takes extra width; the cursor bar starts at 25 scaled pixels.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({ScaleToScreen(this, 25), width()});
    row->addWidget(Splitter1);

    LblToOpen = new QLabel(QStringLiteral("Press [Ctrl+O] or Click the Open Folder Button to Open an Image Folder"),
                           ImageEnView1->viewport());
    LblToOpen->setObjectName(QStringLiteral("LblToOpen"));
    OpenBtnImage = new QLabel(ImageEnView1->viewport());
    OpenBtnImage->setObjectName(QStringLiteral("OpenBtnImage"));
    OpenBtnImage->setPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(ScaleToScreen(this, 48)));
    // Clicks on the hint reach the viewer, which opens the folder dialog while it is empty.
    LblToOpen->setAttribute(Qt::WA_TransparentForMouseEvents);
    OpenBtnImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The stretches above and below keep the hint centred in the viewer's viewport.
    auto* hint = new QVBoxLayout(ImageEnView1->viewport());
    hint->addStretch();
    hint->addWidget(LblToOpen, 0, Qt::AlignHCenter);
    hint->addWidget(OpenBtnImage, 0, Qt::AlignHCenter);
    hint->addStretch();

    Splitter2 = new QSplitter(Qt::Vertical, central);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(2);
    // The filmstrip pane may be dragged down to zero height.
    Splitter2->setChildrenCollapsible(true);
    ThumbPageControl = new QTabWidget(Splitter2);
    ThumbPageControl->setObjectName(QStringLiteral("ThumbPageControl"));
    ThumbPageControl->setDocumentMode(true);
    ThumbPageControl->setMinimumHeight(0);

    BigControlPanel = new QWidget(central);
    BigControlPanel->setObjectName(QStringLiteral("BigControlPanel"));
    // The tool bar has a fixed height; SmallControlPanel sits centred in it between two stretches.
    BigControlPanel->setFixedHeight(30);
    BigControlPanel->setStyleSheet(QStringLiteral(
        "#BigControlPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c0c0c0, stop:1 white); }"));
    auto* centring = new QHBoxLayout(BigControlPanel);
    centring->setContentsMargins(0, 1, 0, 1);
    SmallControlPanel = new QWidget(BigControlPanel);
    SmallControlPanel->setObjectName(QStringLiteral("SmallControlPanel"));
    SmallControlPanel->setFixedHeight(28);
    BuildToolBar();
    centring->addStretch();
    centring->addWidget(SmallControlPanel);
    centring->addStretch();

    Splitter2->addWidget(SubMainPanel);
    Splitter2->addWidget(ThumbPageControl);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    Splitter2->setSizes({1, 0}); // no filmstrip until a folder is open
    // The handle stays disabled until FilmstripHeightChanged reports a height above 0.
    Splitter2->handle(1)->setEnabled(false);
    column->addWidget(Splitter2, 1);
    column->addWidget(BigControlPanel);
    setCentralWidget(central);

    // StatusPanel0 shows pointer coordinates at a fixed width, StatusPanel1 the picture status in
    // the rest, and the progress bar sits at the right as a permanent widget.
    StatusPanel0 = new QLabel(this);
    StatusPanel0->setFixedWidth(330);
    StatusPanel1 = new QLabel(this);
    MainProgressBar = new QProgressBar(this);
    MainProgressBar->setObjectName(QStringLiteral("MainProgressBar"));
    MainProgressBar->setFixedWidth(130);
    MainProgressBar->setTextVisible(false);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setFixedHeight(19);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);
    statusBar()->addPermanentWidget(MainProgressBar);

    // The zoom panel is a child of the central widget and is positioned by PlaceAbove.
    ZoomPanel = new TZoomPanel(central);

    OWDDEHelper = new QLineEdit(this);
    OWDDEHelper->setObjectName(QStringLiteral("OWDDEHelper"));
    OWDDEHelper->hide();
}

QToolButton* TMainOWForm::MakeToolButton(QWidget* bar, const char* name, const char* icon, const char* hint)
{
    auto* tool = new QToolButton(bar);
    tool->setObjectName(QLatin1String(name));
    tool->setAutoRaise(true);
    tool->setIcon(ToolIcon(icon));
    // Hint texts: tool tip before the bar, status text after it.
    const QStringList parts = QString::fromUtf8(hint).split(QLatin1Char('|'));
    // A hint without '|' gives a tool tip only; value(1) then yields an empty status tip.
    tool->setToolTip(parts.value(0));
    tool->setStatusTip(parts.value(1));
    return tool;
}

void TMainOWForm::BuildToolBar()
{
    auto* tools = new QHBoxLayout(SmallControlPanel);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(1);
    const auto button = [this, tools](const char* name, const char* icon, const char* hint) {
        QToolButton* tool = MakeToolButton(SmallControlPanel, name, icon, hint);
        tools->addWidget(tool);
        return tool;
    };
    SBtnOpen = button("SBtnOpen", "document-open", "Open Image Folder [Ctrl+O]|Open a Folder of Images to Browse [Ctrl+O]");
    SBtnOpenWeb = button("SBtnOpenWeb", "applications-internet",
                         "Open Web Images [Ctrl+W]|Open Images from the Internet [Ctrl+W]");
    SBtnPrevious = button("SBtnPrevious", "go-previous", "Previous Image [<-]|View Previous Image [<-]");
    SBtnNext = button("SBtnNext", "go-next", "Next Image [->]|View Next Image [->]");
    SBtnHide = button("SBtnHide", "view-fullscreen", "Full Screen Mode [F11]|Hide Everything but the Currrent Image [F11]");
    SBtnAutoFit = button("SBtnAutoFit", "zoom-fit-best", "Auto-fit [F12]|Automatically Fit Image to Viewing Window [F12]");
    SBtnAutoFit->setCheckable(true);
    SBtnSlideShow = button("SBtnSlideShow", "media-playback-start",
                           "Start/Stop Slide Show [S]|Slide Show: Press [S] to Start and Stop, [P] to Pause.");
    SBtnRotateCCW = button("SBtnRotateCCW", "object-rotate-left",
                           "Rotate 90° Counter Clockwise [Ctrl+L]|Rotate Image 90° Counter Clockwise [Ctrl+L]");
    SBtnRotateCW = button("SBtnRotateCW", "object-rotate-right",
                          "Rotate 90° Clockwise [Ctrl+R]|Rotate Image 90° Clockwise [Ctrl+R]");
    SBtnZoomWindow = button("SBtnZoomWindow", "zoom-in", "Zoom Panel|Open the Zoom Panel");
    SBtnPrevPage = button("SBtnPrevPage", "go-up",
                          "Page Up [Ctrl+Page Up]|Go to Previous Page of Multi-Page Image [Ctrl+Page Up]");
    SBtnNextPage = button("SBtnNextPage", "go-down",
                          "Page Down [Ctrl+Page Down]|Go to Next Page of Multi-Page Image [Ctrl+Page Down]");
    // Previous and Next repeat while held, but each press sets autoRepeat from FModified, so over
    // a modified picture a held button steps only once.
    for (QToolButton* repeating : {SBtnPrevious, SBtnNext}) {
        repeating->setAutoRepeat(true);
        connect(repeating, &QToolButton::pressed, this, [this, repeating] { repeating->setAutoRepeat(!FState.FModified); });
    }
    CmbZoomPercent = new TZoomBox(SmallControlPanel);
    tools->addWidget(CmbZoomPercent);
}

void TMainOWForm::ShowPicture(TFolderViewOps* folderView, const QString& name)
{
    FDisplay->ShowPicture(folderView, name);
}

void TMainOWForm::ReloadPicture()
{
    FDisplay->ReloadPicture();
}

void TMainOWForm::ClearViewer()
{
    // Clearing stops a running show first.
    if (IsSlideShowRunning())
        FSlideShow->StopSlideShow();
    FDisplay->ClearViewer();
}

bool TMainOWForm::IsCurrentFolderWeb() const
{
    return FState.FCurrentFolderView && FState.FCurrentFolderView->IsWebFolder();
}

void TMainOWForm::UpdateCaptionAndStatus()
{
    const TPictureStatusInput input = FDisplay->StatusInput();
    // The display's damage note is appended to the status text.
    StatusPanel1->setText(StatusText(FState, input) + FDisplay->DamageNote());
    setWindowTitle(CaptionText(FState, input));
    // A picture shown before its folder was listed leaves the count to the listing, which reports here.
    UpdateBrowseCommands();
}

void TMainOWForm::ViewerMouseMoved(const QPoint& viewPoint)
{
    // floor maps -0.5 to -1, not 0, so a point just left of or above the picture is not reported
    // as pixel 0.
    const QPointF bitmap = ImageEnView1->ViewToBitmap(viewPoint);
    StatusPanel0->setText(PointerText(IsPictureLoaded(), ImageEnView1->ImageSize(), int(std::floor(bitmap.x())),
                                      int(std::floor(bitmap.y()))));
}

} // namespace orv
