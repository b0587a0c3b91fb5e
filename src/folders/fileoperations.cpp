/*
 * Runs the folder views' file commands against the disk and keeps the open views in step. Copy and
 * cut fill the shared TFileClipboard; paste and drops go through Transfer, which runs one
 * TFileOperation with a progress dialog. Every change first finds the open views of the touched
 * folders with ViewsOf and brackets the work with Hold and Release. Release and the later loops
 * check each QPointer, since a view can be destroyed during the work. Renames of pictures share
 * RenamePictureFile; renaming and trashing the open folder first pass CanChangeFolder.
 */
#include "folders/fileoperations.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/prompter.h"
#include "folders/folderhost.h"
#include "folders/folderviewform.h"
#include "folders/renamedlg.h"
#include "folders/renamerules.h"
#include "platform/fileops/fileoperation.h"
#include "widgets/busycursor.h"

#include <QProgressDialog>

namespace orv {

namespace {

// Drops trailing slashes so "/a/b/" and "/a/b" compare equal; a lone "/" stays "/".
QString Trimmed(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// "/a/b.jpg" gives "/a". Both "/b.jpg" (slash at 0) and "b.jpg" (no slash, -1) give "/".
QString FolderOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// With no slash, lastIndexOf is -1 and the whole path is the name.
QString NameOfPath(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Compares file identities, so two spellings of one file match. Returns false if either lookup
// fails.
bool SameFile(const QString& a, const QString& b)
{
    TNativeFileInfo first, second;
    return NativeFileInfo(a, first) && NativeFileInfo(b, second) && first.FileId == second.FileId;
}

} // namespace

TFileOperations::TFileOperations(TFolderHost& host, TPrompter& prompter, TViewList views, bool publishClipboard,
                                 QWidget* dialogParent, QObject* parent)
    : QObject(parent), FHost(host), FPrompter(prompter), FViews(std::move(views)), FDialogParent(dialogParent),
      FClipboard(publishClipboard)
{
}

// Web folder views are skipped. Each view is added once, even when several given folders match it.
QList<QPointer<TFolderViewForm>> TFileOperations::ViewsOf(const QStringList& folders) const
{
    QList<QPointer<TFolderViewForm>> views;
    for (TFolderViewForm* view : FViews()) {
        if (view->Model().IsWebFolder())
            continue;
        for (const QString& folder : folders) {
            if (Trimmed(view->GetFolder()) == Trimmed(folder)) {
                views << view;
                break;
            }
        }
    }
    return views;
}

void TFileOperations::Hold(const QList<QPointer<TFolderViewForm>>& views)
{
    for (const QPointer<TFolderViewForm>& view : views)
        view->BeginFileOperation();
}

void TFileOperations::Release(const QList<QPointer<TFolderViewForm>>& views)
{
    // A held view may have closed during the operation; its QPointer is then null and it is
    // skipped.
    for (const QPointer<TFolderViewForm>& view : views) {
        if (view)
            view->EndFileOperation();
    }
}

void TFileOperations::ShowError(const QString& text)
{
    ShowMessageBox(FPrompter, text, TMsgDlgType::Error, TMsgDlgBtn::OK);
}

void TFileOperations::CopySelected(TFolderViewForm& view)
{
    const TFolderModel& model = view.Model();
    if (model.GetSelectedCount() == 0)
        return;
    QStringList paths;
    // Selected() yields names; each is mapped to its entry's FileName to get the path put on the
    // clipboard.
    for (const QString& name : model.Selected())
        paths << model.Entry(model.IndexOfName(name)).FileName;
    FClipboard.SetFiles(paths, TClipboardMode::Copy);
}

void TFileOperations::CutSelected(TFolderViewForm& view)
{
    // The selection is set as a copy first, then set again as a cut. With no selection the
    // clipboard is left as it was.
    CopySelected(view);
    if (FClipboard.HasFiles())
        FClipboard.SetFiles(FClipboard.FileClipboard(), TClipboardMode::Cut);
}

bool TFileOperations::PasteHere(TFolderViewForm& view)
{
    if (!FClipboard.HasFiles() || view.Model().IsWebFolder())
        return false;
    view.setFocus();
    // Paths and the move flag must be read before Consume, which sets the mode to None and so
    // makes IsCut false.
    const QStringList paths = FClipboard.FileClipboard();
    const bool move = FClipboard.IsCut();
    // Each copy or cut pastes once.
    FClipboard.Consume();
    return Transfer(paths, view, move);
}

bool TFileOperations::CanDropFromView(const TFolderViewForm& source, const TFolderViewForm& target)
{
    return &source != &target && !target.Model().IsWebFolder() && !source.Model().IsWebFolder()
           && Trimmed(source.GetFolder()) != Trimmed(target.GetFolder());
}

bool TFileOperations::DropFromView(TFolderViewForm& source, TFolderViewForm& target)
{
    if (!CanDropFromView(source, target))
        return false;
    CutSelected(source);
    // The drop replaces the clipboard with the source's selection as a cut and consumes it at
    // once.
    return PasteHere(target);
}

bool TFileOperations::DropFiles(const QStringList& paths, TFolderViewForm& target, bool move)
{
    if (paths.isEmpty() || target.Model().IsWebFolder())
        return false;
    return Transfer(paths, target, move);
}

bool TFileOperations::Transfer(const QStringList& paths, TFolderViewForm& target, bool move)
{
    const TBusyCursor busy;
    const QString targetFolder = target.GetFolder();
    // Holds the target folder plus each distinct source folder, so views at both ends are held.
    // For example, two files from /x and one from /y pasted into /z give /z, /x, /y.
    QStringList folders{targetFolder};
    QList<QByteArray> sources;
    for (const QString& path : paths) {
        sources << EncodeFileName(path);
        if (!folders.contains(FolderOfPath(path)))
            folders << FolderOfPath(path);
    }
    const QList<QPointer<TFolderViewForm>> held = ViewsOf(folders);
    Hold(held);
    TFileOperation operation(move ? TFileOperation::TKind::Move : TFileOperation::TKind::Copy, sources,
                             EncodeFileName(targetFolder));
    // On a name clash the user is asked with the existing file's name and folder; the answer goes
    // back to the operation.
    operation.SetCollisionHandler([this](const QByteArray&, const QByteArray& existing) {
        const QString path = DecodeFileName(existing);
        return FPrompter.AskFileCollision(NameOfPath(path), FolderOfPath(path));
    });
    // Shown only when the work lasts: a few pictures come and go without a flash.
    QProgressDialog progress(move ? QStringLiteral("Moving...") : QStringLiteral("Copying..."),
                             QStringLiteral("Cancel"), 0, 1000, FDialogParent);
    progress.setWindowTitle(move ? QStringLiteral("Move Images") : QStringLiteral("Copy Images"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    // Reaching the maximum must neither hide nor reset the dialog; it is closed explicitly after
    // Run returns.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // Cancel in the dialog stops the running operation.
    connect(&progress, &QProgressDialog::canceled, &operation, &TFileOperation::Cancel);
    connect(&operation, &TFileOperation::Progress, &progress,
            [&progress](qint64 done, qint64 total, int filesDone, int filesTotal, const QByteArray& current) {
                // Numbers the file being worked on, capped at the total: with 5 files and 5 done
                // the label reads "5 of 5".
                progress.setLabelText(QStringLiteral("%1 of %2: %3")
                                          .arg(std::min(filesDone + 1, filesTotal))
                                          .arg(filesTotal)
                                          .arg(DecodeFileName(current)));
                // Scales bytes to 0..1000 in 64-bit before narrowing; 3 MB done of 12 MB gives
                // 250. A zero total shows 0.
                progress.setValue(total > 0 ? int(done * 1000 / total) : 0);
            });
    operation.Run();
    progress.close();
    // Views are released only after the dialog is closed and the operation has finished.
    Release(held);
    if (!operation.Errors().isEmpty())
        ShowError((move ? QStringLiteral("Some pictures could not be moved:\n") : QStringLiteral("Some pictures could not be copied:\n"))
                  + operation.Errors().join(QLatin1Char('\n')));
    // Errors are shown even when part of the work succeeded; the result is the operation's own
    // success flag.
    return operation.Succeeded();
}

void TFileOperations::DeleteSelected(TFolderViewForm& view)
{
    TFolderModel& model = view.Model();
    const QStringList selected = model.Selected();
    if (selected.isEmpty())
        return;
    // A web folder's files are removed for good, so the question says so instead of naming the
    // Trash.
    const bool web = model.IsWebFolder();
    QString question;
    if (web)
        question = selected.size() == 1
                       ? QStringLiteral("Are you sure you want to permanently remove '%1' from your Computer?").arg(selected.first())
                       : QStringLiteral("Are you sure you want to permanently remove these %1 files from your Computer?").arg(selected.size());
    else
        question = selected.size() == 1 ? QStringLiteral("Are you sure you want to move '%1' to the Trash?").arg(selected.first())
                                        : QStringLiteral("Are you sure you want to move these %1 files to the Trash?").arg(selected.size());
    if (ShowMessageBox(FPrompter, question, TMsgDlgType::Confirmation, TMsgDlgBtn::Yes | TMsgDlgBtn::No) != TModalResult::Yes)
        return;
    const TBusyCursor busy;
    // Other views of the folder wait; this one removes each entry as its file goes.
    QList<QPointer<TFolderViewForm>> held;
    if (!web) {
        // The view itself is not held; its controller removes each entry as the file goes.
        held = ViewsOf({view.GetFolder()});
        held.removeAll(QPointer<TFolderViewForm>(&view));
        Hold(held);
    }
    QStringList errors;
    // The host's progress counts down. With 3 files it is set to 3, then 2, 1 and 0 as each file
    // is handled, then 0 of 0 ends it.
    FHost.SetProgress(int(selected.size()), int(selected.size()));
    for (qsizetype i = selected.size() - 1; i >= 0; --i) {
        QString reason;
        if (!view.Controller().RemovePicture(selected[i], true, false, &reason))
            errors << QStringLiteral("\"%1\": %2").arg(selected[i], reason);
        FHost.SetProgress(int(selected.size()), int(i));
    }
    FHost.SetProgress(0, 0);
    Release(held);
    // The selection is refreshed once every file has been tried, and scrolled into view.
    view.Controller().RefreshSelection(TRefreshOption::ScrollIntoView);
    if (!errors.isEmpty())
        ShowError(errors.join(QLatin1Char('\n')));
}

bool TFileOperations::RenamePictureFile(TFolderViewForm& view, const QString& oldName, const QString& newName,
                                        QString& error)
{
    const QString folder = view.GetFolder();
    const QString oldPath = AppendToPath(folder, oldName);
    const QString newPath = AppendToPath(folder, newName);
    // A name taken by another file is refused; on a file system that ignores case the new name
    // of a case-only change is the file itself.
    if (NativeFileExists(newPath) && !SameFile(oldPath, newPath)) {
        error = QLatin1String(NameTakenText);
        return false;
    }
    if (!NativeRenameFile(oldPath, newPath)) {
        error = QLatin1String(RenameFailedText);
        return false;
    }
    // The controller is told only after the file was renamed on disk, so a failed rename leaves
    // the list unchanged.
    view.Controller().RenamePicture(oldName, newName);
    return true;
}

void TFileOperations::RenameSelected(TFolderViewForm& view)
{
    TFolderModel& model = view.Model();
    // Works only with exactly one selected picture, outside web folders.
    if (model.GetSelectedCount() != 1 || model.IsWebFolder())
        return;
    const QString oldName = model.Selected().first();
    // When the picture being renamed is the one shown, unsaved changes are settled first;
    // declining aborts the rename.
    if (view.Controller().IsCurrentView() && FHost.CurrentName() == oldName && !FHost.CheckSaveChanges())
        return;
    // "photo.jpg" gives ext ".jpg" and text "photo". In ".hidden" the dot is at 0 and in "noext"
    // there is none (index -1, clamped to 0), so ext covers the whole name and text keeps the
    // whole name.
    const QString ext = oldName.mid(std::max<qsizetype>(0, oldName.lastIndexOf(QLatin1Char('.'))));
    QString text = oldName.lastIndexOf(QLatin1Char('.')) > 0 ? oldName.left(oldName.size() - ext.size()) : oldName;
    TRenameDlg dialog(FDialogParent ? FDialogParent : &view);
    // The dialog reopens with the last typed text after each refusal, until a rename succeeds,
    // nothing changes or the user cancels.
    for (;;) {
        dialog.PrepareForFile(text, GetFileTypeName(oldName));
        if (dialog.exec() != QDialog::Accepted)
            return;
        text = dialog.Text();
        const TRenameCheck check = DialogRenameTarget(oldName, text);
        QString error = check.Error;
        if (error.isEmpty()) {
            // An empty NewName from the check means nothing to change, which closes the dialog
            // like a success.
            if (check.NewName.isEmpty() || RenamePictureFile(view, oldName, check.NewName, error))
                return;
        }
        FPrompter.ShowError({QStringLiteral("Error"), error, {}, {}, {}, false});
    }
}

bool TFileOperations::RenameInPlace(TFolderViewForm& view, const QString& oldName, const QString& text)
{
    if (view.Model().IsWebFolder())
        return false;
    const TRenameCheck check = InPlaceRenameTarget(oldName, text);
    QString error = check.Error;
    if (error.isEmpty()) {
        // No change: false, with no error shown.
        if (check.NewName.isEmpty())
            return false;
        if (RenamePictureFile(view, oldName, check.NewName, error))
            return true;
    }
    FPrompter.ShowError({QStringLiteral("Error"), error, {}, {}, {}, false});
    return false;
}

bool TFileOperations::CanChangeFolder(TFolderViewForm& view)
{
    // A trimmed size above 1 excludes the root "/". CheckSaveChanges is last, so the user is asked
    // only when the other checks pass.
    return !FHost.SlideShowRunning() && !view.Model().IsWebFolder() && Trimmed(view.GetFolder()).size() > 1
           && FHost.CheckSaveChanges();
}

void TFileOperations::RenameFolder(TFolderViewForm& view)
{
    if (!CanChangeFolder(view))
        return;
    const QString oldPath = Trimmed(view.GetFolder());
    QString text = view.GetDisplayName();
    TRenameDlg dialog(FDialogParent ? FDialogParent : &view);
    for (;;) {
        dialog.PrepareForFolder(text);
        if (dialog.exec() != QDialog::Accepted)
            return;
        text = dialog.Text();
        // An empty name or the current display name ends the dialog without touching the disk.
        if (text.isEmpty() || text == view.GetDisplayName())
            return;
        // The new folder stays in the same parent: "/p/old" renamed to "new" gives "/p/new".
        const QString newPath = AppendToPath(FolderOfPath(oldPath), text);
        QString error;
        if (text.contains(QLatin1Char('/')) || text == QLatin1String(".") || text == QLatin1String(".."))
            error = QStringLiteral("A folder name cannot contain \"/\", nor be \".\" or \"..\".");
        else if (NativeFileExists(newPath) && !SameFile(oldPath, newPath))
            error = QStringLiteral("A file or folder by this name already exists. Please choose a different name.");
        else if (!NativeRenameFile(oldPath, newPath, &error))
            error = QStringLiteral("Unable to rename folder: %1").arg(error);
        if (error.isEmpty()) {
            // Every open view of the old path is pointed at the new one, including the view the
            // command came from.
            for (const QPointer<TFolderViewForm>& other : ViewsOf({oldPath}))
                other->Controller().SetFolder(newPath);
            return;
        }
        ShowError(error);
    }
}

void TFileOperations::DeleteFolder(TFolderViewForm& view)
{
    if (!CanChangeFolder(view))
        return;
    const QString folder = Trimmed(view.GetFolder());
    if (ShowMessageBox(FPrompter,
                       QStringLiteral("Are you sure you want to move the folder '%1' and everything in it to the Trash?")
                           .arg(view.GetDisplayName()),
                       TMsgDlgType::Confirmation, TMsgDlgBtn::Yes | TMsgDlgBtn::No)
        != TModalResult::Yes)
        return;
    const QList<QPointer<TFolderViewForm>> held = ViewsOf({folder});
    Hold(held);
    QString error;
    // Views stay held while the folder is trashed.
    const bool trashed = NativeMoveToTrash(folder, &error);
    // The views close before they look at the disk again, so none reports its folder as vanished.
    if (trashed) {
        for (const QPointer<TFolderViewForm>& other : held) {
            if (other)
                other->CloseWithoutPrompt();
        }
    }
    Release(held);
    // The error is shown after Release, so the held views are running again.
    if (!trashed)
        ShowError(error);
}

} // namespace orv
