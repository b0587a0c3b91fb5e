#pragma once

#include "widgets/viewtools.h"

#include <QObject>

#include <functional>
#include <map>

class QAction;
class QButtonGroup;
class QMenu;
class QToolButton;

namespace orv {

class TCursorPanel;
class TEditController;
class TImageView;
class TMagnifier;
class TSettingsStore;
class TZoomController;

/// The cursor tools of the main window: the buttons of the cursor tool bar, what choosing one
/// does (SelectCursorTool), what a finished selection does with the Red-Eye, Crop and Fish Eye
/// tools, the Selection menu, the context-menu items of the Magic Wand and Magnifier tools, and
/// the magic-wand settings. The mouse work itself is the view's (TViewTools).
class TCursorTools : public QObject {
    Q_OBJECT

public:
    struct TServices {
        std::function<bool()> SlideShowTimerOn;
        /// The tool bar is shown: the Zoom tool's right click then takes the context menu's place.
        std::function<bool()> CursorBarVisible;
        /// Opens the Preferences dialog on a page ("Editing", "Magnifier"); empty until it exists.
        std::function<void(const QString& page)> OpenPreferences;
        /// The Selection menu's "Print..." and "Copy to Clipboard"; empty leaves them disabled.
        std::function<void()> PrintSelection;
        std::function<void()> CopySelection;
    };

    TCursorTools(TCursorPanel& panel, TImageView& viewer, TZoomController& zoom, TMagnifier& magnifier,
                 TEditController& editor, TSettingsStore& settings, TServices services, QObject* parent = nullptr);

    TViewTool Tool() const { return FTool; }
    QToolButton* Button(TViewTool tool) const { return FButtons.at(tool); }
    TViewTools& ViewTools() { return *FViewTools; }

    /// What a click on a tool button does (after the group has pressed it).
    void SelectCursorTool(TViewTool tool);
    /// Removes the selection and updates the selection commands.
    void Deselect();
    void InvertSelection();
    /// The Selection menu's "Crop": the picture cropped to the selection's bounds.
    void CropToSelection();
    /// The Selection menu's items are enabled with the slide show timer off, a picture loaded
    /// and a selection present.
    void UpdateSelectionCommands();
    /// Off while the slide show or the GIF animation runs; the Normal tool is chosen then.
    void SetToolsEnabled(bool enabled);
    /// The Zoom tool takes right clicks while the cursor tool bar is shown.
    bool SuppressesContextMenu() const;

    /// Fills a Selection menu.
    void AddSelectionItems(QMenu* menu);
    /// Puts "View Editing Preferences..." and "View Magnifier Preferences..." at the top of the
    /// viewer's context menu, each shown only with its tool.
    void AddPopupItems(QMenu* popup);
    QAction* Item(const QString& objectName) const;

    /// "WandTolerance" and "WandMode".
    void ReadSettings();
    void WriteSettings() const;
    int WandTolerance() const { return FWandTolerance; }
    int WandMode() const { return FWandMode; }
    /// From the Preferences dialog.
    void SetWand(int tolerance, int mode);

    /// The picture changed under the tools (load, page, an edit that changes its size).
    void PictureChanged();

private:
    void SelectionFinished();
    void ZoomClicked(const QPoint& viewPoint, bool zoomIn);
    void UpdatePopupItems();
    /// Tells the edit controller what the effects are limited to.
    void PassSelection();

    TCursorPanel& FPanel;
    TImageView& FViewer;
    TZoomController& FZoom;
    TMagnifier& FMagnifier;
    TEditController& FEditor;
    TSettingsStore& FSettings;
    TServices FServices;
    TViewTools* FViewTools;
    QButtonGroup* FGroup;
    std::map<TViewTool, QToolButton*> FButtons;
    std::map<QString, QAction*> FItems;
    TViewTool FTool = TViewTool::Normal;
    int FWandTolerance = 15;
    int FWandMode = 0;
};

} // namespace orv
