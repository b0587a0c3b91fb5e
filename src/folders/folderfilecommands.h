#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QImage;
class QMimeData;
class QWidget;

namespace orv {

class TFileOperations;
class TFolderHost;
class TFolderViewForm;

/// One folder view's file commands: its menu items, its keys (whichever of its controls has the
/// focus), the paste item's state, the list's in-place rename, and drops on its presentations.
/// The work itself is the program's TFileOperations, reached through the host.
class TFolderFileCommands : public QObject {
    Q_OBJECT

public:
    TFolderFileCommands(TFolderViewForm& view, TFolderHost& host);

    QAction* CopyItem;
    QAction* CutItem;
    QAction* PasteItem;
    QAction* DeleteItem;
    QAction* RenameItem;
    QAction* RenameFolderItem;
    QAction* DeleteFolderItem;

    /// Follows the file clipboard: paste enabled and captioned, cut pictures ghosted.
    void UpdatePasteState();
    /// Handles a file-command key; true when it was one.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    /// A drag over this view (or the tab holding it) may drop here.
    bool AcceptsDrag(const QMimeData* mime, QObject* dragSource) const;
    /// Views move between them; files from other programs are copied, moved with Shift.
    bool Drop(const QMimeData* mime, QObject* dragSource, Qt::KeyboardModifiers modifiers);
    /// Drags the selected pictures from source (as files, so other programs take them too),
    /// showing thumbnail; returns when the drag ends.
    void DragSelection(QWidget* source, const QImage& thumbnail);
    /// The folder view a drag came from, if it came from one.
    static TFolderViewForm* ViewOfDragSource(QObject* dragSource);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFileOperations* Operations() const;
    void Connect();

    TFolderViewForm& FView;
    TFolderHost& FHost;
    QPointer<TFileOperations> FFollowed;
};

} // namespace orv
