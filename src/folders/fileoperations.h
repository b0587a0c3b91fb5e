#pragma once

#include "folders/fileclipboard.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QWidget;

namespace orv {

class TFolderHost;
class TFolderViewForm;
class TPrompter;

/// The file commands of the folder views: copy, cut and paste through the shared file clipboard,
/// drops, delete to the trash, rename of pictures and of the open folder. One for the program,
/// held by the main window. Each change brackets the views of the folders it touches with
/// BeginFileOperation/EndFileOperation, so every view of them follows without a full reload.
class TFileOperations : public QObject {
    Q_OBJECT

public:
    /// The open folder views, in opening order.
    using TViewList = std::function<QList<TFolderViewForm*>()>;

    /// publishClipboard: mirror the file clipboard on the system clipboard.
    TFileOperations(TFolderHost& host, TPrompter& prompter, TViewList views, bool publishClipboard = true,
                    QWidget* dialogParent = nullptr, QObject* parent = nullptr);

    TFileClipboard& Clipboard() { return FClipboard; }

    void CopySelected(TFolderViewForm& view);
    void CutSelected(TFolderViewForm& view);
    /// Copies or moves the clipboard's files into the view's folder; they can be pasted once.
    bool PasteHere(TFolderViewForm& view);
    /// A drag from another view may land here: not a web folder, not the same folder.
    static bool CanDropFromView(const TFolderViewForm& source, const TFolderViewForm& target);
    /// A drop from another view moves its selection here (and replaces the clipboard).
    bool DropFromView(TFolderViewForm& source, TFolderViewForm& target);
    /// Files dropped from another program: copied, or moved when asked (Shift).
    bool DropFiles(const QStringList& paths, TFolderViewForm& target, bool move);
    void DeleteSelected(TFolderViewForm& view);
    /// The rename dialog for the one selected picture (asks again after an error).
    void RenameSelected(TFolderViewForm& view);
    /// A name edited in the list; false (with the error shown) keeps the old name.
    bool RenameInPlace(TFolderViewForm& view, const QString& oldName, const QString& text);
    /// Whether RenameFolder and DeleteFolder may act on the view now.
    bool CanChangeFolder(TFolderViewForm& view);
    void RenameFolder(TFolderViewForm& view);
    void DeleteFolder(TFolderViewForm& view);

private:
    /// Copies or moves paths into target's folder with a progress dialog; errors are shown.
    bool Transfer(const QStringList& paths, TFolderViewForm& target, bool move);
    /// Every open view of one of these folders.
    QList<QPointer<TFolderViewForm>> ViewsOf(const QStringList& folders) const;
    void Hold(const QList<QPointer<TFolderViewForm>>& views);
    void Release(const QList<QPointer<TFolderViewForm>>& views);
    /// Renames a picture after the checks shared by the dialog and the list; error names the refusal.
    bool RenamePictureFile(TFolderViewForm& view, const QString& oldName, const QString& newName, QString& error);
    void ShowError(const QString& text);

    TFolderHost& FHost;
    TPrompter& FPrompter;
    TViewList FViews;
    QWidget* FDialogParent;
    TFileClipboard FClipboard;
};

} // namespace orv
