#pragma once

#include <QObject>

#include <functional>
#include <map>

class QAction;
class QMenu;

namespace orv {

class TEditController;
class TEffectPreviewDlg;
struct TEditCommand;

/// The editing items of the menus: "Undo" and "Redo" in the Edit menu, the rotations, flips and
/// colour formats of the Image menu, the Effects menu, and the rotations and flips of the
/// viewer's context menu. Their captions and enabling follow the edit controller.
class TEditMenus : public QObject {
    Q_OBJECT

public:
    struct TMenus {
        QMenu* Edit = nullptr;
        QMenu* Image = nullptr;
        QMenu* Effects = nullptr;
        QMenu* PopupRotate = nullptr; ///< the context menu's "Rotate" and "Flip"
        QMenu* PopupFlip = nullptr;
    };

    TEditMenus(TEditController& editor, TMenus menus, QObject* parent = nullptr);

    /// Enables each item by the picture's state, format and size.
    void UpdateCommands();
    /// The main menu's item of that object name ("Undo", "Redo", "RotateCW", "Negative", ...).
    QAction* Item(const QString& objectName) const;
    /// Shows a preview dialog and tells whether it was confirmed (modal unless a test answers).
    void SetPreviewRunner(std::function<bool(TEffectPreviewDlg&)> runner) { FPreviewRunner = std::move(runner); }

private:
    void UpdateUndoItems();
    /// "Free Rotate...", "Adjust Colors && Lighting...", "More Special Effects...".
    void OpenPreview(const TEditCommand& command);

    TEditController& FEditor;
    QAction* FUndo = nullptr;
    QAction* FRedo = nullptr;
    std::map<QString, QAction*> FItems;
    // Every item of a command, main and context menu alike, with the command's index.
    std::multimap<int, QAction*> FCommandItems;
    QList<QMenu*> FEditableMenus;
    QWidget* FDialogParent = nullptr;
    std::function<bool(TEffectPreviewDlg&)> FPreviewRunner;
};

} // namespace orv
