/*
 * Builds the undo, redo and command items of the menus from EditCommands() and keeps their text
 * and enabling in step with the edit controller's signals. Each command gets an item in its main
 * menu. Rotations and flips also get one in the context menu when that menu exists, and both items
 * call the same handler by command index. Preview commands open a dialog through FPreviewRunner
 * and apply its chosen effect as one edit; the others go straight to TEditController::Run.
 */
#include "viewer/editmenus.h"

#include "viewer/editcontroller.h"
#include "viewer/effectpreviewdlg.h"

#include <QAction>
#include <QMenu>

namespace orv {

TEditMenus::TEditMenus(TEditController& editor, TMenus menus, QObject* parent)
    : QObject(parent), FEditor(editor), FDialogParent(menus.Edit->window()),
      FPreviewRunner([](TEffectPreviewDlg& dialog) { return dialog.exec() == QDialog::Accepted; })
{
    FUndo = menus.Edit->addAction(QString());
    FUndo->setObjectName(QStringLiteral("Undo"));
    connect(FUndo, &QAction::triggered, &FEditor, &TEditController::UndoEdit);
    FRedo = menus.Edit->addAction(QString());
    FRedo->setObjectName(QStringLiteral("Redo"));
    connect(FRedo, &QAction::triggered, &FEditor, &TEditController::RedoEdit);
    // Undo and Redo can be found through Item, like the command items.
    FItems[FUndo->objectName()] = FUndo;
    FItems[FRedo->objectName()] = FRedo;

    QMenu* rotate = menus.Image->addMenu(QStringLiteral("Rotate"));
    QMenu* flip = menus.Image->addMenu(QStringLiteral("Flip"));
    QMenu* colorFormat = menus.Image->addMenu(QStringLiteral("Color Format"));
    QMenu* popupRotate = menus.PopupRotate;
    QMenu* popupFlip = menus.PopupFlip;
    // These submenus are enabled as a whole by editability alone; the Effects menu is not among
    // them.
    FEditableMenus = {rotate, flip, colorFormat};
    for (QMenu* menu : {popupRotate, popupFlip})
        if (menu)
            FEditableMenus.append(menu);

    const QList<TEditCommand>& commands = EditCommands();
    for (int index = 0; index < commands.size(); ++index) {
        const TEditCommand& command = commands[index];
        const auto add = [&](QMenu* menu, bool main) {
            if (!menu)
                return;
            QAction* item = menu->addAction(command.Caption);
            item->setObjectName(command.Name);
            // Captures the index, not a reference; the table is looked up again each time the item
            // fires.
            connect(item, &QAction::triggered, &FEditor, [this, index] {
                const TEditCommand& chosen = EditCommands()[index];
                if (chosen.Preview == TPreview::None)
                    FEditor.Run(chosen);
                else
                    OpenPreview(chosen);
            });
            // Every item of the command, including context menu copies, so that UpdateCommands can
            // enable it.
            FCommandItems.emplace(index, item);
            if (main)
                FItems[command.Name] = item;
        };
        switch (command.Menu) {
        case TEditMenu::Rotate:
            add(rotate, true);
            add(popupRotate, false);
            break;
        case TEditMenu::Flip:
            add(flip, true);
            add(popupFlip, false);
            break;
        case TEditMenu::ColorFormat:
            add(colorFormat, true);
            break;
        case TEditMenu::Effects:
            add(menus.Effects, true);
            break;
        }
    }
    connect(&FEditor, &TEditController::UndoCaptionsChanged, this, &TEditMenus::UpdateUndoItems);
    connect(&FEditor, &TEditController::Changed, this, &TEditMenus::UpdateCommands);
    // Sets the first captions and enabling before any signal arrives.
    UpdateUndoItems();
    UpdateCommands();
}

void TEditMenus::OpenPreview(const TEditCommand& command)
{
    // The dialog is not opened while an edit runs, whereas Run queues the command.
    if (!FEditor.Allows(command.Rule) || FEditor.IsBusy())
        return;
    const QColor background = FEditor.Background();
    QString caption, undoCaption;
    QList<TEffectPreviewDlg::TPage> pages;
    switch (command.Preview) {
    case TPreview::FreeRotate:
        caption = QStringLiteral("Free Rotate");
        undoCaption = caption;
        pages = TEffectPreviewDlg::RotatePages(background);
        break;
    case TPreview::AdjustColors:
        caption = QStringLiteral("Adjust Colors & Lighting");
        undoCaption = QStringLiteral("Color Adjustment");
        pages = TEffectPreviewDlg::ColorPages();
        break;
    default:
        caption = QStringLiteral("More Special Effects");
        undoCaption = QStringLiteral("Special Effect");
        pages = TEffectPreviewDlg::SpecialEffectPages();
        break;
    }
    TEffectPreviewDlg dialog(caption, pages, FEditor.Picture(), FDialogParent);
    if (!FPreviewRunner(dialog))
        return;
    // With Inverse empty, KeepAutoSave false and no Turn, the undo step keeps the whole picture
    // and auto-save is no longer allowed.
    TEdit edit;
    edit.Caption = undoCaption;
    edit.Effect = dialog.ChosenEffect();
    // Free rotation always acts on the whole picture. Colour adjustments and special effects act
    // inside the selection, reading 8 pixels of context around it.
    edit.OnSelection = command.Preview != TPreview::FreeRotate;
    edit.SelectionMargin = 8;
    FEditor.ApplyEdit(edit);
}

void TEditMenus::UpdateUndoItems()
{
    FUndo->setText(FEditor.UndoItemCaption());
    FUndo->setEnabled(FEditor.CanUndo());
    FRedo->setText(FEditor.RedoItemCaption());
    FRedo->setEnabled(FEditor.CanRedo());
}

void TEditMenus::UpdateCommands()
{
    const QList<TEditCommand>& commands = EditCommands();
    for (const auto& [index, item] : FCommandItems)
        item->setEnabled(FEditor.Allows(commands[index].Rule));
    const bool editable = FEditor.IsEditable();
    for (QMenu* menu : FEditableMenus)
        menu->setEnabled(editable);
}

QAction* TEditMenus::Item(const QString& objectName) const
{
    const auto found = FItems.find(objectName);
    return found == FItems.end() ? nullptr : found->second;
}

} // namespace orv
