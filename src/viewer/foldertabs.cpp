/*
 * Keeps the window's folder views, docked as tabs of one tab control or floating as their own
 * windows, and which of them is current in the shared picture state. FFolderViews holds every view
 * in opening order, floating ones included, and is what the file operations, closing and docking
 * walk. Tab changes and clicks route through TabActivated, which the flags FRemovingTab,
 * FSwitchingTabHiding and FShuttingDown silence while this class itself moves tabs. Thumbnail
 * display of views is locked during tab changes when the folder tab may hide, and a 1 ms
 * single-shot timer unlocks them and then updates the tab bar's visibility. Most remaining methods
 * pass requests through to the window's service callbacks.
 */
#include "viewer/foldertabs.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/picturenames.h"
#include "core/settingsstore.h"
#include "folders/fileoperations.h"
#include "folders/folderfilecommands.h"
#include "folders/folderviewform.h"
#include "core/prompter.h"
#include "viewer/notificationdlg.h"
#include "viewer/picturestate.h"
#include "viewer/recentfolders.h"
#include "widgets/busycursor.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

namespace orv {

namespace {

QString WithTrailingSlash(const QString& path)
{
    // Lets "/photos" and "/photos/" compare equal as folder names.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

TFolderTabs::TFolderTabs(QTabWidget& tabs, TPictureState& state, TSettingsStore& settings, TPrompter& prompter,
                         TRecentFolders& recent, TWindowServices services, QWidget* window)
    : QObject(window), FTabs(tabs), FState(state), FSettings(settings), FPrompter(prompter), FRecent(recent),
      FServices(std::move(services)), FWindow(window), FFilmstripHeight(settings.ReadInt("FilmstripHeight")),
      FHideFolderTab(settings.ReadBool("HideFolderTab")), FShowThumbNames(settings.ReadBool("ShowThumbNames"))
{
    connect(&FTabs, &QTabWidget::currentChanged, this, &TFolderTabs::TabActivated);
    // A click on the already current tab emits no currentChanged, so the click is handled too.
    connect(FTabs.tabBar(), &QTabBar::tabBarClicked, this, &TFolderTabs::TabActivated);
    TabHackTimer.setSingleShot(true);
    TabHackTimer.setInterval(1);
    connect(&TabHackTimer, &QTimer::timeout, this, &TFolderTabs::TabHackTimerTimer);
    // The lambda returns the view list as it is at each call, not as it was when the operations
    // were created.
    FFileOperations = new TFileOperations(*this, FPrompter, [this] { return FFolderViews; }, true, FWindow, this);
    BuildTabPopupMenu();
    // Pictures dragged over a tab go to that tab's folder.
    FTabs.tabBar()->setAcceptDrops(true);
    FTabs.tabBar()->installEventFilter(this);
}

bool TFolderTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FTabs.tabBar())
        return QObject::eventFilter(watched, event);
    // Dragging over a tab makes it current first, so the acceptance check and drop below go to
    // that tab's view.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const int tab = FTabs.tabBar()->tabAt(drag->position().toPoint());
        if (tab >= 0 && tab != FTabs.currentIndex())
            FTabs.setCurrentIndex(tab);
        TFolderViewForm* view = CurrentView();
        // Accepted only when the current view is the docked one shown in the tab control; a
        // floating current view ignores drags over the tab bar.
        if (view && FTabs.currentWidget() == view && view->FileCommands().AcceptsDrag(drag->mimeData(), drag->source())) {
            // A drag from a folder view, or with Shift held, moves; anything else copies.
            drag->setDropAction(TFolderFileCommands::ViewOfDragSource(drag->source())
                                        || drag->modifiers().testFlag(Qt::ShiftModifier)
                                    ? Qt::MoveAction
                                    : Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        TFolderViewForm* view = CurrentView();
        if (view && FTabs.currentWidget() == view
            && view->FileCommands().Drop(drop->mimeData(), drop->source(), drop->modifiers())) {
            // After the view handles the drop, the source is told it was a copy.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        // Handled events are consumed so the tab bar does no drag handling of its own.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TFolderTabs::BuildTabPopupMenu()
{
    TabPopupMenu = new QMenu(FWindow);
    TabPopupMenu->setObjectName(QStringLiteral("TabPopupMenu"));
    connect(TabPopupMenu->addAction(QStringLiteral("Advanced Folder View...")), &QAction::triggered, this,
            &TFolderTabs::FloatCurrent);
    connect(TabPopupMenu->addAction(QStringLiteral("Hide Thumbnail Filmstrip")), &QAction::triggered, this, [this] {
        if (FServices.HideFilmstrip)
            FServices.HideFilmstrip();
    });
    QAction* renameFolder = TabPopupMenu->addAction(QStringLiteral("Rename Folder..."));
    renameFolder->setObjectName(QStringLiteral("TabRenameFolder"));
    connect(renameFolder, &QAction::triggered, this, &TFolderTabs::RenameCurrentFolder);
    QAction* deleteFolder = TabPopupMenu->addAction(QStringLiteral("Delete Folder"));
    deleteFolder->setObjectName(QStringLiteral("TabDeleteFolder"));
    connect(deleteFolder, &QAction::triggered, this, &TFolderTabs::DeleteCurrentFolder);
    TabPopupMenu->addSeparator();
    connect(TabPopupMenu->addAction(QStringLiteral("Close Folder")), &QAction::triggered, this,
            &TFolderTabs::CloseFolder);
    QTabBar* bar = FTabs.tabBar();
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this, [this, bar, renameFolder, deleteFolder](const QPoint& position) {
        const int tab = bar->tabAt(position);
        // A right click beside the tabs shows no menu.
        if (tab < 0)
            return;
        // The tab under the pointer becomes the active one first, as a click would make it.
        if (tab != FTabs.currentIndex())
            FTabs.setCurrentIndex(tab);
        else
            TabActivated(tab);
        // A web folder's download folder is the program's own, never the user's to rename or delete.
        const bool web = CurrentView() && CurrentView()->Model().IsWebFolder();
        renameFolder->setVisible(!web);
        deleteFolder->setVisible(!web);
        TabPopupMenu->popup(bar->mapToGlobal(position));
    });
}

void TFolderTabs::RenameCurrentFolder()
{
    if (TFolderViewForm* view = CurrentView())
        FFileOperations->RenameFolder(*view);
}

void TFolderTabs::DeleteCurrentFolder()
{
    if (TFolderViewForm* view = CurrentView())
        FFileOperations->DeleteFolder(*view);
    if (FWindow)
        FWindow->setFocus();
}

TFolderTabs::~TFolderTabs()
{
    // Set first so that view closings during destruction neither touch the tab control nor pick a
    // new current view.
    FShuttingDown = true;
    // Docked views go with the tab control; floating ones are windows of their own, which would
    // outlive the window (and the services they call) and go on following their folders.
    for (TFolderViewForm* view : std::as_const(FFolderViews))
        if (view->IsFloating())
            delete view;
}

TFolderViewForm* TFolderTabs::ViewOf(TFolderViewOps* ops) const
{
    // Linear search by the view's operations pointer; null when the pointer belongs to no known
    // view.
    for (TFolderViewForm* view : FFolderViews)
        if (view->Ops() == ops)
            return view;
    return nullptr;
}

TFolderViewForm* TFolderTabs::CurrentView() const
{
    return ViewOf(FState.FCurrentFolderView);
}

void TFolderTabs::OpenPath(const QString& path, bool refresh, bool askToSave)
{
    if (FServices.SlideShowRunning && FServices.SlideShowRunning() && FServices.StopSlideShow)
        FServices.StopSlideShow();
    // Asked only for its side effects; opening goes on whichever answer is given.
    if (askToSave)
        CheckSaveChanges(); // its answer does not stop the opening
    // A path that does not exist opens nothing and reports nothing.
    if (!NativeFileExists(path))
        return;
    // "/photos/" names its own tab; "/photos/a.jpg" and "/photos" are names in their parent's.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // "/photos/a.jpg" gives folder "/photos" and name "a.jpg"; "/photos/" gives "/photos" and an
    // empty name; "/a.jpg" (slash at 0) gives "/".
    const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    const QString name = path.mid(slash + 1);
    for (TFolderViewForm* view : FFolderViews) {
        if (WithTrailingSlash(view->GetFolder()) != WithTrailingSlash(folder))
            continue;
        if (refresh)
            view->SyncWithDisk();
        if (!name.isEmpty())
            view->SelectAndShow(name);
        if (view->IsFloating()) {
            view->activateWindow();
            view->setFocus();
        } else {
            FTabs.setCurrentWidget(view);
            FWindow->setFocus();
        }
        // A view still loading its listing can show the named picture before the listing is done.
        if (view->Controller().IsLoading() && CanShowBeforeListing(name))
            FServices.ShowPictureBeforeListing(view->Ops(), name);
        return;
    }
    OpenFolderOrWeb(path);
}

bool TFolderTabs::CanShowBeforeListing(const QString& name) const
{
    // Needs the service, a name and an image type; a folder path has no name and so never
    // qualifies.
    return FServices.ShowPictureBeforeListing && !name.isEmpty() && IsImageFile(name);
}

TFolderViewForm* TFolderTabs::OpenFolderOrWeb(const QString& path)
{
    if (IsUrl(path)) {
        TWWWSettings settings;
        settings.StartURL = path;
        // The site's settings, when the service exists, replace the defaults entirely, including
        // StartURL.
        if (FServices.SiteSettingsFor)
            settings = FServices.SiteSettingsFor(path);
        return OpenWebFolder(path, settings);
    }
    TNativeFileInfo target;
    // A path whose file information cannot be read opens no view.
    if (!NativeFileInfo(path, target))
        return nullptr;
    TBusyCursor busy;
    TFolderViewForm* view = CreateView();
    const QString name = target.IsFile ? path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) : QString();
    // The named picture is shown first and the folder listed after: a large folder's listing
    // would only hold up the picture's decoding.
    const bool showFirst = CanShowBeforeListing(name);
    if (showFirst)
        view->Model().SetFolder(FolderOf(path)); // for the tab's caption and the picture's path
    else // a folder given without its trailing slash still lists that folder
        view->OpenFolder(target.IsFile ? path : WithTrailingSlash(path));
    AddViewTab(view);
    if (showFirst) {
        FServices.ShowPictureBeforeListing(view->Ops(), name);
        // Listed only after the picture has been asked for.
        view->OpenFolder(path);
    }
    ViewOpened(view);
    return view;
}

TFolderViewForm* TFolderTabs::OpenWebFolder(const QString& address, const TWWWSettings& settings)
{
    TBusyCursor busy;
    TFolderViewForm* view = CreateView();
    auto* web = new TWebFolderView(*view, FServices.WebServices);
    QString error;
    // Any proxy service is asked each time a web folder opens; without one, default proxy settings
    // are used.
    if (!web->Open(address, settings, FServices.ProxySettings ? FServices.ProxySettings() : TProxySettings(), &error)) {
        // Undoes CreateView: the view leaves the list and, if it was current, the last remaining
        // view becomes current; the destroyed handler's removeOne then finds nothing.
        FFolderViews.removeOne(view);
        if (FState.FCurrentFolderView == view->Ops())
            FState.FCurrentFolderView = nullptr;
        if (CurrentView() == nullptr && !FFolderViews.isEmpty())
            SetCurrentFolderView(FFolderViews.last()->Ops());
        delete view;
        ShowMessageBox(FPrompter, error, TMsgDlgType::Error, TMsgDlgBtn::OK);
        return nullptr;
    }
    AddViewTab(view);
    ViewOpened(view);
    return view;
}

TWebFolderView* TFolderTabs::WebSideOf(const TFolderViewForm* view)
{
    // Only a direct child counts, so a web view nested deeper is not found.
    return view ? view->findChild<TWebFolderView*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TFolderViewForm* TFolderTabs::CreateView()
{
    auto* view = new TFolderViewForm(*this, FPrompter, FWindow);
    // Closing the window of a view deletes it, and the destroyed handler below drops it from the
    // list.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->LockThumbnailDisplay();
    FFolderViews << view;
    // A docked view goes with the tab control, which the window deletes before this object.
    connect(view, &QObject::destroyed, this, [this, view] { FFolderViews.removeOne(view); });
    // The new view is current before it has a tab, so code run while it opens treats it as
    // current.
    SetCurrentFolderView(view->Ops());
    return view;
}

void TFolderTabs::AddViewTab(TFolderViewForm* view)
{
    FTabs.addTab(view, view->GetDisplayName());
    connect(view, &TFolderViewForm::FloatRequested, this, &TFolderTabs::Float);
    connect(view, &TFolderViewForm::DockRequested, this, &TFolderTabs::Dock);
    connect(view, &TFolderViewForm::HideFilmstripRequested, this, [this] {
        if (FServices.HideFilmstrip)
            FServices.HideFilmstrip();
    });
    connect(view, &TFolderViewForm::FloatingActivated, this, [this](TFolderViewForm* floating) {
        if (CurrentView() != floating)
            floating->ApplyDockState(true);
    });
    // While the timer is pending, the timer's handler unlocks every view, so unlocking here would
    // come too early.
    if (!TabHackTimer.isActive())
        view->UnlockThumbnailDisplay();
    // Toolbars are shown when no service says otherwise.
    view->SetToolBarVisible(!FServices.FolderToolBarsVisible || FServices.FolderToolBarsVisible());
    view->ApplyDockState(true);
    UpdateFilmstripHeight(nullptr);
    // Making the new tab current runs TabActivated for it.
    FTabs.setCurrentIndex(FTabs.count() - 1);
}

void TFolderTabs::ViewOpened(TFolderViewForm* view)
{
    if (FRecent.IsOn()) {
        FRecent.Add(view->GetTitlePath());
        FRecent.RebuildRecentMenu();
    }
    if (FServices.UpdateCommands)
        FServices.UpdateCommands();
}

void TFolderTabs::FolderViewClosed(TFolderViewOps* ops)
{
    // Views unknown to this object are ignored, so a second notice for the same view does nothing.
    TFolderViewForm* closing = ViewOf(ops);
    if (!closing)
        return;
    if (FServices.FolderViewClosing)
        FServices.FolderViewClosing(ops);
    if (FState.FCurrentFolderView == ops)
        FState.FCurrentFolderView = nullptr;
    const int index = int(FFolderViews.indexOf(closing));
    // The index is kept to choose the view that moved into the freed place.
    FFolderViews.removeAt(index);
    if (FShuttingDown)
        return;
    RemoveTab(closing);
    // The view now at the closed one's index (the one after it) becomes current, else the last:
    // closing B of [A,B,C] picks C, closing C picks B.
    if (!FState.FCurrentFolderView && !FFolderViews.isEmpty())
        FState.FCurrentFolderView = FFolderViews.value(index, FFolderViews.last())->Ops();
    if (TFolderViewForm* current = CurrentView()) {
        // The strip shows the current view's tab, whichever tab slid into the freed place; without
        // a tab change (the closing view floated, or the next tab was already active) the new
        // current view must show its picture itself.
        if (FTabs.indexOf(current) >= 0)
            FTabs.setCurrentWidget(current);
        current->ApplyDockState(true);
    } else {
        // With no view left, the picture is offered for saving and the viewer cleared; the answer
        // is not checked.
        CheckSaveChanges();
        ClearViewer();
    }
    // The closing view is passed so it is not counted as a remaining tab.
    UpdateFilmstripHeight(closing);
    if (FServices.UpdateCommands)
        FServices.UpdateCommands();
}

void TFolderTabs::TabActivated(int index)
{
    auto* view = qobject_cast<TFolderViewForm*>(FTabs.widget(index));
    // Ignores non-view tabs and tab changes this class makes itself while shutting down, toggling
    // the tab bar or removing a tab.
    if (!view || FShuttingDown || FSwitchingTabHiding || FRemovingTab)
        return;
    SetCurrentFolderView(view->Ops());
    view->ApplyDockState(true);
    FWindow->setFocus();
    if (FServices.UpdateCommands)
        FServices.UpdateCommands();
}

void TFolderTabs::RemoveTab(TFolderViewForm* view)
{
    // The tab that slides into the freed place is no choice of the user's: the caller decides
    // which view is current.
    const int tab = FTabs.indexOf(view);
    if (tab < 0)
        return;
    FRemovingTab = true;
    FTabs.removeTab(tab);
    FRemovingTab = false;
}

QRect TFolderTabs::Desktop() const
{
    // Falls back to the primary screen when there is no window or it is on no screen.
    return FWindow && FWindow->screen() ? FWindow->screen()->availableGeometry()
                                        : QGuiApplication::primaryScreen()->availableGeometry();
}

void TFolderTabs::UpdateFilmstripHeight(TFolderViewForm* leaving)
{
    const int tabs = FTabs.count();
    // No tabs, or a single tab that is empty or the one leaving, counts as none, and the filmstrip
    // height is reported as 0.
    const bool noneRemains = tabs == 0 || (tabs == 1 && (FTabs.widget(0) == nullptr || FTabs.widget(0) == leaving));
    emit FilmstripHeightChanged(noneRemains ? 0 : FFilmstripHeight);
    if (FHideFolderTab) {
        for (TFolderViewForm* view : FFolderViews)
            if (view != leaving && !view->ThumbnailDisplayLocked())
                view->LockThumbnailDisplay();
        // Views locked here stay locked until the timer fires, which also decides whether the tab
        // bar hides.
        TabHackTimer.start();
    }
}

void TFolderTabs::TabHackTimerTimer()
{
    for (TFolderViewForm* view : FFolderViews)
        while (view->ThumbnailDisplayLocked())
            view->UnlockThumbnailDisplay();
    UpdateTabHiding(1);
}

void TFolderTabs::UpdateTabHiding(int count)
{
    // The tab bar hides only when hiding is set and exactly count tabs remain; nothing happens
    // when it is already in that state.
    const bool hide = FHideFolderTab && FTabs.count() == count;
    if (hide == FTabs.tabBar()->isHidden())
        return;
    // Hiding the bar resizes the tab control and can change tabs, which must not be taken for the
    // user's doing.
    FSwitchingTabHiding = true;
    FTabs.tabBar()->setHidden(hide);
    FSwitchingTabHiding = false;
}

void TFolderTabs::TabControlResized(int height)
{
    // Heights of 10 or less and resizes during closing or tab hiding are not kept as the user's
    // filmstrip height.
    if (!FState.FClosing && !FSwitchingTabHiding && height > 10)
        FFilmstripHeight = height;
}

QPoint TFolderTabs::NextFloatingPosition(QSize undockedSize)
{
    const QRect desktop = Desktop();
    // Room left on each axis, never below 16: a 1920 wide desktop and a 1600 wide view give 320.
    const int roomX = std::max(16, desktop.width() - undockedSize.width());
    const int roomY = std::max(16, desktop.height() - undockedSize.height());
    // Cascades 16 pixels per floating view; an axis that passes its room starts over at 16, e.g.
    // x=336 with room 320 becomes 16.
    FFloatingPosition += QPoint(16, 16);
    if (roomX < FFloatingPosition.x())
        FFloatingPosition.setX(16);
    if (roomY < FFloatingPosition.y())
        FFloatingPosition.setY(16);
    return FFloatingPosition;
}

void TFolderTabs::SelectPreviousFolderTab()
{
    if (FTabs.count() > 1)
        FTabs.setCurrentIndex((FTabs.currentIndex() + FTabs.count() - 1) % FTabs.count());
}

void TFolderTabs::SelectNextFolderTab()
{
    if (FTabs.count() > 1)
        FTabs.setCurrentIndex((FTabs.currentIndex() + 1) % FTabs.count());
}

void TFolderTabs::CloseFolder()
{
    if (TFolderViewForm* current = CurrentView())
        current->CloseWithoutPrompt();
}

void TFolderTabs::CloseAll()
{
    TBusyCursor busy;
    // A copy, since closing a view removes it from FFolderViews.
    const QList<TFolderViewForm*> views = FFolderViews;
    // All views are hidden first, then closed newest first, skipping any already gone.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        (*it)->hide();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (FFolderViews.contains(*it))
            (*it)->CloseWithoutPrompt();
    // Lets queued events, such as deletions of closed views, run before returning.
    QCoreApplication::processEvents();
}

void TFolderTabs::FloatCurrent()
{
    TFolderViewForm* current = CurrentView();
    if (!current)
        return;
    // A floating view is brought to the front instead of being floated again.
    if (current->IsFloating()) {
        current->show();
        current->raise();
        current->activateWindow();
        return;
    }
    Float(current);
}

void TFolderTabs::Float(TFolderViewForm* view)
{
    if (!view || view->IsFloating())
        return;
    // The position is taken before the tab is removed, from the view's undocked size.
    const QPoint topLeft = Desktop().topLeft() + NextFloatingPosition(view->UndockedSize());
    RemoveTab(view);
    view->FloatView(topLeft);
    UpdateFilmstripHeight(nullptr);
}

void TFolderTabs::Dock(TFolderViewForm* view)
{
    if (!view || !view->IsFloating())
        return;
    // Back in its place among the docked views, so that tab order and view order agree.
    int position = 0;
    for (TFolderViewForm* other : FFolderViews) {
        if (other == view)
            break;
        if (FTabs.indexOf(other) >= 0)
            ++position;
    }
    FTabs.insertTab(position, view, view->GetDisplayName());
    FTabs.setCurrentWidget(view);
    view->ApplyDockState(true);
    view->SetToolBarVisible(!FServices.FolderToolBarsVisible || FServices.FolderToolBarsVisible());
    UpdateFilmstripHeight(nullptr);
}

TFolderViewOps* TFolderTabs::CurrentFolderView() const
{
    return FState.FCurrentFolderView;
}

void TFolderTabs::SetCurrentFolderView(TFolderViewOps* view)
{
    FState.FCurrentFolderView = view;
}

QString TFolderTabs::CurrentName() const
{
    return FState.FCurrentName;
}

QString TFolderTabs::CurrentPath() const
{
    return FState.FCurrentPath;
}

void TFolderTabs::SetCurrentPath(const QString& path)
{
    FState.FCurrentPath = path;
}

bool TFolderTabs::HoldPicture() const
{
    return FState.FHoldPicture;
}

void TFolderTabs::ShowPicture(TFolderViewOps* view, const QString& name)
{
    FServices.ShowPicture(view, name);
}

bool TFolderTabs::CheckSaveChanges()
{
    return !FServices.CheckSaveChanges || FServices.CheckSaveChanges();
}

void TFolderTabs::ClearViewer()
{
    FServices.ClearViewer();
}

void TFolderTabs::UpdateCaptionAndStatus()
{
    FServices.UpdateCaptionAndStatus();
}

void TFolderTabs::CurrentPictureRenamed(const QString& newName)
{
    FState.FCurrentName = newName;
    // The path keeps the old folder and takes the new name.
    FState.FCurrentPath = AppendToPath(FolderOf(FState.FCurrentPath), newName);
    UpdateCaptionAndStatus();
}

bool TFolderTabs::ConfirmCloseFolder()
{
    // With the prompt turned off, closing goes ahead without asking.
    if (!TNotificationDlg::IsPromptEnabled(FSettings, QStringLiteral("ShowCloseFolderPrompt")))
        return true;
    const TModalResult answer = FPrompter.AskNotification(TNotificationPrompt::CloseFolder);
    return answer == TModalResult::Yes || answer == TModalResult::Ok;
}

bool TFolderTabs::ShowThumbNames() const
{
    return FShowThumbNames;
}

bool TFolderTabs::FilmstripAreaVisible() const
{
    // Treated as visible and on when the window gives no service.
    return !FServices.FilmstripAreaVisible || FServices.FilmstripAreaVisible();
}

bool TFolderTabs::FilmstripSettingOn() const
{
    return !FServices.FilmstripSettingOn || FServices.FilmstripSettingOn();
}

void TFolderTabs::SetProgress(int maximum, int value)
{
    if (FServices.SetProgress)
        FServices.SetProgress(maximum, value);
}

void TFolderTabs::ShowStatusText(const QString& text)
{
    if (FServices.ShowStatusText)
        FServices.ShowStatusText(text);
}

bool TFolderTabs::SlideShowRunning() const
{
    // Without the service no slide show counts as running.
    return FServices.SlideShowRunning && FServices.SlideShowRunning();
}

} // namespace orv
