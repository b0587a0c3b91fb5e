/*
 * The widget of one folder view. It builds a tool row, a stack of presentations (the filmstrip
 * panel, a details table and an icon list that shares the table's selection), a status bar and
 * menus, then wires the folder model, the controller, the disk tracker and the thumbnail strip to
 * each other. Input from the strip or the list goes to the controller, which changes the model and
 * emits SelectionPushed; the form writes that selection back into whichever presentation is shown,
 * with FPushingSelection stopping the list from echoing it. Model signals keep the strip's items
 * in step, and FStripStamps lets a relisting reload only the thumbnails of files that changed.
 * Docked, the filmstrip shows; floating, the list, status bar and menu bar show, and
 * ApplyDockState switches between the two.
 */
#include "folders/folderviewform.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/prompter.h"
#include "folders/disktracker.h"
#include "folders/filmstrippanel.h"
#include "folders/folderfilecommands.h"
#include "folders/folderhost.h"
#include "folders/foldermodel.h"
#include "folders/foldertexts.h"
#include "folders/folderupdater.h"
#include "folders/picturelistmodel.h"
#include "folders/shellverbmenu.h"
#include "folders/sortkeys.h"
#include "widgets/busycursor.h"
#include "widgets/thumbnailhint.h"
#include "widgets/thumbnailstrip.h"
#include "widgets/toolicons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// A tool button with its hint as tool tip, showing text (without an icon).
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// A tool bar button showing the icon theme's icon of that freedesktop name.
QToolButton* IconButton(QWidget* parent, const char* name, const char* iconName, const QString& hint)
{
    // The hint serves as both the button's text and its tool tip.
    QToolButton* button = ToolButton(parent, name, hint, hint);
    button->setIcon(ToolIcon(iconName));
    return button;
}

// BtnViewMode shows FloatIcon while docked, since a click then floats the view, and DockIcon while
// floating; ApplyDockState swaps them.
constexpr char FloatIcon[] = "window-new";
constexpr char DockIcon[] = "view-restore";

} // namespace

// The construction order matters: the controller needs the model, BuildMenus uses BtnSort from
// BuildLayout and the actions of FFileCommands, and WireModel connects to ImageView's selection
// model.
TFolderViewForm::TFolderViewForm(TFolderHost& host, TPrompter& prompter, QWidget* parent)
    : QWidget(parent), FHost(host), FPrompter(prompter)
{
    setObjectName(QStringLiteral("TFolderViewForm"));
    FModel = new TFolderModel(this);
    FController = new TFolderViewController(*FModel, FHost, this);
    FListModel = new TPictureListModel(*FModel, this);
    // The updater is handed a callback that reports whether the form is visible.
    FUpdater = new TFolderUpdater(*FController, FHost, [this] { return isVisible(); }, this);
    BuildLayout();
    // Created after BuildLayout and before BuildMenus, which adds this object's Cut, Copy, Paste,
    // Delete and Rename actions to the menus.
    FFileCommands = new TFolderFileCommands(*this, FHost);
    BuildMenus();
    WireModel();
    WireStrip();
    UpdateSortChecks();
}

TFolderViewForm::~TFolderViewForm()
{
    // Handlers that can still fire during teardown (ListingLoaded, FolderDeleted,
    // HoleStripReleased, the strip's context menu) check FClosing and then do nothing.
    FClosing = true;
    FFilm->SetClosing();
}

TFolderViewOps* TFolderViewForm::Ops()
{
    // The main window works through the controller's TFolderViewOps interface, not through the
    // form.
    return FController;
}

void TFolderViewForm::BuildLayout()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    FolderControlPanel = new QWidget(this);
    FolderControlPanel->setObjectName(QStringLiteral("FolderControlPanel"));
    FolderControlPanel->setFixedHeight(22);
    auto* tools = new QHBoxLayout(FolderControlPanel);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    BtnClose = IconButton(FolderControlPanel, "BtnClose", "window-close", QStringLiteral("Close Folder"));
    BtnViewMode = IconButton(FolderControlPanel, "BtnViewMode", FloatIcon, QStringLiteral("Advanced Folder View..."));
    BtnSort = IconButton(FolderControlPanel, "BtnSort", "view-sort-ascending", QStringLiteral("Sort Images"));
    BtnSort->setPopupMode(QToolButton::InstantPopup);
    BtnRefresh = IconButton(FolderControlPanel, "BtnRefresh", "view-refresh", QStringLiteral("Refresh View [Shift+F5]"));
    BtnShellExecute = IconButton(FolderControlPanel, "BtnShellExecute", "system-run", QStringLiteral("Open in Another Program"));
    BtnShellExecute->setStatusTip(QStringLiteral("Open Selected Images in Another Program"));
    // The verb menu hangs on BtnShellExecute; UpdateCommands rebuilds it from the folder and the
    // current selection.
    ShellVerbs = new TShellVerbMenu(*BtnShellExecute, FPrompter,
                                    TOpenWith(TXdgFolders::FromEnvironment(), {EncodeFileName(GetMainAppPath())}), this);
    for (QToolButton* button : {BtnClose, BtnViewMode, BtnSort, BtnRefresh, BtnShellExecute})
        tools->addWidget(button);
    tools->addStretch();
    column->addWidget(FolderControlPanel);

    auto* presentations = new QWidget(this);
    // The list behind the filmstrip would otherwise hold the docked view, and with it the
    // splitter, at the list's own least height.
    presentations->setMinimumHeight(1);
    // The stack holds the filmstrip panel, the details table and the icon list, added in that
    // order. The filmstrip comes first, so it is the page shown until ApplyDockState picks a list.
    FPresentations = new QStackedLayout(presentations);
    FFilm = new TFilmstripPanel(this);
    // The filmstrip panel's widgets are kept as the form's own fields so the rest of the form can
    // reach them directly.
    LargeFilmPanel = FFilm;
    ThumbView = FFilm->ThumbView;
    TopFilmImage = FFilm->TopFilmImage;
    BotFilmImage = FFilm->BotFilmImage;
    SBtnQuickLeft = FFilm->SBtnQuickLeft;
    SBtnQuickRight = FFilm->SBtnQuickRight;
    ThumbScrollBar = FFilm->ThumbScrollBar;
    // eventFilter watches the strip for context menu events, so the right click can select before
    // the menu opens.
    ThumbView->installEventFilter(this);
    ImageView = new QTableView(presentations);
    ImageView->setObjectName(QStringLiteral("ImageView"));
    ImageView->setModel(FListModel);
    ImageView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ImageView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ImageView->setShowGrid(false);
    ImageView->setWordWrap(false);
    ImageView->verticalHeader()->hide();
    // Rows are one text line tall, plus 4 pixels of padding.
    ImageView->verticalHeader()->setDefaultSectionSize(ImageView->fontMetrics().height() + 4);
    ImageView->horizontalHeader()->setSectionsClickable(true);
    ImageView->horizontalHeader()->setHighlightSections(false);
    ImageView->setDragEnabled(true);
    // There is one width per column, and the loop reads ColumnCount entries, so the array must
    // have at least that many.
    const int widths[] = {180, 80, 120, 150, 80, 150};
    for (int i = 0; i < TPictureListModel::ColumnCount; ++i)
        ImageView->setColumnWidth(i, widths[i]);
    FPresentations->addWidget(LargeFilmPanel);
    FPresentations->addWidget(ImageView);
    // "Small Icons" and "List" show the same rows, and share the details list's selection.
    ImageIcons = new QListView(presentations);
    ImageIcons->setObjectName(QStringLiteral("ImageIcons"));
    ImageIcons->setModel(FListModel);
    // Both lists use one selection model, so switching between Small Icons, List and Details keeps
    // the selection, and WireModel needs to watch only ImageView's selection model.
    ImageIcons->setSelectionModel(ImageView->selectionModel());
    ImageIcons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ImageIcons->setResizeMode(QListView::Adjust);
    ImageIcons->setWrapping(true);
    ImageIcons->setUniformItemSizes(true);
    ImageIcons->setDragEnabled(true);
    FPresentations->addWidget(ImageIcons);
    column->addWidget(presentations, 1);

    // The status bar starts hidden; ApplyDockState shows it only while the view floats.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setFixedWidth(300);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    // The third panel shows the tracker's polling text and hides itself when that text is empty
    // (see PollingChanged in WireModel).
    StatusPanel2 = new QLabel(StatusBar1);
    StatusPanel2->hide();
    StatusBar1->addWidget(StatusPanel2);
    StatusBar1->hide();
    column->addWidget(StatusBar1);
}

// Called three times, for the context menu, the tool button's menu and the View menu. Each call
// appends its actions to FSortKeyItems and FSortDirectionItems, so UpdateSortChecks keeps every
// copy checked the same way. A key item keeps the current direction, and a direction item keeps
// the current key.
void TFolderViewForm::AddSortItems(QMenu* menu)
{
    auto* keys = new QActionGroup(menu);
    for (const TSortKeyItem& item : SortKeyItems()) {
        QAction* action = menu->addAction(item.Caption);
        action->setCheckable(true);
        // The key is stored as an int, which UpdateSortChecks compares with the model's key.
        action->setData(int(item.Key));
        keys->addAction(action);
        const TSortKey key = item.Key;
        if (key == TSortKey::WebAddress) {
            action->setVisible(false); // until the view lists a web folder
            // OpenWebFolder makes FWebOnlyItems visible.
            FWebOnlyItems << action;
        }
        connect(action, &QAction::triggered, this,
                [this, key] { FController->SetSort(key, FModel->SortAscending()); UpdateSortChecks(); });
        FSortKeyItems << action;
    }
    menu->addSeparator();
    auto* directions = new QActionGroup(menu);
    for (const bool ascending : {true, false}) {
        QAction* action = menu->addAction(ascending ? QStringLiteral("Ascending") : QStringLiteral("Descending"));
        action->setCheckable(true);
        action->setData(ascending);
        directions->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, ascending] { FController->SetSort(FModel->SortKey(), ascending); UpdateSortChecks(); });
        FSortDirectionItems << action;
    }
}

// Actions are sorted into lists that are switched together later. FLocalOnlyItems are hidden for a
// web folder, FDockedOnlyItems show only while docked and FFloatingOnlyItems only while floating.
void TFolderViewForm::BuildMenus()
{
    ThumbMenu = new QMenu(this);
    ThumbMenu->setObjectName(QStringLiteral("ThumbMenu"));
    AddSortItems(ThumbMenu->addMenu(QStringLiteral("Sort Images")));
    connect(ThumbMenu->addAction(QStringLiteral("Select All [Ctrl+A]")), &QAction::triggered, FController,
            &TFolderViewController::SelectAll);
    QAction* refreshView = ThumbMenu->addAction(QStringLiteral("Refresh View [Shift+F5]"));
    // SyncWithDisk returns at once for a web folder, and OpenWebFolder also hides this item.
    connect(refreshView, &QAction::triggered, this, &TFolderViewForm::SyncWithDisk);
    FLocalOnlyItems << refreshView;
    ThumbMenu->addSeparator();
    const TFolderFileCommands& files = *FFileCommands;
    ThumbMenu->addActions({files.CutItem, files.CopyItem, files.PasteItem, files.DeleteItem, files.RenameItem});
    ThumbMenu->addSeparator();
    QAction* dock = ThumbMenu->addAction(QStringLiteral("Return to Filmstrip"));
    connect(dock, &QAction::triggered, this, [this] { emit DockRequested(this); });
    QAction* floatItem = ThumbMenu->addAction(QStringLiteral("Advanced Folder View..."));
    connect(floatItem, &QAction::triggered, this, [this] { emit FloatRequested(this); });
    QAction* hide = ThumbMenu->addAction(QStringLiteral("Hide Thumbnail Filmstrip"));
    connect(hide, &QAction::triggered, this, &TFolderViewForm::HideFilmstripRequested);
    ThumbMenu->addSeparator();
    connect(ThumbMenu->addAction(QStringLiteral("Close Folder")), &QAction::triggered, this,
            &TFolderViewForm::CloseWithoutPrompt);
    FDockedOnlyItems << floatItem << hide;
    FFloatingOnlyItems << dock;
    // Hidden from the start; ApplyDockState shows it while the view floats.
    dock->setVisible(false);

    SortMenu = new QMenu(this);
    SortMenu->setObjectName(QStringLiteral("SortMenu"));
    AddSortItems(SortMenu);
    BtnSort->setMenu(SortMenu);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = MainMenu1->addMenu(QStringLiteral("File"));
    QAction* fileDock = file->addAction(QStringLiteral("Return to Filmstrip"));
    connect(fileDock, &QAction::triggered, this, [this] { emit DockRequested(this); });
    file->addSeparator();
    file->addActions({files.RenameItem, files.DeleteItem});
    file->addSeparator();
    file->addActions({files.RenameFolderItem, files.DeleteFolderItem});
    file->addSeparator();
    connect(file->addAction(QStringLiteral("Close Folder")), &QAction::triggered, this,
            &TFolderViewForm::CloseWithoutPrompt);
    QMenu* edit = MainMenu1->addMenu(QStringLiteral("Edit"));
    edit->addActions({files.CutItem, files.CopyItem, files.PasteItem});
    edit->addSeparator();
    connect(edit->addAction(QStringLiteral("Select All [Ctrl+A]")), &QAction::triggered, FController,
            &TFolderViewController::SelectAll);
    QMenu* view = MainMenu1->addMenu(QStringLiteral("View"));
    auto* styles = new QActionGroup(view);
    // Details starts checked. Choosing an item calls SetListStyle, which switches the visible list
    // only while floating.
    for (const auto& [caption, style] : {std::pair{"Small Icons", TListStyle::SmallIcons}, std::pair{"List", TListStyle::List},
                                         std::pair{"Details", TListStyle::Details}}) {
        QAction* item = view->addAction(QLatin1String(caption));
        item->setCheckable(true);
        item->setChecked(style == TListStyle::Details);
        styles->addAction(item);
        connect(item, &QAction::triggered, this, [this, style = style] { SetListStyle(style); });
    }
    view->addSeparator();
    AddSortItems(view->addMenu(QStringLiteral("Sort Images")));
    view->addSeparator();
    QAction* refresh = view->addAction(QStringLiteral("Refresh [Shift+F5]"));
    connect(refresh, &QAction::triggered, this, &TFolderViewForm::SyncWithDisk);
    FLocalOnlyItems << refresh;
    // The menu bar belongs to the form's layout and stays hidden until ApplyDockState floats the
    // view.
    layout()->setMenuBar(MainMenu1);
    MainMenu1->hide();

    // The strip and the details table both pop up ThumbMenu at the pointer, because their custom
    // context menu signal is connected to it.
    for (QWidget* owner : {static_cast<QWidget*>(ThumbView), static_cast<QWidget*>(ImageView)}) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, ThumbMenu, [this] { ThumbMenu->popup(QCursor::pos()); });
    }
    connect(BtnClose, &QToolButton::clicked, this, &TFolderViewForm::CloseWithoutPrompt);
    // A single button toggles the view: a floating view asks to dock and a docked one asks to
    // float; the host acts on the signal.
    connect(BtnViewMode, &QToolButton::clicked, this, [this] {
        if (IsFloating())
            emit DockRequested(this);
        else
            emit FloatRequested(this);
    });
    connect(BtnRefresh, &QToolButton::clicked, this, &TFolderViewForm::SyncWithDisk);
}

void TFolderViewForm::WireModel()
{
    // A whole new list rebuilds the strip, while the single-entry signals below change one item
    // and keep the rest of the strip as it is.
    connect(FModel, &TFolderModel::ListChanged, this, &TFolderViewForm::PushItemsToStrip);
    connect(FModel, &TFolderModel::EntryAdded, this, [this](int index) {
        const PictureEntry& entry = FModel->Entry(index);
        // The caption is filled only when the host shows thumbnail names; otherwise it is an empty
        // string.
        ThumbView->InsertItem(index, {entry.FileName, FHost.ShowThumbNames() ? FModel->GetCaption(FModel->Names()[index]) : QString()});
        FFilm->UpdateScrollRange();
        // Redrawn only when the holes moved: a web folder adds hundreds of pictures in a row.
        FFilm->DrawFilmHoles(-1, false);
    });
    connect(FModel, &TFolderModel::EntryRemoved, this, [this](int index) {
        ThumbView->RemoveItem(index);
        FFilm->UpdateScrollRange();
        FFilm->DrawFilmHoles(-1, false);
    });
    connect(FModel, &TFolderModel::EntryChanged, this, [this](int index) {
        // value() gives a default item for an index the strip does not have, so its path differs
        // and the whole strip is rebuilt.
        const TThumbnailItem& item = ThumbView->Items().value(index);
        if (item.Path != FModel->Entry(index).FileName) {
            PushItemsToStrip(); // renamed: the strip keeps thumbnails by path
            return;
        }
        ThumbView->ReloadThumbnail(index);
    });
    connect(FModel, &TFolderModel::EntryDetailsChanged, this, [this](int index) {
        // A web picture's caption follows its source address; the thumbnail stays as it is.
        if (FHost.ShowThumbNames())
            ThumbView->SetCaption(index, FModel->GetCaption(FModel->Names()[index]));
    });
    // A floating window's title is the title path and a docked tab's is the display name, matching
    // ApplyDockState.
    connect(FModel, &TFolderModel::FolderChanged, this, [this] {
        setWindowTitle(IsFloating() ? GetTitlePath() : GetDisplayName());
        PushItemsToStrip();
    });
    connect(FModel, &TFolderModel::LoadProgress, this,
            [this](int maximum, int value) { FHost.SetProgress(maximum, value); });
    connect(FController, &TFolderViewController::SelectionPushed, this, &TFolderViewForm::SelectionPushed);
    connect(FController, &TFolderViewController::CommandsChanged, this, &TFolderViewForm::UpdateCommands);
    connect(FController, &TFolderViewController::CloseRequested, this, &QWidget::close);
    // Once a background listing has been shown, the updater starts; a closing form skips this.
    connect(FController, &TFolderViewController::ListingLoaded, this, [this] {
        if (!FClosing)
            FUpdater->Start();
    });
    // A second FolderChanged handler, which restarts an active watch so it follows the new path;
    // an inactive tracker is left alone.
    connect(FModel, &TFolderModel::FolderChanged, this, [this] {
        if (Tracker().IsActive())
            Tracker().Activate(); // the watch follows the folder's new path
    });
    // Holds go through the counting lock, so nested holds need matching releases before the strip
    // repaints again.
    connect(&Tracker(), &TDiskTracker::HoldChanged, this, [this](bool held) {
        if (held)
            LockThumbnailDisplay();
        else
            UnlockThumbnailDisplay();
    });
    connect(&Tracker(), &TDiskTracker::FolderDeleted, this, [this] {
        if (FClosing)
            return;
        // The user is told first, then the view closes without the usual confirmation prompt.
        FPrompter.ShowError({QStringLiteral("Error"), QStringLiteral("The Image Folder you have open has been deleted."), {},
                             QStringLiteral("Close Folder"), {}});
        CloseWithoutPrompt();
    });
    connect(&Tracker(), &TDiskTracker::PollingChanged, this, [this](const QString& text) {
        StatusPanel2->setText(text);
        StatusPanel2->setVisible(!text.isEmpty());
    });

    // A user's change in either list goes to the controller. A change made by SelectionPushed is
    // skipped while FPushingSelection is set, so a pushed selection is never sent back.
    connect(ImageView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (FPushingSelection)
            return;
        QStringList names;
        const QModelIndexList rows = ImageView->selectionModel()->selectedRows();
        QList<int> order;
        for (const QModelIndex& row : rows)
            order << row.row();
        // Row numbers arrive in selection order. Sorting puts the names in list order: rows
        // selected as 5 then 2 are sent as 2 then 5.
        std::sort(order.begin(), order.end());
        for (int row : order)
            names << FModel->Names().value(row);
        FController->TakeListSelection(names);
    });
    // The controller decides what a header click does to the sort, and afterwards every menu's
    // check marks are made to match the model.
    connect(ImageView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        FController->ClickColumnHeader(column);
        UpdateSortChecks();
    });
}

void TFolderViewForm::WireStrip()
{
    // The strip asks the form for a thumbnail's tooltip by index; see HintOf.
    ThumbView->SetHintProvider([this](int index) { return HintOf(index); });
    connect(ThumbView, &TThumbnailStrip::ItemPressed, this,
            [this](int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position) {
                // Only a left press is recorded. Its index, position and modifiers are later used
                // by MaybeStartDrag and StripReleased.
                if (button != Qt::LeftButton)
                    return;
                FPressIndex = index;
                FPressPosition = position;
                FPressModifiers = modifiers;
                FDragging = false;
            });
    connect(ThumbView, &TThumbnailStrip::ItemReleased, this,
            [this](int index, Qt::MouseButton button) { StripReleased(index, button); });
    // The keyboard moved the strip's selection, which is taken over as is; the busy cursor stays
    // up for the whole call.
    connect(ThumbView, &TThumbnailStrip::KeyboardSelectionChanged, this, [this](const QList<int>& indexes) {
        TBusyCursor busy;
        FController->TakeFilmstripSelection(std::vector<int>(indexes.begin(), indexes.end()));
    });
    connect(ThumbView, &TThumbnailStrip::PointerMoved, this, [this](const QPoint& position) {
        // The drag check runs only when the filmstrip panel's PointerMovedTo returns true.
        if (FFilm->PointerMovedTo(position.x()))
            MaybeStartDrag(position);
    });
    connect(ThumbView, &TThumbnailStrip::PointerLeft, FFilm, &TFilmstripPanel::PointerLeft);
    // Releasing on the film-hole strip shows the current picture, unless the form is closing.
    connect(FFilm, &TFilmstripPanel::HoleStripReleased, this, [this] {
        if (!FClosing)
            FController->ShowCurrent();
    });
}

// A drag needs a recorded left press that has not yet started a drag, with the left button still
// held.
void TFolderViewForm::MaybeStartDrag(const QPoint& position)
{
    if (FPressIndex < 0 || FDragging || !(QApplication::mouseButtons() & Qt::LeftButton))
        return;
    const int under = ThumbView->IndexAt(position);
    const QPoint moved = position - FPressPosition;
    // The pointer must move more than 3 pixels on some axis, or be over another thumbnail. A move
    // of (2, 3) over the pressed item starts nothing; a move of (4, 0) starts a drag.
    if (std::abs(moved.x()) <= 3 && std::abs(moved.y()) <= 3 && (under < 0 || under == FPressIndex))
        return;
    // The pointer's own thumbnail is dragged; when it is over no thumbnail, the pressed one is
    // dragged.
    const QString name = FModel->Names().value(under >= 0 ? under : FPressIndex);
    // Dragging an unselected picture first selects it as a left click with the press's modifiers,
    // and the selection is pushed before the drag begins.
    if (!FModel->IsSelected(name)) {
        FModel->ApplyClick(name, Qt::LeftButton, FPressModifiers, true);
        FController->RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
    }
    // While FDragging is set, StripReleased ignores releases, so ending the drag does not count as
    // a click. Clearing FPressIndex means no second drag starts until the next press.
    FDragging = true;
    FPressIndex = -1;
    FFileCommands->DragSelection(ThumbView, ThumbView->Thumbnail(FModel->IndexOfName(name)));
    // Cleared once DragSelection returns.
    FDragging = false;
}

void TFolderViewForm::StripReleased(int index, Qt::MouseButton button)
{
    // Releases outside any thumbnail, or during a drag, are not clicks. The modifiers used are
    // those recorded at the press.
    if (index < 0 || FDragging)
        return;
    const QString name = FModel->Names().value(index);
    FController->Click(name, button, FPressModifiers);
}

TThumbnailHint TFolderViewForm::HintOf(int index) const
{
    // An index outside the model gives an empty hint.
    if (index < 0 || index >= FModel->GetCount())
        return {};
    const PictureEntry& entry = FModel->Entry(index);
    const QString name = FModel->Names()[index];
    TThumbnailHintInfo info;
    info.Caption = FModel->GetCaption(name);
    info.FileSize = entry.FileSize;
    info.DimensionsText = entry.DimensionsText;
    info.Web = FModel->IsWebFolder();
    info.SourceAddress = FModel->GetSourceAddress(name);
    info.PageUrl = entry.PageUrl;
    info.LinkUrl = entry.LinkUrl;
    // The index and the count are passed along with the details.
    return ThumbnailHint(info, index, FModel->GetCount());
}

void TFolderViewForm::OpenFolder(const QString& path)
{
    // QFileInfo gives an empty file name for a path ending in "/", so a folder path gets a blank
    // title here and a file path gets the file's name.
    setWindowTitle(QFileInfo(path).fileName());
    QString error;
    // The listing runs in the background: a large folder shows its tab at once and fills in.
    FController->OpenFolder(path, &error, TLoadMode::Background);
    setWindowTitle(IsFloating() ? GetTitlePath() : GetDisplayName());
    UpdateCommands();
}

// The download folder is set before the model is made a web folder. Actions that read the disk are
// hidden and refresh is disabled, because SyncWithDisk does nothing for a web folder.
void TFolderViewForm::OpenWebFolder(const QString& address, const QString& downloadFolder,
                                    std::function<QString(const QString&)> urlFileName)
{
    FController->SetFolder(downloadFolder);
    FModel->SetWebFolder(address, std::move(urlFileName));
    for (QAction* item : std::as_const(FLocalOnlyItems))
        item->setVisible(false);
    for (QAction* item : std::as_const(FWebOnlyItems))
        item->setVisible(true);
    BtnRefresh->setEnabled(false);
    // The downloads go with the view: cache entries for them would only be left behind.
    ThumbView->SetUsesThumbnailCache(false);
    setWindowTitle(IsFloating() ? GetTitlePath() : GetDisplayName());
    // The commands and the selection are pushed right away, while the view is still empty.
    FController->UpdateCommands();
    FController->RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
    // Details are read as pictures land; the disk itself is never watched.
    FUpdater->Start();
}

QString TFolderViewForm::GetFolder() const
{
    return FModel->GetFolder();
}

QString TFolderViewForm::GetTitlePath() const
{
    return FModel->GetTitlePath();
}

QString TFolderViewForm::GetDisplayName() const
{
    return FModel->GetDisplayName();
}

void TFolderViewForm::PageBack()
{
    FController->PageBack(TFolderModel::PageStep(ThumbView->width(), ThumbView->ThumbnailSize()));
}

void TFolderViewForm::PageForward()
{
    FController->PageForward(TFolderModel::PageStep(ThumbView->width(), ThumbView->ThumbnailSize()));
}

void TFolderViewForm::SelectAndShow(const QString& name)
{
    FController->SelectAndShow(name);
}

// Relists the folder while keeping the strip's horizontal scroll offset.
void TFolderViewForm::SyncWithDisk()
{
    // A web folder lists its downloads, not its folder: a listing from disk would wipe them.
    if (FModel->IsWebFolder())
        return;
    // The offset is read before the relisting rebuilds the strip and put back afterwards.
    const int viewX = ThumbView->ViewX();
    // The selectName argument is passed to TFolderModel::LoadFolder, which decides what it
    // selects.
    FController->LoadFolder(QStringLiteral("/NONE/"));
    FModel->ReselectNear(0);
    ThumbView->SetViewX(viewX);
    // Only ScrollIntoView is passed, without Show.
    FController->RefreshSelection(TRefreshOption::ScrollIntoView);
}

TDiskTracker& TFolderViewForm::Tracker()
{
    // The tracker belongs to the updater, so it exists for as long as FUpdater does.
    return FUpdater->Tracker();
}

// Pairs with EndFileOperation; the tracker keeps the count (see IsFileOperationBusy).
void TFolderViewForm::BeginFileOperation()
{
    Tracker().BeginFileOperation();
}

void TFolderViewForm::EndFileOperation()
{
    Tracker().EndFileOperation();
}

bool TFolderViewForm::IsFileOperationBusy() const
{
    return FUpdater->Tracker().IsFileOperationBusy();
}

void TFolderViewForm::RefreshCaptions()
{
    // When names are off, every caption is cleared and captions are hidden.
    const bool on = FHost.ShowThumbNames();
    for (int i = 0; i < FModel->GetCount(); ++i)
        ThumbView->SetCaption(i, on ? FModel->GetCaption(FModel->Names()[i]) : QString());
    ThumbView->SetCaptionsVisible(on);
}

void TFolderViewForm::CloseWithoutPrompt()
{
    FController->CloseWithoutPrompt();
}

// Rebuilds every strip item from the model. For each file path it remembers the modified time and
// size it last showed. A path whose stamp changed is reloaded: a.jpg stamped (t, 1000) and now (t,
// 1200) goes into rewritten. New paths are not in FStripStamps and so do not count. Replacing the
// map drops paths that left the listing.
void TFolderViewForm::PushItemsToStrip()
{
    QList<TThumbnailItem> items;
    items.reserve(FModel->GetCount());
    const bool captions = FHost.ShowThumbNames();
    QHash<QString, std::pair<QDateTime, qint64>> stamps;
    stamps.reserve(FModel->GetCount());
    QList<int> rewritten;
    for (int i = 0; i < FModel->GetCount(); ++i) {
        const PictureEntry& entry = FModel->Entry(i);
        items.append({entry.FileName, captions ? FModel->GetCaption(FModel->Names()[i]) : QString()});
        const std::pair<QDateTime, qint64> stamp{entry.Modified, entry.FileSize};
        if (const auto before = FStripStamps.constFind(entry.FileName); before != FStripStamps.cend() && *before != stamp)
            rewritten << i;
        stamps.insert(entry.FileName, stamp);
    }
    FStripStamps = std::move(stamps);
    ThumbView->SetCaptionsVisible(captions);
    ThumbView->SetItems(items);
    // Reloads come after SetItems, because the indexes refer to the new item list.
    for (const int index : std::as_const(rewritten))
        ThumbView->ReloadThumbnail(index);
    FFilm->UpdateScrollRange();
    // The true argument here, against false in the single-entry handlers, makes the film holes be
    // redrawn for a whole new list.
    FFilm->DrawFilmHoles(-1, true);
    // A new listing is followed on this thread by the selection and the picture it shows: the
    // workers read the thumbnails in sight meanwhile.
    ThumbView->LoadPending();
}

// Writes the model's selection into the visible presentation: the list while floating, the strip
// while docked. SkipList and SkipFilmstrip leave the presentation the selection came from
// untouched.
void TFolderViewForm::SelectionPushed(TRefreshOptions options)
{
    // Set for the whole push, so the list's selectionChanged handler does not send this selection
    // back to the controller.
    FPushingSelection = true;
    const QStringList& selected = FModel->Selected();
    if (IsFloating() && !(options & TRefreshOption::SkipList)) {
        QItemSelection selection;
        for (const QString& name : selected) {
            const int row = FModel->IndexOfName(name);
            // Names the model no longer lists are left out of the list's selection.
            if (row >= 0)
                selection.select(FListModel->index(row, 0), FListModel->index(row, TPictureListModel::ColumnCount - 1));
        }
        ImageView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        if (!selected.isEmpty())
            ImageView->selectionModel()->setCurrentIndex(FListModel->index(FModel->IndexOfName(selected.last()), 0),
                                                         QItemSelectionModel::NoUpdate);
    }
    if (!IsFloating() && !(options & TRefreshOption::SkipFilmstrip)) {
        QList<int> indexes;
        for (const QString& name : selected)
            indexes << FModel->IndexOfName(name);
        ThumbView->SetHighlighted(indexes);
    }
    // The scroll follows the last selected name, which is the one most recently added to the
    // selection.
    if ((options & TRefreshOption::ScrollIntoView) && !selected.isEmpty()) {
        const int last = FModel->IndexOfName(selected.last());
        if (IsFloating())
            CurrentList()->scrollTo(FListModel->index(last, 0));
        else
            FFilm->ScrollIntoView(last, false);
    }
    FPushingSelection = false;
    FFilm->UpdateScrollPosition();
    // The picture is shown next, decoded on this thread.
    ThumbView->LoadPending();
}

void TFolderViewForm::UpdateCommands()
{
    // Fills the two status texts and rebuilds the verb menu from the current selection.
    const int count = FModel->GetCount();
    StatusPanel0->setText(FolderCountText(count, FModel->TotalBytes()));
    const int selected = FModel->GetSelectedCount();
    // A file name and size are shown only when exactly one picture is selected. With three
    // selected, one is -1, and an empty name and size 0 are passed.
    const int one = selected == 1 ? FModel->IndexOfName(FModel->Selected().first()) : -1;
    StatusPanel1->setText(SelectionStatusText(selected, one >= 0 ? FModel->Entry(one).FileName : QString(),
                                              one >= 0 ? FModel->Entry(one).FileSize : 0));
    ShellVerbs->BuildShellVerbMenu(GetFolder(), FModel->Selected());
}

QAbstractItemView* TFolderViewForm::CurrentList() const
{
    // Both Small Icons and List use ImageIcons; only Details uses the table.
    return FListStyle == TListStyle::Details ? static_cast<QAbstractItemView*>(ImageView) : ImageIcons;
}

void TFolderViewForm::SetListStyle(TListStyle style)
{
    FListStyle = style;
    // Small Icons lays items out left to right as icons, while List runs them top to bottom.
    // Details leaves ImageIcons in list mode because the table is shown instead.
    ImageIcons->setViewMode(style == TListStyle::SmallIcons ? QListView::IconMode : QListView::ListMode);
    ImageIcons->setFlow(style == TListStyle::SmallIcons ? QListView::LeftToRight : QListView::TopToBottom);
    ImageIcons->setIconSize(QSize(16, 16));
    ImageIcons->setWrapping(true);
    // While docked the filmstrip stays up; ApplyDockState shows CurrentList() at the next float.
    if (IsFloating())
        FPresentations->setCurrentWidget(CurrentList());
}

void TFolderViewForm::UpdateSortChecks()
{
    // Run after each sort change so all three copies of the sort menu show the model's key and
    // direction.
    for (QAction* item : FSortKeyItems)
        item->setChecked(item->data().toInt() == int(FModel->SortKey()));
    for (QAction* item : FSortDirectionItems)
        item->setChecked(item->data().toBool() == FModel->SortAscending());
}

// Adjusts the widgets only when the state differs from FWasFloating, so repeated calls are
// harmless. Floating shows the tool row; docking leaves it as SetToolBarVisible last set it. With
// refresh the selection is pushed again; without, the view only scrolls to the last selected
// picture.
void TFolderViewForm::ApplyDockState(bool refresh)
{
    const bool floating = IsFloating();
    if (floating && !FWasFloating) {
        StatusBar1->show();
        MainMenu1->show();
        FPresentations->setCurrentWidget(CurrentList());
        setWindowTitle(GetTitlePath());
        BtnViewMode->setToolTip(QStringLiteral("Return to Filmstrip"));
        BtnViewMode->setText(BtnViewMode->toolTip());
        BtnViewMode->setIcon(ToolIcon(DockIcon));
        FolderControlPanel->show();
    } else if (!floating && FWasFloating) {
        StatusBar1->hide();
        MainMenu1->hide();
        FPresentations->setCurrentWidget(LargeFilmPanel);
        setWindowTitle(GetDisplayName());
        BtnViewMode->setToolTip(QStringLiteral("Advanced Folder View..."));
        BtnViewMode->setText(BtnViewMode->toolTip());
        BtnViewMode->setIcon(ToolIcon(FloatIcon));
    }
    // The floating window's least size; docked, the splitter may make the filmstrip as low as it likes.
    setMinimumSize(floating ? QSize(100, 100) : QSize(0, 0));
    // Menu items are switched on every call, not only when the state changes.
    for (QAction* item : FDockedOnlyItems)
        item->setVisible(!floating);
    for (QAction* item : FFloatingOnlyItems)
        item->setVisible(floating);
    FWasFloating = floating;
    if (refresh) {
        FController->RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
    } else if (!FModel->Selected().isEmpty()) {
        const int last = FModel->IndexOfName(FModel->Selected().last());
        if (floating)
            CurrentList()->scrollTo(FListModel->index(last, 0));
        else
            FFilm->ScrollIntoView(last, false);
    }
}

// Clearing the parent and setting Qt::Window turns the form into a top-level window. It gets the
// size that resizeEvent last recorded while floating, and the dock state is applied before the
// window is shown.
void TFolderViewForm::FloatView(QPoint topLeft)
{
    setParent(nullptr);
    setWindowFlags(Qt::Window);
    resize(FUndockedSize);
    move(topLeft);
    ApplyDockState(true);
    show();
    activateWindow();
}

void TFolderViewForm::LockThumbnailDisplay()
{
    // Counting lock: only the first lock turns strip updates off, and only the matching last
    // unlock turns them back on.
    if (FLockCount++ == 0)
        ThumbView->setUpdatesEnabled(false);
}

void TFolderViewForm::UnlockThumbnailDisplay()
{
    // An unlock with no lock held is ignored.
    if (FLockCount > 0 && --FLockCount == 0)
        ThumbView->setUpdatesEnabled(true);
}

void TFolderViewForm::SetToolBarVisible(bool visible)
{
    // Ignored while floating, where ApplyDockState keeps the tool row shown.
    if (!IsFloating())
        FolderControlPanel->setVisible(visible);
}

bool TFolderViewForm::ListHasFocus() const
{
    return ThumbView->hasFocus() || ImageView->hasFocus() || ImageIcons->hasFocus();
}

void TFolderViewForm::closeEvent(QCloseEvent* event)
{
    // Only a floating view asks the host to confirm, and not after CloseWithoutPrompt set the
    // no-prompt flag. Ignoring the event keeps the window open.
    if (IsFloating() && !FController->NoClosePrompt() && !FHost.ConfirmCloseFolder()) {
        event->ignore();
        return;
    }
    // The form is marked closing and the updater stopped before the host hears of it, so no
    // listing or tracker handler acts on a closed view.
    FClosing = true;
    FFilm->SetClosing();
    FUpdater->Stop();
    emit Closing();
    FHost.FolderViewClosed(FController);
    event->accept();
}

void TFolderViewForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Records the floating size for FloatView; a size taken while closing is not recorded.
    if (IsFloating() && !FClosing)
        FUndockedSize = size();
}

bool TFolderViewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ThumbView && event->type() == QEvent::ContextMenu && !FClosing) {
        // The menu opens on the press, before any release: the click table's selection comes
        // first, so the menu acts on the picture under the pointer.
        const auto* request = static_cast<QContextMenuEvent*>(event);
        // Only mouse-raised menus run the release path; a menu opened from the keyboard leaves the
        // selection as it is. Returning the base result lets the event go on to the strip.
        if (request->reason() == QContextMenuEvent::Mouse)
            StripReleased(ThumbView->IndexAt(request->pos()), Qt::RightButton);
    }
    return QWidget::eventFilter(watched, event);
}

void TFolderViewForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Emitted only when a floating window gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && IsFloating())
        emit FloatingActivated(this);
}

} // namespace orv
