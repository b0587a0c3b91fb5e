#pragma once

#include <QObject>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QMenuBar;

namespace orv {

class TAcquisition;
class TFileCommands;
class TPrintController;
class TWallpaperController;

/// The menu items of printing, the wallpaper, acquisition and the file commands, put into the
/// File, Selection and Help menus and the viewer's context menu, and enabled as the picture and
/// the slide show allow.
class TOutputMenus : public QObject {
    Q_OBJECT

public:
    struct TQueries {
        std::function<bool()> IsSlideShowRunning;
        std::function<bool()> IsPictureLoaded;
        std::function<bool()> IsNewImage;
    };

    TOutputMenus(QMenuBar& menuBar, QMenu& fileMenu, QMenu& popupMenu,
                 TPrintController& printing, TWallpaperController& wallpaper, TAcquisition& acquisition,
                 TFileCommands& fileCommands, TQueries queries, QObject* parent = nullptr);

    /// The named item (by object name) of the main menu or the context menu.
    QAction* Item(const QString& objectName, bool popup = false) const;
    QMenu* ImportMenu() const { return FImportMenu; }
    void UpdateEnabled();

private:
    QAction* MakeItem(const QString& caption, const QString& name, std::function<void()> handler, bool popup = false);

    TFileCommands& FFileCommands;
    TAcquisition& FAcquisition;
    TQueries FQueries;
    std::map<QString, QAction*> FMainItems;
    std::map<QString, QAction*> FPopupItems;
    QMenu* FImportMenu = nullptr;
};

} // namespace orv
