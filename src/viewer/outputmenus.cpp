/*
 * Adds the output commands (wallpaper, IPTC and file info, printing, image import, update check)
 * to the File menu, the Help menu and the viewer's popup menu. Each item made by MakeItem is kept
 * by object name in one of two maps, main or popup, so the same name can exist in both. Just
 * before the File or popup menu shows, UpdateEnabled enables the items from the queries' picture
 * and slide-show state.
 */
#include "viewer/outputmenus.h"

#include "viewer/acquisition.h"
#include "viewer/filecommands.h"
#include "viewer/printcontroller.h"
#include "viewer/wallpapercontroller.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace orv {

namespace {

// Returns nullptr when no item has the name. QWidget::insertAction then appends, so the items
// still go in at the end of the menu.
QAction* FindItem(const QMenu& menu, const QString& objectName)
{
    for (QAction* item : menu.actions())
        if (item->objectName() == objectName)
            return item;
    return nullptr;
}

} // namespace

TOutputMenus::TOutputMenus(QMenuBar& menuBar, QMenu& fileMenu, QMenu& popupMenu,
                           TPrintController& printing, TWallpaperController& wallpaper, TAcquisition& acquisition,
                           TFileCommands& fileCommands, TQueries queries, QObject* parent)
    : QObject(parent), FFileCommands(fileCommands), FAcquisition(acquisition), FQueries(std::move(queries))
{
    // File: the wallpaper before "Close", the rest before "Exit".
    QAction* close = FindItem(fileMenu, QStringLiteral("Close"));
    fileMenu.insertAction(close, MakeItem(QStringLiteral("Set as Desktop Wallpaper..."), QStringLiteral("SetAsWallpaper"),
                                          [&wallpaper] { wallpaper.SetAsWallpaper(); }));
    QAction* exit = FindItem(fileMenu, QStringLiteral("Exit"));
    const QList<QAction*> items = {
        MakeItem(QStringLiteral("IPTC Info..."), QStringLiteral("IptcInfo"), [&fileCommands] { fileCommands.IptcInfo(); }),
        MakeItem(QStringLiteral("File Properties..."), QStringLiteral("FileProperties"),
                 [&fileCommands] { fileCommands.FileProperties(); }),
        MakeItem(QStringLiteral("Print... [Ctrl+P]"), QStringLiteral("Print"), [&printing] { printing.PrintPicture(false); }),
        MakeItem(QStringLiteral("Printer Setup..."), QStringLiteral("PrinterSetup"), [&printing] { printing.PrinterSetup(); }),
        MakeItem(QStringLiteral("Print Preview..."), QStringLiteral("PrintPreview"),
                 [&printing] { printing.PrintPicture(true); }),
    };
    fileMenu.insertActions(exit, items);
    // The import submenu is owned by the File menu and handed to the acquisition object, which
    // fills it and updates it whenever the File menu is about to show.
    FImportMenu = new QMenu(QStringLiteral("Import Image"), &fileMenu);
    FImportMenu->setObjectName(QStringLiteral("ImportImage"));
    fileMenu.insertMenu(exit, FImportMenu);
    fileMenu.insertSeparator(exit);
    acquisition.SetMenu(FImportMenu);
    connect(&fileMenu, &QMenu::aboutToShow, &acquisition, &TAcquisition::MenuAboutToShow);

    QMenu* help = nullptr;
    // If more than one menu is named "HelpMenu", the last one wins; with none, a Help menu is
    // added to the bar.
    for (QAction* item : menuBar.actions())
        if (item->menu() && item->menu()->objectName() == QLatin1String("HelpMenu"))
            help = item->menu();
    if (!help) {
        help = menuBar.addMenu(QStringLiteral("&Help"));
        help->setObjectName(QStringLiteral("HelpMenu"));
    }
    help->addAction(MakeItem(QStringLiteral("Check for Updates..."), QStringLiteral("CheckForUpdates"),
                             [&fileCommands] { fileCommands.CheckForUpdates(); }));

    // The popup has its own wallpaper item, so the popup map holds its "SetAsWallpaper" apart from
    // the File menu's one.
    popupMenu.addAction(MakeItem(QStringLiteral("Set as Desktop Wallpaper..."), QStringLiteral("SetAsWallpaper"),
                                 [&wallpaper] { wallpaper.SetAsWallpaper(); }, true));

    connect(&fileMenu, &QMenu::aboutToShow, this, &TOutputMenus::UpdateEnabled);
    connect(&popupMenu, &QMenu::aboutToShow, this, &TOutputMenus::UpdateEnabled);
    // One call at construction, so the items start in the right state before either menu is first
    // shown.
    UpdateEnabled();
}

// A second item with the same name in the same map replaces the first in the map, but both actions
// stay in their menus.
QAction* TOutputMenus::MakeItem(const QString& caption, const QString& name, std::function<void()> handler, bool popup)
{
    auto* item = new QAction(caption, this);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    (popup ? FPopupItems : FMainItems)[name] = item;
    return item;
}

// Looks only in the map chosen by popup and returns nullptr for an unknown name.
QAction* TOutputMenus::Item(const QString& objectName, bool popup) const
{
    const auto& items = popup ? FPopupItems : FMainItems;
    const auto found = items.find(objectName);
    return found == items.end() ? nullptr : found->second;
}

// A running slide show disables every item; with no picture loaded, only Printer Setup, Check for
// Updates and possibly IPTC Info stay enabled. File Properties also needs the picture not to be a
// new, unsaved image.
void TOutputMenus::UpdateEnabled()
{
    const bool idle = !FQueries.IsSlideShowRunning();
    const bool editable = idle && FQueries.IsPictureLoaded();
    // Sets the item of that name in both maps, so the File and popup wallpaper items always agree.
    const auto enable = [this](const QString& name, bool on) {
        for (const auto* items : {&FMainItems, &FPopupItems})
            if (const auto found = items->find(name); found != items->end())
                found->second->setEnabled(on);
    };
    enable(QStringLiteral("SetAsWallpaper"), editable);
    enable(QStringLiteral("Print"), editable);
    enable(QStringLiteral("PrintPreview"), editable);
    enable(QStringLiteral("PrinterSetup"), idle);
    enable(QStringLiteral("CheckForUpdates"), idle);
    enable(QStringLiteral("FileProperties"), editable && !FQueries.IsNewImage());
    enable(QStringLiteral("IptcInfo"), idle && FFileCommands.CanShowIptc());
    FAcquisition.UpdateEnabled();
}

} // namespace orv
