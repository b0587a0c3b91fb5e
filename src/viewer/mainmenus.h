#pragma once

#include "viewer/screenmode.h"

#include <QList>
#include <QObject>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QMenuBar;

namespace orv {

class TViewerAppearance;
class TZoomController;

/// The menu items of the viewer's concerns in the main menu (`MainMenu1`) and the viewer's
/// context menu (`MainPopupMenu`): controls, zoom, full screen, auto-fit, GIF animation and the
/// appearance items. Items that exist twice share a handler and keep their check marks equal.
class TMainMenus : public QObject {
    Q_OBJECT

public:
    struct TCommands {
        std::function<bool()> AnimateGif;
        std::function<void(bool)> SetAnimateGif;
        std::function<void()> ShowPreviousPicture;
        std::function<void()> ShowNextPicture;
        std::function<void()> ReloadPicture;
        std::function<void()> ClearViewer;
        std::function<void()> Exit;
        std::function<void()> OpenFolderDialog;
        std::function<void()> OpenWebDialog;
        std::function<void()> CloseFolder;
        std::function<void()> CloseAll;
        std::function<void()> AdvancedFolderView;
        std::function<void()> RenameFolder;
        std::function<void()> DeleteFolder;
    };

    TMainMenus(QMenuBar& menuBar, QMenu& popupMenu, TScreenMode& screenMode, TZoomController& zoom,
               TViewerAppearance& appearance, TCommands commands, QObject* parent = nullptr);

    /// Check marks and the items shown only in some states follow the current values.
    void UpdateChecks();
    /// The named item of either menu (by object name), for tests and the command enabling.
    QAction* Item(const QString& objectName, bool popup = false) const;
    /// "Open Recent", filled by the recent-folders list.
    QMenu* RecentMenu() const { return FRecentMenu; }
    /// The slide show's menus, filled by its own menu class: the main menu's "Slide Show",
    /// "Transition Effect" and "Transition Sound", and the context menu's "Slide Show",
    /// "Image Transition Effect" and "Transition Sound".
    QMenu* SlideShowMenu(bool popup) const { return popup ? FPopupSlideShowMenu : FSlideShowMenu; }
    QMenu* TransitionEffectMenu(bool popup) const { return popup ? FPopupEffectMenu : FEffectMenu; }
    QMenu* TransitionSoundMenu(bool popup) const { return popup ? FPopupSoundMenu : FSoundMenu; }
    /// The menus the editing items go into (filled by the edit menus).
    QMenu* EditMenu() const { return FEditMenu; }
    /// The File menu (its items before "Exit" come from the concerns that own them) and the
    /// Selection menu.
    QMenu* FileMenu() const { return FFileMenu; }
    QMenu* SelectionMenu() const { return FSelectionMenu; }
    QMenu* ImageMenu() const { return FImageMenu; }
    QMenu* EffectsMenu() const { return FEffectsMenu; }
    QMenu* PopupRotateMenu() const { return FPopupRotateMenu; }
    QMenu* PopupFlipMenu() const { return FPopupFlipMenu; }

private:
    void BuildMainMenu(QMenuBar& menuBar);
    void BuildPopupMenu(QMenu& popup);
    void AddControlsItems(QMenu* menu, bool popup);
    void AddZoomItems(QMenu* menu);
    QAction* AddItem(QMenu* menu, const QString& caption, const QString& name, std::function<void()> handler,
                     bool popup);
    QAction* AddCheckItem(QMenu* menu, const QString& caption, const QString& name, std::function<void(bool)> handler,
                          bool popup);
    void ZoomCommand(void (TZoomController::*command)());

    TScreenMode& FScreenMode;
    TZoomController& FZoom;
    TViewerAppearance& FAppearance;
    TCommands FCommands;
    std::map<QString, QAction*> FMainItems;
    std::map<QString, QAction*> FPopupItems;
    QMenu* FRecentMenu = nullptr;
    QMenu* FSlideShowMenu = nullptr;
    QMenu* FEffectMenu = nullptr;
    QMenu* FSoundMenu = nullptr;
    QMenu* FPopupSlideShowMenu = nullptr;
    QMenu* FPopupEffectMenu = nullptr;
    QMenu* FPopupSoundMenu = nullptr;
    QMenu* FEditMenu = nullptr;
    QMenu* FFileMenu = nullptr;
    QMenu* FSelectionMenu = nullptr;
    QMenu* FImageMenu = nullptr;
    QMenu* FEffectsMenu = nullptr;
    QMenu* FPopupRotateMenu = nullptr;
    QMenu* FPopupFlipMenu = nullptr;
};

} // namespace orv
