/*
 * Builds the cursor tool bar from the ToolButtons table into one exclusive QButtonGroup whose ids
 * are the TViewTool values, and turns each click into SelectCursorTool, which updates the view
 * tools, the magnifier and the selection. When the view tools report a finished selection,
 * SelectionFinished either applies the Red-Eye, Crop or Fish Eye edit at once or hands the
 * selection mask to the edit controller for later effects. Menu actions added by AddSelectionItems
 * and AddPopupItems are kept in FItems by object name, and the update functions do nothing until
 * some are registered. Wand tolerance and mode are clamped, kept in the settings store and pushed
 * to the view tools.
 */
#include "viewer/cursortools.h"

#include "core/settingsstore.h"
#include "viewer/editcommands.h"
#include "viewer/editcontroller.h"
#include "viewer/magnifier.h"
#include "viewer/zoomcontroller.h"
#include "widgets/cursorpanel.h"
#include "widgets/imageview.h"
#include "widgets/toolcursors.h"

#include <QButtonGroup>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace orv {

namespace {

// One tool-bar entry: Name becomes the button's object name, and Hint is split at '|' into tool
// tip and status text.
struct TToolButton {
    TViewTool Tool;
    const char* Name;
    const char* Hint; // tool tip | status text
};

// In tool-bar order; the groups are split after Magnifier and Magic Wand.
const TToolButton ToolButtons[] = {
    {TViewTool::Normal, "SBArrow", "Normal"},
    {TViewTool::Zoom, "SBZoom", "Zoom|Zoom In or Out"},
    {TViewTool::ZoomSelect, "SBZoomSelect", "Zoom Select|Select Part of the Image to Zoom In On"},
    {TViewTool::Hand, "SBHand", "Hand|Grab and Move Images"},
    {TViewTool::Magnifier, "SBMagnifier", "Magnifier|Magnify Part of the Image"},
    {TViewTool::Rectangle, "SBSelectRectangle", "Rectangle Select|Rectangle Select (Hold [ALT] to select a Square)"},
    {TViewTool::Polygon, "SBSelectPolygon", "Polygon Select"},
    {TViewTool::Oval, "SBSelectOval", "Oval Select|Oval Select (Hold [ALT] to select a Circle)"},
    {TViewTool::Lasso, "SBSelectLasso", "Lasso Select"},
    {TViewTool::MagicWand, "SBSelectWand", "Magic Wand Select"},
    {TViewTool::RedEye, "SBRedeye", "Red-Eye Remover|Red-Eye Remover (Hold [ALT] to select a Circle)"},
    {TViewTool::Crop, "SBCrop", "Crop"},
    {TViewTool::FishEye, "SBFishEye", "Fish Eye|Fish Eye"},
};

// The tools whose selection stays for the menus and effects; the others drop it.
bool KeepsSelection(TViewTool tool)
{
    return tool == TViewTool::Rectangle || tool == TViewTool::Polygon || tool == TViewTool::Oval
           || tool == TViewTool::Lasso || tool == TViewTool::MagicWand;
}

// Looks up the Effects menu's "FishEye" command by name and builds its edit for this picture size
// and background, so the tool applies the same effect as the menu entry.
TEdit FishEyeEdit(QSize size, QColor background)
{
    const auto& commands = EditCommands();
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [](const TEditCommand& command) { return command.Name == QLatin1String("FishEye"); });
    return it->Make(size, background);
}

} // namespace

// FViewTools is created in the initializer list, before the body, because the button wiring, the
// signal connections and ReadSettings all use it.
TCursorTools::TCursorTools(TCursorPanel& panel, TImageView& viewer, TZoomController& zoom, TMagnifier& magnifier,
                           TEditController& editor, TSettingsStore& settings, TServices services, QObject* parent)
    : QObject(parent), FPanel(panel), FViewer(viewer), FZoom(zoom), FMagnifier(magnifier), FEditor(editor),
      FSettings(settings), FServices(std::move(services)), FViewTools(new TViewTools(viewer, this)),
      FGroup(new QButtonGroup(this))
{
    QList<QAbstractButton*> group;
    for (const TToolButton& entry : ToolButtons) {
        auto* button = new QToolButton(&panel);
        button->setObjectName(QLatin1String(entry.Name));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(CursorToolIcon(int(entry.Tool)));
        // For example "Zoom|Zoom In or Out" gives the tool tip "Zoom" and the status text "Zoom In
        // or Out"; "Polygon Select" has no '|', so value(1, value(0)) uses it for both.
        const QStringList hint = QString::fromUtf8(entry.Hint).split(QLatin1Char('|'));
        button->setToolTip(hint.value(0));
        button->setStatusTip(hint.value(1, hint.value(0)));
        // The button id is the tool's enum value, so idClicked below can cast it straight back to
        // a TViewTool.
        FGroup->addButton(button, int(entry.Tool));
        FButtons[entry.Tool] = button;
        group.append(button);
        // Closing a group after Magnifier and after Magic Wand gives three groups: Normal to
        // Magnifier (five), Rectangle to Magic Wand (five), and the rest.
        if (entry.Tool == TViewTool::Magnifier || entry.Tool == TViewTool::MagicWand) {
            panel.AddGroup(group);
            group.clear();
        }
    }
    // The last group, Red-Eye, Crop and Fish Eye, has no closing tool and is added once the loop
    // ends.
    panel.AddGroup(group);
    // Matches the button to FTool's initial value Normal.
    FButtons.at(TViewTool::Normal)->setChecked(true);
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int id) { SelectCursorTool(TViewTool(id)); });

    // The guard allows zooming only when CheckAutoFit returns false, the same test
    // SelectCursorTool uses to refuse the zoom tools.
    FViewTools->SetZoomGuard([this] { return !FZoom.CheckAutoFit(); });
    connect(FViewTools, &TViewTools::SelectionChanged, this, &TCursorTools::SelectionFinished);
    connect(FViewTools, &TViewTools::ZoomClicked, this, &TCursorTools::ZoomClicked);
    connect(FViewTools, &TViewTools::ZoomRectChosen, this, [this](const QRectF& rect) { FViewer.ZoomToRect(rect); });
    // Switching auto-fit off leaves nothing for the zoom tools to do until they are chosen again.
    connect(&FZoom, &TZoomController::AutoFitChanged, this, [this](bool autoFit) {
        // Checking a button from code does not emit idClicked, so the tool is also switched by
        // calling SelectCursorTool directly.
        if (!autoFit && (FTool == TViewTool::Zoom || FTool == TViewTool::ZoomSelect)) {
            FButtons.at(TViewTool::Normal)->setChecked(true);
            SelectCursorTool(TViewTool::Normal);
        }
    });
    connect(&FEditor, &TEditController::Changed, this, &TCursorTools::PictureChanged);
    connect(&FViewer, &TImageView::ViewMousePressed, this, [this] {
        if (FViewTools->HasSelection())
            QTimer::singleShot(0, this, &TCursorTools::UpdateSelectionCommands); // after the click has acted
    });
    // Comes last so the stored wand values reach the view tools that now exist.
    ReadSettings();
}

// By the time this runs the group has already pressed the new button, which is why a refused zoom
// tool must re-check the button of the tool still in FTool.
void TCursorTools::SelectCursorTool(TViewTool tool)
{
    if ((tool == TViewTool::Zoom || tool == TViewTool::ZoomSelect) && FZoom.CheckAutoFit()) {
        FButtons.at(FTool)->setChecked(true); // auto-fit stays on: so does the tool before
        return;
    }
    FTool = tool;
    FButtons.at(tool)->setChecked(true);
    FViewTools->SetTool(tool);
    // Only the Fish Eye tool draws an always-round selection.
    FViewTools->SetAlwaysRound(tool == TViewTool::FishEye);
    // Red-Eye, Crop and Fish Eye are left out of KeepsSelection, so choosing them drops any
    // selection, as does choosing a navigation tool.
    if (!KeepsSelection(tool))
        Deselect();
    FMagnifier.SetActive(tool == TViewTool::Magnifier);
    UpdatePopupItems();
    // The Preferences page opens only when the magnifier asks for its options and the service is
    // set; an empty OpenPreferences is skipped.
    if (tool == TViewTool::Magnifier && FMagnifier.ShowOptions() && FServices.OpenPreferences)
        FServices.OpenPreferences(QStringLiteral("Magnifier"));
}

// Each preferences item and its separator are shown only with their own tool: the editing pair
// with Magic Wand, the magnifier pair with Magnifier.
void TCursorTools::UpdatePopupItems()
{
    if (FItems.empty())
        return;
    for (const char* name : {"ViewEditingPreferences", "EditingPreferencesLine"})
        Item(QLatin1String(name))->setVisible(FTool == TViewTool::MagicWand);
    for (const char* name : {"ViewMagnifierPreferences", "MagnifierPreferencesLine"})
        Item(QLatin1String(name))->setVisible(FTool == TViewTool::Magnifier);
}

// Called when TViewTools reports a changed selection. Red-Eye and Fish Eye first pass the mask so
// their edit is limited to it, then drop it; every other tool, and any tool whose selection is
// empty, only passes the mask and refreshes the commands.
void TCursorTools::SelectionFinished()
{
    const bool selected = FViewTools->HasSelection();
    if (selected && FTool == TViewTool::RedEye) {
        PassSelection();
        FEditor.ApplyEdit(RedEyeToolEdit());
        Deselect();
    } else if (selected && FTool == TViewTool::Crop) {
        // The bounds are read before Deselect, which clears the view tools' selection.
        const QRect bounds = FViewTools->Selection().Bounds();
        Deselect();
        FEditor.ApplyEdit(CropEdit(bounds));
    } else if (selected && FTool == TViewTool::FishEye) {
        PassSelection();
        FEditor.ApplyEdit(FishEyeEdit(FViewer.ImageSize(), FEditor.Background()));
        Deselect();
    } else {
        PassSelection();
        UpdateSelectionCommands();
    }
}

void TCursorTools::PassSelection()
{
    // With no selection the controller gets a null QImage, the same value Deselect gives it.
    FEditor.SetSelection(FViewTools->HasSelection() ? FViewTools->Selection().Mask() : QImage());
}

// The view tools, the edit controller and the menu commands are cleared or updated in that order,
// so the commands see the selection already gone.
void TCursorTools::Deselect()
{
    FViewTools->Deselect();
    FEditor.SetSelection(QImage());
    UpdateSelectionCommands();
}

void TCursorTools::InvertSelection()
{
    // Without a selection there is nothing to invert and no command to update.
    if (!FViewTools->HasSelection())
        return;
    FViewTools->InvertSelection();
    PassSelection();
    UpdateSelectionCommands();
}

void TCursorTools::CropToSelection()
{
    // Refused while the slide show timer runs, the same condition that disables the menu item.
    if (!FViewTools->HasSelection() || FServices.SlideShowTimerOn())
        return;
    const QRect bounds = FViewTools->Selection().Bounds();
    Deselect(); // the cropped picture has other pixels
    FEditor.ApplyEdit(CropEdit(bounds));
}

void TCursorTools::PictureChanged()
{
    // A selection belongs to the picture it was drawn on. The edit controller holds the same
    // selection and drops it when another picture is shown or an edit changes the size.
    if (!FViewTools->Selection().IsEmpty()
        && (FViewTools->Selection().PictureSize() != FViewer.ImageSize() || FEditor.Selection().isNull())) {
        Deselect();
        // Deselect has already updated the commands.
        return;
    }
    UpdateSelectionCommands();
}

void TCursorTools::ZoomClicked(const QPoint& viewPoint, bool zoomIn)
{
    // The step is +10 or -10; an empty result means no further zoom step, and the click then does
    // nothing.
    if (const std::optional<double> zoom = TZoomController::SteppedZoom(FViewer.Zoom(), zoomIn ? 10 : -10))
        FViewer.ZoomAt(*zoom, viewPoint);
}

void TCursorTools::UpdateSelectionCommands()
{
    if (FItems.empty())
        return;
    // The Selection menu commands need the slide show timer off, a picture shown and a selection
    // present.
    const bool enabled = !FServices.SlideShowTimerOn() && FViewer.HasImage() && FViewTools->HasSelection();
    for (const char* name : {"Deselect", "InvertSelection", "CropSelection"})
        Item(QLatin1String(name))->setEnabled(enabled);
    // Print and Copy are enabled only when their service function is set.
    Item(QStringLiteral("PrintSelection"))->setEnabled(enabled && FServices.PrintSelection);
    Item(QStringLiteral("CopySelection"))->setEnabled(enabled && FServices.CopySelection);
}

void TCursorTools::SetToolsEnabled(bool enabled)
{
    FPanel.setEnabled(enabled);
    // Switching back to Normal also drops a selection a navigation tool cannot keep; enabling
    // again leaves the tool at Normal.
    if (!enabled && FTool != TViewTool::Normal)
        SelectCursorTool(TViewTool::Normal);
    UpdateSelectionCommands();
}

bool TCursorTools::SuppressesContextMenu() const
{
    // True only with the Zoom tool, and then whenever CursorBarVisible is unset or returns true;
    // an unset service therefore always suppresses the menu.
    return FTool == TViewTool::Zoom && (!FServices.CursorBarVisible || FServices.CursorBarVisible());
}

void TCursorTools::AddSelectionItems(QMenu* menu)
{
    // Each action is recorded in FItems under its object name, so Item and the update functions
    // can find it; adding a second menu replaces the entries with its actions.
    const auto add = [this, menu](const QString& caption, const QString& name, std::function<void()> handler) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, std::move(handler));
        FItems[name] = item;
    };
    add(QStringLiteral("Deselect"), QStringLiteral("Deselect"), [this] { Deselect(); });
    add(QStringLiteral("Invert Selection"), QStringLiteral("InvertSelection"), [this] { InvertSelection(); });
    add(QStringLiteral("Crop"), QStringLiteral("CropSelection"), [this] { CropToSelection(); });
    menu->addSeparator();
    add(QStringLiteral("Print..."), QStringLiteral("PrintSelection"), [this] {
        if (FServices.PrintSelection)
            FServices.PrintSelection();
    });
    add(QStringLiteral("Copy to Clipboard"), QStringLiteral("CopySelection"), [this] {
        if (FServices.CopySelection)
            FServices.CopySelection();
    });
    // Sets the new items' enabled state from the current selection right away.
    UpdateSelectionCommands();
}

void TCursorTools::AddPopupItems(QMenu* popup)
{
    // The items go before the menu's current first action so they appear at the top in call order;
    // on an empty menu value(0) is nullptr and Qt appends them instead.
    QAction* first = popup->actions().value(0);
    const auto add = [this, popup, first](const QString& caption, const QString& name, const QString& page) {
        auto* item = new QAction(caption, popup);
        item->setObjectName(name);
        // The enabled state is fixed when the item is added, from whether OpenPreferences is set
        // at that moment.
        item->setEnabled(bool(FServices.OpenPreferences));
        connect(item, &QAction::triggered, this, [this, page] {
            if (FServices.OpenPreferences)
                FServices.OpenPreferences(page);
        });
        popup->insertAction(first, item);
        FItems[name] = item;
    };
    const auto line = [this, popup, first](const QString& name) {
        QAction* separator = popup->insertSeparator(first);
        separator->setObjectName(name);
        FItems[name] = separator;
    };
    add(QStringLiteral("View Editing Preferences..."), QStringLiteral("ViewEditingPreferences"), QStringLiteral("Editing"));
    line(QStringLiteral("EditingPreferencesLine"));
    add(QStringLiteral("View Magnifier Preferences..."), QStringLiteral("ViewMagnifierPreferences"),
        QStringLiteral("Magnifier"));
    line(QStringLiteral("MagnifierPreferencesLine"));
    // Hides at once the pair that does not belong to the current tool.
    UpdatePopupItems();
}

// Returns nullptr for a name that was never added.
QAction* TCursorTools::Item(const QString& objectName) const
{
    const auto it = FItems.find(objectName);
    return it == FItems.end() ? nullptr : it->second;
}

void TCursorTools::ReadSettings()
{
    // Going through SetWand clamps whatever the settings store holds.
    SetWand(FSettings.ReadInt("WandTolerance"), FSettings.ReadInt("WandMode"));
}

void TCursorTools::WriteSettings() const
{
    FSettings.WriteInt("WandTolerance", FWandTolerance);
    FSettings.WriteInt("WandMode", FWandMode);
}

// Clamps tolerance to 0..255 and mode to 0..2 before storing them, so WriteSettings only ever
// writes clamped values; for example a tolerance of 300 becomes 255 and a mode of -1 becomes 0.
void TCursorTools::SetWand(int tolerance, int mode)
{
    FWandTolerance = std::clamp(tolerance, 0, 255);
    FWandMode = std::clamp(mode, 0, 2);
    FViewTools->SetWand(FWandTolerance, TWandMode(FWandMode));
}

} // namespace orv
