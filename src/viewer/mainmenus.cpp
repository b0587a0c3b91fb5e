/*
 * Builds the viewer's main menu bar and context menu, calling the TCommands callbacks and the
 * screen-mode, zoom and appearance objects from the items. Items added through AddItem and
 * AddCheckItem are kept by object name in one map per menu, so the same name can exist once in
 * each. Check items run their handler and then UpdateChecks, which sets every check mark and
 * state-dependent visibility from the current values; screen-mode and auto-fit signals call it
 * too. Several submenus are only created here and filled by other classes through the stored QMenu
 * pointers.
 */
#include "viewer/mainmenus.h"

#include "viewer/viewerappearance.h"
#include "viewer/zoomcontroller.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace orv {

namespace {

// One window-part toggle: the part it switches, its caption, and the object name that is its key
// in both item maps.
struct TControlItem {
    TWindowPart Part;
    const char* Caption;
    const char* Name;
};

// Both menus get all seven toggles; UpdateChecks looks each name up with at(), so every name here
// must have been added to both maps before it runs.
const TControlItem ControlItems[] = {
    {TWindowPart::Menu, "Main Menu", "MainMenuVisible"},
    {TWindowPart::CursorBar, "Cursor Tool Bar", "CursorBarVisible"},
    {TWindowPart::Filmstrip, "Thumbnail Filmstrip", "ThumbsVisible"},
    {TWindowPart::ToolBar, "Tool Bar", "NavVisible"},
    {TWindowPart::StatusBar, "Status Bar", "StatusVisible"},
    {TWindowPart::FolderToolBars, "Filmstrip Tool Bars", "FolderToolBarsVisible"},
    {TWindowPart::FloatingWindows, "Advanced Folder Views", "ListVisible"},
};

} // namespace

TMainMenus::TMainMenus(QMenuBar& menuBar, QMenu& popupMenu, TScreenMode& screenMode, TZoomController& zoom,
                       TViewerAppearance& appearance, TCommands commands, QObject* parent)
    : QObject(parent), FScreenMode(screenMode), FZoom(zoom), FAppearance(appearance), FCommands(std::move(commands))
{
    menuBar.setObjectName(QStringLiteral("MainMenu1"));
    popupMenu.setObjectName(QStringLiteral("MainPopupMenu"));
    BuildMainMenu(menuBar);
    BuildPopupMenu(popupMenu);
    connect(&screenMode, &TScreenMode::PartApplied, this, &TMainMenus::UpdateChecks);
    connect(&screenMode, &TScreenMode::FullScreenChanged, this, &TMainMenus::UpdateChecks);
    connect(&zoom, &TZoomController::AutoFitChanged, this, &TMainMenus::UpdateChecks);
    UpdateChecks();
}

// Adds a plain item and stores it under name in the main or popup map; a second item with the same
// name in the same menu replaces the first in the map. An empty handler makes the item do nothing.
QAction* TMainMenus::AddItem(QMenu* menu, const QString& caption, const QString& name, std::function<void()> handler,
                             bool popup)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] {
        if (handler)
            handler();
    });
    (popup ? FPopupItems : FMainItems)[name] = item;
    return item;
}

QAction* TMainMenus::AddCheckItem(QMenu* menu, const QString& caption, const QString& name,
                                  std::function<void(bool)> handler, bool popup)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setCheckable(true);
    // The handler runs first and UpdateChecks after it, so the check mark ends up showing the real
    // state the handler produced, not just the toggle of the click.
    connect(item, &QAction::triggered, this, [this, handler = std::move(handler)](bool on) {
        handler(on);
        UpdateChecks();
    });
    (popup ? FPopupItems : FMainItems)[name] = item;
    return item;
}

// Calls one zoom command through a member pointer, so each zoom item needs only an entry in the
// table of AddZoomItems.
void TMainMenus::ZoomCommand(void (TZoomController::*command)())
{
    (FZoom.*command)();
}

void TMainMenus::AddControlsItems(QMenu* menu, bool popup)
{
    for (const TControlItem& control : ControlItems) {
        const TWindowPart part = control.Part;
        AddCheckItem(menu, QString::fromLatin1(control.Caption), QString::fromLatin1(control.Name),
                     [this, part](bool) { FScreenMode.SetVisible(part, !FScreenMode.IsVisible(part)); }, popup);
    }
    menu->addSeparator();
    // Show All and Hide All switch every part at once and are not checkable.
    AddItem(menu, QStringLiteral("Show All"), QStringLiteral("ShowAll"), [this] { FScreenMode.SetAllVisible(true); },
            popup);
    AddItem(menu, QStringLiteral("Hide All"), QStringLiteral("HideAll"), [this] { FScreenMode.SetAllVisible(false); },
            popup);
}

void TMainMenus::AddZoomItems(QMenu* menu)
{
    // Zoom items exist in both menus with one handler each; their names need not be unique.
    const std::pair<const char*, void (TZoomController::*)()> items[] = {
        {"Zoom In 10% [+]", &TZoomController::ZoomIn},     {"Zoom Out 10% [-]", &TZoomController::ZoomOut},
        {"Zoom To Best Fit [*]", &TZoomController::ZoomBestFit}, {"Zoom To Fit", &TZoomController::ZoomFit},
        {"Zoom To 100%", &TZoomController::ZoomActualSize}, {"Zoom To Width", &TZoomController::ZoomWidth},
        {"Zoom To Height", &TZoomController::ZoomHeight},
    };
    // Zoom items are added without object names and stored in neither map, so Item cannot find
    // them and UpdateChecks never touches them.
    for (const auto& [caption, command] : items)
        connect(menu->addAction(QString::fromLatin1(caption)), &QAction::triggered, this,
                [this, command = command] { ZoomCommand(command); });
}

void TMainMenus::BuildMainMenu(QMenuBar& menuBar)
{
    // File menu order: the two open commands, the Open Recent submenu that the recent-folders list
    // fills, the folder commands, Close and Exit; other classes add their items around these.
    QMenu* file = FFileMenu = menuBar.addMenu(QStringLiteral("&File"));
    AddItem(file, QStringLiteral("Open/Create Image Folder... [Ctrl+O]"), QStringLiteral("OpenFolder"),
            FCommands.OpenFolderDialog, false);
    AddItem(file, QStringLiteral("Open Web Images... [Ctrl+W]"), QStringLiteral("OpenWeb"), FCommands.OpenWebDialog, false);
    FRecentMenu = file->addMenu(QStringLiteral("Open Recent"));
    FRecentMenu->setObjectName(QStringLiteral("OpenRecent"));
    file->addSeparator();
    AddItem(file, QStringLiteral("Close Folder"), QStringLiteral("CloseFolder"), FCommands.CloseFolder, false);
    AddItem(file, QStringLiteral("Close All"), QStringLiteral("CloseAll"), FCommands.CloseAll, false);
    AddItem(file, QStringLiteral("Advanced Folder View..."), QStringLiteral("AdvancedFolderView"),
            FCommands.AdvancedFolderView, false);
    AddItem(file, QStringLiteral("Rename Folder..."), QStringLiteral("RenameFolder"), FCommands.RenameFolder, false);
    AddItem(file, QStringLiteral("Delete Folder"), QStringLiteral("DeleteFolder"), FCommands.DeleteFolder, false);
    file->addSeparator();
    AddItem(file, QStringLiteral("Close"), QStringLiteral("Close"), FCommands.ClearViewer, false);
    file->addSeparator();
    AddItem(file, QStringLiteral("Exit"), QStringLiteral("Exit"), FCommands.Exit, false);
    FFileMenu = file;

    // Edit, Selection, Image, Effects and Slide Show are only created here; their items come from
    // other classes through the getters.
    FEditMenu = menuBar.addMenu(QStringLiteral("&Edit"));
    FSelectionMenu = menuBar.addMenu(QStringLiteral("Se&lection"));
    FSelectionMenu->setObjectName(QStringLiteral("SelectionMenu"));

    QMenu* view = menuBar.addMenu(QStringLiteral("&View"));
    AddControlsItems(view->addMenu(QStringLiteral("Controls")), false);
    AddZoomItems(view->addMenu(QStringLiteral("Zoom")));
    view->addSeparator();
    // Full Screen and Auto-fit exist in the popup too, under the same names in the other map, and
    // UpdateChecks sets both copies.
    AddCheckItem(view, QStringLiteral("&Full Screen [F11]"), QStringLiteral("FullScreen"),
                 [this](bool) { FScreenMode.ToggleFullScreen(); }, false);
    AddCheckItem(view, QStringLiteral("Auto-fit [F12]"), QStringLiteral("AutoFit"),
                 [this](bool) { FZoom.ToggleAutoFit(); }, false);

    FImageMenu = menuBar.addMenu(QStringLiteral("&Image"));
    AddItem(FImageMenu, QStringLiteral("Reload [F5]"), QStringLiteral("Reload"), FCommands.ReloadPicture, false);
    FEffectsMenu = menuBar.addMenu(QStringLiteral("Effe&cts"));

    FSlideShowMenu = menuBar.addMenu(QStringLiteral("&Slide Show"));

    QMenu* options = menuBar.addMenu(QStringLiteral("&Options"));
    AddCheckItem(options, QStringLiteral("Enable Gif Animation"), QStringLiteral("AnimateGif"),
                 FCommands.SetAnimateGif, false);
    // The appearance object adds its own items; the submenus made here are only containers for
    // them.
    FAppearance.AddTransparencyItem(options);
    options->addSeparator();
    FAppearance.AddBackgroundStyleItems(options->addMenu(QStringLiteral("Background Style")));
    FAppearance.AddBackgroundColorItems(options->addMenu(QStringLiteral("Background Color")));
    FEffectMenu = options->addMenu(QStringLiteral("Transition Effect"));
    FSoundMenu = options->addMenu(QStringLiteral("Transition Sound"));
    FAppearance.AddZoomFilterItems(options->addMenu(QStringLiteral("Zoom Filter")));
}

void TMainMenus::BuildPopupMenu(QMenu& popup)
{
    // These two items bring back a hidden menu bar or cursor bar; UpdateChecks shows each only
    // while its part is hidden, so a hidden menu bar can still be restored from the context menu.
    AddItem(&popup, QStringLiteral("View Main Menu"), QStringLiteral("ViewMainMenu"),
            [this] { FScreenMode.SetVisible(TWindowPart::Menu, true); }, true);
    AddItem(&popup, QStringLiteral("View Cursor Tool Bar"), QStringLiteral("ViewCursorBar"),
            [this] { FScreenMode.SetVisible(TWindowPart::CursorBar, true); }, true);
    AddItem(&popup, QStringLiteral("Previous Image [<-]"), QStringLiteral("PreviousImage"),
            FCommands.ShowPreviousPicture, true);
    AddItem(&popup, QStringLiteral("Next Image [->]"), QStringLiteral("NextImage"), FCommands.ShowNextPicture, true);
    FPopupSlideShowMenu = popup.addMenu(QStringLiteral("Slide Show"));
    popup.addSeparator();
    AddControlsItems(popup.addMenu(QStringLiteral("Viewable Controls")), true);
    AddZoomItems(popup.addMenu(QStringLiteral("Zoom")));
    FPopupRotateMenu = popup.addMenu(QStringLiteral("Rotate"));
    FPopupFlipMenu = popup.addMenu(QStringLiteral("Flip"));
    popup.addSeparator();
    FAppearance.AddBackgroundStyleItems(popup.addMenu(QStringLiteral("Background Style")));
    FAppearance.AddBackgroundColorItems(popup.addMenu(QStringLiteral("Background Color")));
    FPopupEffectMenu = popup.addMenu(QStringLiteral("Image Transition Effect"));
    FPopupSoundMenu = popup.addMenu(QStringLiteral("Transition Sound"));
    FAppearance.AddZoomFilterItems(popup.addMenu(QStringLiteral("Zoom Filter")));
    popup.addSeparator();
    AddCheckItem(&popup, QStringLiteral("&Full Screen [F11]"), QStringLiteral("FullScreen"),
                 [this](bool) { FScreenMode.ToggleFullScreen(); }, true);
    AddCheckItem(&popup, QStringLiteral("Auto-fit [F12]"), QStringLiteral("AutoFit"),
                 [this](bool) { FZoom.ToggleAutoFit(); }, true);
    AddCheckItem(&popup, QStringLiteral("Enable Gif Animatation"), QStringLiteral("AnimateGif"),
                 FCommands.SetAnimateGif, true);
    FAppearance.AddTransparencyItem(&popup);
}

// Looks the name up in the chosen map and returns nullptr when no item was stored under it.
QAction* TMainMenus::Item(const QString& objectName, bool popup) const
{
    const auto& items = popup ? FPopupItems : FMainItems;
    const auto found = items.find(objectName);
    return found == items.end() ? nullptr : found->second;
}

void TMainMenus::UpdateChecks()
{
    // Each pass sets one menu's copies from the same state, so an item that exists in both menus
    // agrees after every call.
    const bool fullScreen = FScreenMode.FullScreen();
    for (const auto* items : {&FMainItems, &FPopupItems}) {
        for (const TControlItem& control : ControlItems)
            items->at(QString::fromLatin1(control.Name))->setChecked(FScreenMode.IsVisible(control.Part));
        // Advanced Folder Views is listed only in full screen; in window mode its item is hidden
        // in both menus.
        items->at(QStringLiteral("ListVisible"))->setVisible(fullScreen);
        items->at(QStringLiteral("FullScreen"))->setChecked(fullScreen);
        items->at(QStringLiteral("AutoFit"))->setChecked(FZoom.AutoFit());
        items->at(QStringLiteral("AnimateGif"))->setChecked(FCommands.AnimateGif());
    }
    FPopupItems.at(QStringLiteral("ViewMainMenu"))->setVisible(!FScreenMode.IsVisible(TWindowPart::Menu));
    FPopupItems.at(QStringLiteral("ViewCursorBar"))->setVisible(!FScreenMode.IsVisible(TWindowPart::CursorBar));
}

} // namespace orv
