/*
 * Builds one folder view's file-command actions and routes its keys, drags and drops to the
 * program's TFileOperations, which is fetched from the host each time it is needed. Operations()
 * is the only way to reach that object. On each call it checks whether the host now hands out a
 * different one and, if so, moves the clipboard-change connection over, so UpdatePasteState keeps
 * following the current clipboard. The event filter sits on the lists, their viewports, the
 * filmstrip parts and the form. It turns key presses into action triggers and drag events into
 * AcceptsDrag and Drop calls. Drop queues the actual work.
 */
#include "folders/folderfilecommands.h"

#include "folders/fileoperations.h"
#include "folders/fileurls.h"
#include "folders/folderhost.h"
#include "folders/folderviewform.h"
#include "folders/picturelistmodel.h"
#include "widgets/thumbnailstrip.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTableView>

namespace orv {

// Parenting to the view means this object is deleted along with it.
TFolderFileCommands::TFolderFileCommands(TFolderViewForm& view, TFolderHost& host)
    : QObject(&view), FView(view), FHost(host)
{
    // Each action looks up the operations object when it is triggered, not when it is built, so it
    // keeps working when the host changes objects; with none, triggering does nothing.
    const auto item = [this](const char* caption, void (TFileOperations::*command)(TFolderViewForm&)) {
        auto* action = new QAction(QLatin1String(caption), this);
        connect(action, &QAction::triggered, this, [this, command] {
            if (TFileOperations* operations = Operations())
                (operations->*command)(FView);
        });
        return action;
    };
    CopyItem = item("Copy Image(s) [Ctrl+C]", &TFileOperations::CopySelected);
    CutItem = item("Cut Image(s) [Ctrl+X]", &TFileOperations::CutSelected);
    // UpdatePasteState later rewrites this caption to the singular or plural form.
    PasteItem = new QAction(QStringLiteral("Paste Images [Ctrl+V]"), this);
    connect(PasteItem, &QAction::triggered, this, [this] {
        if (TFileOperations* operations = Operations())
            operations->PasteHere(FView);
    });
    DeleteItem = item("Delete Image(s) [Del]", &TFileOperations::DeleteSelected);
    RenameItem = item("Rename Image... [Ctrl+Enter]", &TFileOperations::RenameSelected);
    RenameFolderItem = item("Rename Folder...", &TFileOperations::RenameFolder);
    DeleteFolderItem = item("Delete Folder", &TFileOperations::DeleteFolder);

    // In-place renames and the ghosting of cut pictures also go through Operations(); without an
    // operations object a rename is refused and nothing is ghosted.
    FView.ListModel().SetRenameHandler([this](const QString& name, const QString& text) {
        TFileOperations* operations = Operations();
        return operations && operations->RenameInPlace(FView, name, text);
    });
    FView.ListModel().SetGhostTest([this](const QString& path) {
        TFileOperations* operations = Operations();
        return operations && operations->Clipboard().IsCutPath(path);
    });
    // The filter goes on the viewport as well as the view, since Qt delivers mouse and drag events
    // to the viewport but key events to the view.
    for (QAbstractItemView* list : {static_cast<QAbstractItemView*>(FView.ImageView), static_cast<QAbstractItemView*>(FView.ImageIcons)}) {
        list->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        list->setDragDropMode(QAbstractItemView::DragDrop);
        list->setDefaultDropAction(Qt::CopyAction);
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        list->viewport()->setAcceptDrops(true);
    }
    for (QWidget* target : {static_cast<QWidget*>(FView.ThumbView), static_cast<QWidget*>(FView.TopFilmImage),
                            static_cast<QWidget*>(FView.BotFilmImage)}) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
    FView.installEventFilter(this);
    // The first call also connects to the clipboard, because Operations() sets up the link on its
    // first non-null result.
    UpdatePasteState();
}

// Const, yet it rewires FFollowed through const_cast. Because FFollowed is a QPointer, an
// operations object destroyed meanwhile reads as null and no disconnect is attempted.
TFileOperations* TFolderFileCommands::Operations() const
{
    TFileOperations* operations = FHost.FileOperations();
    if (operations != FFollowed) {
        // Follow the clipboard of whichever file commands the host hands out.
        auto* self = const_cast<TFolderFileCommands*>(this);
        if (FFollowed)
            disconnect(&FFollowed->Clipboard(), nullptr, self, nullptr);
        self->FFollowed = operations;
        if (operations)
            connect(&operations->Clipboard(), &TFileClipboard::Changed, self, &TFolderFileCommands::UpdatePasteState);
    }
    return operations;
}

void TFolderFileCommands::UpdatePasteState()
{
    TFileOperations* operations = Operations();
    const bool web = FView.Model().IsWebFolder();
    const bool hasFiles = operations && operations->Clipboard().HasFiles();
    PasteItem->setEnabled(hasFiles && !web);
    // The singular caption is used only when the clipboard holds exactly one file; zero files, or
    // no operations object, gives the plural one.
    PasteItem->setText(operations && operations->Clipboard().FileClipboard().size() == 1 ? QStringLiteral("Paste Image [Ctrl+V]")
                                                                                       : QStringLiteral("Paste Images [Ctrl+V]"));
    // In a web folder Copy and Delete stay enabled; Paste is already disabled by the check above.
    for (QAction* local : {CutItem, RenameItem, RenameFolderItem, DeleteFolderItem})
        local->setEnabled(!web);
    // The set of cut files may have changed, so the list is told to redraw its ghosted entries.
    FView.ListModel().GhostsChanged();
}

bool TFolderFileCommands::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // With Keypad stripped, keypad Enter counts like Return. Ctrl must be the only modifier, so
    // Ctrl+Shift+C is not Copy, while Delete works with any modifiers.
    modifiers &= ~Qt::KeypadModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    QAction* command = nullptr;
    if (key == Qt::Key_Delete)
        command = DeleteItem;
    else if (ctrl && key == Qt::Key_C)
        command = CopyItem;
    else if (ctrl && key == Qt::Key_X)
        command = CutItem;
    else if (ctrl && key == Qt::Key_V)
        command = PasteItem;
    else if (ctrl && (key == Qt::Key_Return || key == Qt::Key_Enter))
        command = RenameItem;
    else if (modifiers == Qt::ShiftModifier && key == Qt::Key_F5) {
        FView.SyncWithDisk();
        return true;
    }
    if (!command)
        return false;
    if (command == PasteItem)
        UpdatePasteState(); // the host may have handed out other file commands meanwhile
    // A disabled command's key is still reported as handled, so the list never acts on it.
    if (command->isEnabled())
        command->trigger();
    return true;
}

void TFolderFileCommands::DragSelection(QWidget* source, const QImage& thumbnail)
{
    const TFolderModel& model = FView.Model();
    QStringList paths;
    // Selected names the model no longer finds are skipped; the drag carries full file paths.
    for (const QString& selected : model.Selected()) {
        const int index = model.IndexOfName(selected);
        if (index >= 0)
            paths << model.Entry(index).FileName;
    }
    auto* drag = new QDrag(source);
    drag->setMimeData(FilesMimeData(paths, false));
    if (!thumbnail.isNull())
        drag->setPixmap(QPixmap::fromImage(thumbnail.scaled(64, 64, Qt::KeepAspectRatio)));
    // exec blocks until the drag ends. Copy is the default, and Move is offered as well.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

TFolderViewForm* TFolderFileCommands::ViewOfDragSource(QObject* dragSource)
{
    // Walking up the parent chain lets a drag from a viewport or filmstrip child map to the form
    // that owns it.
    for (QObject* object = dragSource; object; object = object->parent()) {
        if (auto* view = qobject_cast<TFolderViewForm*>(object))
            return view;
    }
    return nullptr;
}

bool TFolderFileCommands::AcceptsDrag(const QMimeData* mime, QObject* dragSource) const
{
    if (!mime || FView.Model().IsWebFolder() || !Operations())
        return false;
    // A drag from any folder view, this one included, is left to TFileOperations to judge; drags
    // from elsewhere need at least one local path.
    if (TFolderViewForm* source = ViewOfDragSource(dragSource))
        return TFileOperations::CanDropFromView(*source, FView);
    return !LocalPathsOf(*mime).isEmpty();
}

bool TFolderFileCommands::Drop(const QMimeData* mime, QObject* dragSource, Qt::KeyboardModifiers modifiers)
{
    if (!AcceptsDrag(mime, dragSource))
        return false;
    // The work runs after the drag has ended, not inside its event loop.
    const QPointer<TFolderViewForm> source = ViewOfDragSource(dragSource);
    const bool fromView = source != nullptr;
    const QStringList paths = LocalPathsOf(*mime);
    const bool move = modifiers.testFlag(Qt::ShiftModifier);
    QMetaObject::invokeMethod(
        this,
        [this, source, fromView, paths, move] {
            TFileOperations* operations = Operations();
            if (!operations)
                return;
            if (fromView) {
                if (source)
                    operations->DropFromView(*source, FView);
            } else {
                // Whether files from other programs are moved depends on Shift being held at drop
                // time.
                operations->DropFiles(paths, FView, move);
            }
        },
        Qt::QueuedConnection);
    return true;
}

bool TFolderFileCommands::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Only the lists' own keys: the editor of an in-place rename keeps its keys.
        if (watched != FView.ThumbView && watched != FView.ImageView && watched != FView.ImageIcons)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys that HandleKey does not claim return false and pass on to the list.
        return HandleKey(key->key(), key->modifiers());
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (AcceptsDrag(drag->mimeData(), drag->source())) {
            const bool fromView = ViewOfDragSource(drag->source()) != nullptr;
            // The cursor shows Move for drags between views or with Shift held, and Copy
            // otherwise.
            drag->setDropAction(fromView || drag->modifiers().testFlag(Qt::ShiftModifier) ? Qt::MoveAction : Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // The event is consumed even when ignored, so the widget's own drag handling never sees
        // it.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* mime = drop->mimeData();
        QObject* source = drop->source();
        const Qt::KeyboardModifiers modifiers = drop->modifiers();
        if (!AcceptsDrag(mime, source)) {
            drop->ignore();
            return true;
        }
        // The drag's owner removes nothing itself: the move is ours.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Drop checks AcceptsDrag again and then queues the work.
        Drop(mime, source, modifiers);
        return true;
    }
    default:
        return false;
    }
}

} // namespace orv
