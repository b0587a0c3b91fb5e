/*
 * Connects a folder model to the window host. Each navigation or selection change goes to the
 * model first. RefreshSelection then broadcasts it to the views, shows the current picture through
 * the host when asked to or when this is the window's current view, and updates commands and
 * status. A folder is listed either synchronously through LoadFolder or on the thread pool through
 * StartListing. A generation counter drops progress and results from any listing overtaken by a
 * newer one or by a synchronous load, and while a background listing is out, the name to select is
 * held until it arrives.
 */
#include "folders/folderviewcontroller.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "folders/folderhost.h"
#include "folders/foldermodel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <memory>

namespace orv {

TFolderViewController::TFolderViewController(TFolderModel& model, TFolderHost& host, QObject* parent)
    : QObject(parent), FModel(model), FHost(host)
{
    // Every selection change reaches the command state, whatever caused it.
    connect(&FModel, &TFolderModel::SelectionChanged, this, &TFolderViewController::UpdateCommands);
    // An added entry changes the count shown, so the caption and status are updated.
    connect(&FModel, &TFolderModel::EntryAdded, this, [this] { FHost.UpdateCaptionAndStatus(); });
}

bool TFolderViewController::IsCurrentView() const
{
    return FHost.CurrentFolderView() == this;
}

QString TFolderViewController::GetFolder() const { return FModel.GetFolder(); }
int TFolderViewController::GetCount() const { return FModel.GetCount(); }
int TFolderViewController::IndexOfName(const QString& name) const { return FModel.IndexOfName(name); }
// QStringList::value returns an empty string for an index out of range, so -1 gives an empty name.
QString TFolderViewController::NameAt(int index) const { return FModel.Names().value(index); }
QString TFolderViewController::GetCurrentName() const { return FModel.CurrentName(); }
QString TFolderViewController::GetCaption(const QString& name) const { return FModel.GetCaption(name); }
QString TFolderViewController::GetSourceAddress(const QString& name) const { return FModel.GetSourceAddress(name); }
QString TFolderViewController::GetTitlePath() const { return FModel.GetTitlePath(); }
int TFolderViewController::GetSelectedCount() const { return FModel.GetSelectedCount(); }
bool TFolderViewController::IsWebFolder() const { return FModel.IsWebFolder(); }

void TFolderViewController::GoNext()
{
    if (FModel.GoNext())
        RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
}

void TFolderViewController::GoPrevious()
{
    // The backwards flag is set only for the move and its display, and it is cleared even when
    // nothing moved.
    FHost.SetMovingBackwards(true);
    if (FModel.GoPrevious())
        RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
    FHost.SetMovingBackwards(false);
}

void TFolderViewController::GoFirst()
{
    if (FModel.GoFirst())
        RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
}

void TFolderViewController::GoLast()
{
    if (FModel.GoLast())
        RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
}

void TFolderViewController::PageBack(int step)
{
    if (FModel.PageBack(step))
        RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
}

void TFolderViewController::PageForward(int step)
{
    if (FModel.PageForward(step))
        RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
}

void TFolderViewController::SelectAll()
{
    FModel.SelectAll();
    RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
}

void TFolderViewController::Click(const QString& name, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // A name the model cannot find, either exactly or ignoring case, is ignored without any
    // refresh.
    if (FModel.IndexOfName(name) < 0)
        return;
    FModel.ApplyClick(name, button, modifiers);
    RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
}

void TFolderViewController::TakeFilmstripSelection(const std::vector<int>& indexes)
{
    FModel.TakeSelection(indexes);
    // SkipFilmstrip marks that this selection came from the filmstrip; TakeListSelection does the
    // same for the list with SkipList.
    RefreshSelection(TRefreshOption::SkipFilmstrip | TRefreshOption::Show | TRefreshOption::ScrollIntoView);
}

void TFolderViewController::TakeListSelection(const QStringList& selectedInListOrder)
{
    FModel.MergeSelection(selectedInListOrder);
    RefreshSelection(TRefreshOption::SkipList | TRefreshOption::Show | TRefreshOption::ScrollIntoView);
}

bool TFolderViewController::DeletePicture(const QString& name, QString* errorText)
{
    // Show is false here, so the next picture is displayed only when this is the window's current
    // view.
    return RemovePicture(name, true, false, errorText);
}

bool TFolderViewController::DeletesToTrash() const
{
    return FModel.DeletesToTrash();
}

void TFolderViewController::CloseWithoutPrompt()
{
    FNoClosePrompt = true;
    emit CloseRequested();
}

bool TFolderViewController::OpenFolder(const QString& path, QString* errorText, TLoadMode mode)
{
    // The path is split at its last slash: '/pics/a.jpg' gives folder '/pics' and name 'a.jpg'.
    // '/a.jpg' (slash at 0) gives folder '/', and a path with no slash (-1) gives folder '/' with
    // the whole path as the name.
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    FModel.SetFolder(slash <= 0 ? QStringLiteral("/") : path.left(slash));
    const QString selectName = path.mid(slash + 1);
    if (mode == TLoadMode::Background) {
        // Returns true at once; whether the folder was read is reported later through
        // ListingLoaded.
        StartListing(selectName);
        return true;
    }
    QString error;
    const bool loaded = LoadFolder(selectName, &error);
    UpdateCommands();
    RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
    if (errorText)
        *errorText = error;
    emit ListingLoaded(loaded, error);
    return loaded;
}

void TFolderViewController::StartListing(const QString& selectName)
{
    // Each start takes a new generation, and anything posted back with an older one is dropped.
    const quint64 generation = ++FGeneration;
    FLoading = true;
    FListingSelectName = selectName;
    // The view is empty until the listing is there, not showing the pictures of before.
    if (FModel.GetCount() > 0)
        FModel.TakeListing({}, QStringLiteral("/NONE/"));
    // The worker posts to the application, which outlives it; whether this view still wants the
    // news is decided back on the UI thread.
    QPointer<TFolderViewController> self(this);
    // Runs on the worker. Each value is posted to the UI thread and emitted only if the controller
    // still exists and no newer listing has started.
    auto progress = [self, generation](int maximum, int value) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, maximum, value] {
            if (self && self->FGeneration == generation)
                emit self->FModel.LoadProgress(maximum, value);
        }, Qt::QueuedConnection);
    };
    // The folder, web flag and sort are captured by value now, so the worker does not read the
    // model.
    QThreadPool::globalInstance()->start([self, generation, progress, folder = FModel.GetFolder(),
                                          web = FModel.IsWebFolder(), key = FModel.SortKey(),
                                          ascending = FModel.SortAscending()] {
        // The listing travels to the UI thread in a shared pointer and is moved out of it into
        // ListingArrived there.
        auto listing = std::make_shared<TFolderModel::TListing>(
            TFolderModel::ListFolder(folder, web, key, ascending, progress));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, listing] {
            if (self && self->FGeneration == generation)
                self->ListingArrived(std::move(*listing));
        }, Qt::QueuedConnection);
    });
}

void TFolderViewController::ListingArrived(TFolderModel::TListing listing)
{
    // With no listing out any more, SelectAndShow selects directly again.
    FLoading = false;
    const bool listed = listing.Listed;
    const QString error = listed ? QString() : listing.ErrorText;
    // The held name chooses the selection; SelectAndShow may have replaced it while the listing
    // was out.
    FModel.TakeListing(std::move(listing), FListingSelectName);
    UpdateCommands();
    // Only the window's current view shows its picture: a folder opened before another one must
    // not take the viewer back when its listing arrives later.
    RefreshSelection(TRefreshOption::ScrollIntoView);
    emit ListingLoaded(listed, error);
}

bool TFolderViewController::LoadFolder(const QString& selectName, QString* errorText)
{
    // A listing still under way would overwrite this newer one.
    ++FGeneration;
    // After a synchronous load no listing is out, so a later SelectAndShow acts on the model at
    // once.
    FLoading = false;
    const bool loaded = FModel.LoadFolder(selectName, errorText);
    RefreshSelection(TRefreshOption::ScrollIntoView);
    return loaded;
}

void TFolderViewController::SelectAndShow(const QString& name)
{
    if (FLoading) {
        FListingSelectName = name; // the listing under way selects it when it arrives
        return;
    }
    FModel.SelectOnly(name);
    const QString current = FModel.CurrentName();
    // Stops when nothing was selected or the host already shows this very path.
    if (current.isEmpty() || AppendToPath(FModel.GetFolder(), current) == FHost.CurrentPath())
        return;
    // Shows the picture only when HoldPicture or CheckSaveChanges returns true.
    if (FHost.HoldPicture() || FHost.CheckSaveChanges())
        RefreshSelection(TRefreshOption::Show | TRefreshOption::ScrollIntoView);
}

void TFolderViewController::SetSort(TSortKey key, bool ascending)
{
    FModel.SetSort(key, ascending);
    RefreshSelection(TRefreshOption::ScrollIntoView);
}

void TFolderViewController::ClickColumnHeader(int column)
{
    FModel.ClickColumnHeader(column);
    RefreshSelection(TRefreshOption::ScrollIntoView);
}

bool TFolderViewController::RemovePicture(const QString& name, bool deleteFile, bool show, QString* errorText)
{
    // A name that is not listed counts as removed: true is returned without touching the model.
    if (FModel.IndexOfName(name) < 0)
        return true;
    if (!FModel.RemovePicture(name, deleteFile, errorText))
        return false;
    UpdateCommands();
    // TRefreshOptions wraps the single flag so that both branches have the same type.
    RefreshSelection(show ? TRefreshOption::ScrollIntoView | TRefreshOption::Show
                          : TRefreshOptions(TRefreshOption::ScrollIntoView));
    return true;
}

void TFolderViewController::RenamePicture(const QString& oldName, const QString& newName)
{
    // The host is told before the model renames, while the host's current name still equals the
    // old one.
    if (IsCurrentView() && FHost.CurrentName() == oldName)
        FHost.CurrentPictureRenamed(newName);
    FModel.RenamePicture(oldName, newName);
}

void TFolderViewController::SetFolder(const QString& path)
{
    const QString oldFolder = FModel.GetFolder();
    FModel.SetFolder(path);
    const QString folder = FModel.GetFolder();
    // The host's path follows only when there was a folder before, it really changed, and this is
    // the window's current view.
    if (oldFolder.isEmpty() || folder == oldFolder || !IsCurrentView())
        return;
    const QString current = FModel.CurrentName();
    const bool showsCurrent = !current.isEmpty() && FHost.CurrentName() == current;
    // If the host shows this view's current picture, its path moves to the new folder; otherwise
    // the host's path becomes the folder itself.
    FHost.SetCurrentPath(showsCurrent ? AppendToPath(folder, current) : folder);
    FHost.UpdateCaptionAndStatus();
}

void TFolderViewController::RefreshSelection(TRefreshOptions options)
{
    emit SelectionPushed(options);
    // NeverShow overrides both Show and being the current view.
    if ((options.testFlag(TRefreshOption::Show) || IsCurrentView()) && !options.testFlag(TRefreshOption::NeverShow))
        ShowCurrent();
    UpdateCommands();
}

void TFolderViewController::ShowCurrent()
{
    const QString current = FModel.CurrentName();
    // With nothing selected, this view becomes the host's current view and the viewer is cleared.
    // CheckSaveChanges runs first, and its result does not stop the clearing.
    if (current.isEmpty()) {
        FHost.SetCurrentFolderView(this);
        FHost.CheckSaveChanges();
        FHost.ClearViewer();
        return;
    }
    // When the filmstrip area is visible but its setting is off, nothing is shown.
    if (FHost.FilmstripAreaVisible() && !FHost.FilmstripSettingOn())
        return;
    const QString path = AppendToPath(FModel.GetFolder(), current);
    if (path == FHost.CurrentPath())
        return;
    // Without HoldPicture, the picture is shown only if CheckSaveChanges passes and the file still
    // exists.
    if (!FHost.HoldPicture() && (!FHost.CheckSaveChanges() || !NativeFileExists(path)))
        return;
    FHost.ShowPicture(this, current);
}

void TFolderViewController::UpdateCommands()
{
    emit CommandsChanged();
    // Views that are not current update their commands, but only the current one updates the
    // window's caption and status.
    if (IsCurrentView())
        FHost.UpdateCaptionAndStatus();
}

} // namespace orv
