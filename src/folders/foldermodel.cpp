/*
 * Keeps one folder's picture list: entries, their bare names in a parallel FNames list, a lazily
 * built exact and case-folded name index, and the selection as an ordered list mirrored by a set.
 * ListFolder and ListingOf are static and build entries, sort order and index away from the UI
 * thread. TakeListing then swaps the result in, emitting ListAboutToChange before and ListChanged
 * and SelectionChanged after. Selection calls resolve names through IndexOfName, store the listed
 * spelling and finish with SelectionEdited. Adding, removing, renaming and sorting keep names,
 * entries, total bytes and index in step, with per-entry signals around each change.
 */
#include "folders/foldermodel.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/picturenames.h"
#include "core/textroutines.h"
#include "folders/picturesort.h"
#include "imaging/imageio.h"

#include <algorithm>

namespace orv {

namespace {

// During a listing, progress is reported for the first file and then once per this many files.
constexpr int ProgressEvery = 20;

// Trailing slashes are removed but a lone root is kept: "/pics//" becomes "/pics", while "/" stays
// as it is.
QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Names follow their entries; each entry's name is the last part of its path.
QStringList NamesOf(const std::vector<PictureEntry>& entries)
{
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    for (const PictureEntry& entry : entries)
        names.append(entry.FileName.mid(entry.FileName.lastIndexOf(QLatin1Char('/')) + 1));
    return names;
}

// The order in which the file system the design was written for lists a folder: code unit by code
// unit of the upper-cased names. Two names equal so (two files here) go by their exact code units.
bool ListsBefore(const QString& a, const QString& b)
{
    // Examples: "abc" sorts before "ABD" because C < D; "ab" sorts before "ABC" because it is
    // shorter; "a" and "A" tie, so the exact compare puts "A" (0x41) first.
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char32_t x = QChar::toUpper(char32_t(a[i].unicode()));
        const char32_t y = QChar::toUpper(char32_t(b[i].unicode()));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

} // namespace

TFolderModel::TFolderModel(QObject* parent) : QObject(parent) {}

void TFolderModel::SetWebFolder(const QString& webUrl, std::function<QString(const QString&)> urlFileName)
{
    FWebUrl = webUrl;
    FIsWebFolder = !webUrl.isEmpty();
    FUrlFileName = std::move(urlFileName);
    FDisplayName = DisplayName(FIsWebFolder ? FWebUrl : FFolder);
}

void TFolderModel::BuildNameIndex(const QStringList& names, QHash<QString, int>& exact, QHash<QString, int>& folded)
{
    exact.clear();
    folded.clear();
    exact.reserve(names.size());
    folded.reserve(names.size());
    // Backwards, so the first of names differing only in case wins the folded lookup.
    for (int i = int(names.size()) - 1; i >= 0; --i) {
        // Walking backwards means that, for exact duplicates as well, the lowest index is the one
        // kept.
        exact.insert(names[i], i);
        folded.insert(Key(names[i]), i);
    }
}

// Const but fills the cached index; it is rebuilt on the first lookup after FNameIndexValid has
// been cleared.
void TFolderModel::EnsureNameIndex() const
{
    if (!FNameIndexValid) {
        BuildNameIndex(FNames, FNameIndex, FFoldedIndex);
        FNameIndexValid = true;
    }
}

int TFolderModel::IndexOfName(const QString& name) const
{
    EnsureNameIndex();
    if (const auto exact = FNameIndex.constFind(name); exact != FNameIndex.constEnd())
        return *exact;
    // The exact spelling wins; otherwise the folded key finds the first-listed name that differs
    // only in case, and -1 means not listed.
    return FFoldedIndex.value(Key(name), -1);
}

QString TFolderModel::ListedName(const QString& name) const
{
    const int index = IndexOfName(name);
    // Unknown names come back unchanged; everywhere else the selection stores this listed
    // spelling.
    return index >= 0 ? FNames[index] : name;
}

QString TFolderModel::GetCaption(const QString& name) const
{
    const int index = IndexOfName(name);
    if (index < 0)
        return name;
    const PictureEntry& entry = Entry(index);
    if (FIsWebFolder && !entry.SourceUrl.isEmpty() && FUrlFileName)
        return FUrlFileName(entry.SourceUrl);
    return FNames[index];
}

QString TFolderModel::GetSourceAddress(const QString& name) const
{
    const int index = IndexOfName(name);
    // A name that is not listed still gets a path, built from the folder.
    if (index < 0)
        return AppendToPath(FFolder, name);
    const PictureEntry& entry = Entry(index);
    return FIsWebFolder && !entry.SourceUrl.isEmpty() ? entry.SourceUrl : entry.FileName;
}

bool TFolderModel::IsSelected(const QString& name) const
{
    return FSelectedNames.contains(ListedName(name));
}

void TFolderModel::SetSelected(const QStringList& names)
{
    // Nothing is emitted here; each caller sends SelectionEdited itself once the edit is done.
    FSelected.clear();
    FSelectedNames.clear();
    for (const QString& name : names)
        AppendSelected(name);
}

void TFolderModel::AppendSelected(const QString& name)
{
    // FSelected keeps the order and FSelectedNames answers lookups; every edit must change both.
    if (FSelectedNames.contains(name))
        return;
    FSelected.append(name);
    FSelectedNames.insert(name);
}

void TFolderModel::SelectionEdited()
{
    emit SelectionChanged();
}

void TFolderModel::SelectOnly(const QString& name)
{
    const int index = IndexOfName(name);
    if (index < 0)
        return;
    SetSelected({FNames[index]});
    SelectionEdited();
}

void TFolderModel::AddToSelection(const QString& name)
{
    const int index = IndexOfName(name);
    if (index < 0)
        return;
    AppendSelected(FNames[index]);
    SelectionEdited();
}

void TFolderModel::RemoveFromSelection(const QString& name)
{
    const QString listed = ListedName(name);
    if (!FSelectedNames.remove(listed))
        return;
    FSelected.removeOne(listed);
    SelectionEdited();
}

// Both ends are inclusive and either direction works: from 5 to 2 appends 5, 4, 3, 2. Both indexes
// must be valid.
void TFolderModel::AppendRange(int from, int to)
{
    const int step = from <= to ? 1 : -1;
    for (int i = from;; i += step) {
        AppendSelected(FNames[i]);
        if (i == to)
            break;
    }
}

void TFolderModel::SelectRange(const QString& name)
{
    const int target = IndexOfName(name);
    if (target < 0)
        return;
    // The first selected name is the anchor; an anchor that is no longer listed shrinks the range
    // to the target alone.
    const int anchor = FSelected.isEmpty() ? target : IndexOfName(FSelected.first());
    SetSelected({});
    AppendRange(anchor < 0 ? target : anchor, target);
    SelectionEdited();
}

void TFolderModel::ExtendRange(const QString& name)
{
    const int target = IndexOfName(name);
    if (target < 0)
        return;
    // The anchor here is the last selected name, and the range is added to the existing selection
    // without clearing it.
    const int anchor = FSelected.isEmpty() ? target : IndexOfName(FSelected.last());
    AppendRange(anchor < 0 ? target : anchor, target);
    SelectionEdited();
}

void TFolderModel::SelectAll()
{
    for (const QString& name : std::as_const(FNames))
        AppendSelected(name);
    // SelectionChanged is emitted even when everything was already selected.
    SelectionEdited();
}

bool TFolderModel::ApplyClick(const QString& name, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                              bool dragStart)
{
    if (IndexOfName(name) < 0)
        return false;
    switch (ClickOperation(button, modifiers, IsSelected(name), dragStart)) {
    case TClickOp::None:
        return false;
    case TClickOp::SelectOnly:
        SelectOnly(name);
        break;
    case TClickOp::SelectRange:
        SelectRange(name);
        break;
    case TClickOp::Toggle:
        if (IsSelected(name))
            RemoveFromSelection(name);
        else
            AddToSelection(name);
        break;
    case TClickOp::Add:
        AddToSelection(name);
        break;
    case TClickOp::ExtendRange:
        ExtendRange(name);
        break;
    }
    return true;
}

void TFolderModel::TakeSelection(const std::vector<int>& indexes)
{
    SetSelected({});
    // Indexes out of range are skipped silently.
    for (int index : indexes)
        if (index >= 0 && index < GetCount())
            AppendSelected(FNames[index]);
    SelectionEdited();
}

// Names already selected keep their earlier order, and new ones follow in list order. For example,
// FSelected [b, a] merged with list [a, b, c] gives [b, a, c].
void TFolderModel::MergeSelection(const QStringList& selectedInListOrder)
{
    QSet<QString> keep;
    for (const QString& name : selectedInListOrder)
        keep.insert(ListedName(name));
    QStringList kept;
    for (const QString& name : std::as_const(FSelected))
        if (keep.contains(name))
            kept.append(name);
    SetSelected(kept);
    for (const QString& name : selectedInListOrder)
        if (const int index = IndexOfName(name); index >= 0)
            AppendSelected(FNames[index]);
    SelectionEdited();
}

void TFolderModel::ReselectNear(int index)
{
    const QStringList before = FSelected;
    QStringList existing;
    for (const QString& name : before)
        if (NativeFileExists(AppendToPath(FFolder, name)))
            existing.append(name);
    SetSelected(existing);
    // If no selected file still exists, the nearest existing entry at or before index is selected.
    // The clamp covers removing the last entry, where index equals the new count.
    if (FSelected.isEmpty() && GetCount() > 0) {
        for (int i = std::clamp(index, 0, GetCount() - 1); i >= 0; --i) {
            if (NativeFileExists(FEntries[size_t(i)].FileName)) {
                SetSelected({FNames[i]});
                break;
            }
        }
    }
    // The signal is sent only when the selection actually changed.
    if (FSelected != before)
        SelectionEdited();
}

int TFolderModel::CurrentIndex() const
{
    // The first selected name counts as the current picture.
    return FSelected.isEmpty() ? -1 : IndexOfName(FSelected.first());
}

bool TFolderModel::SelectIndex(int index)
{
    if (GetCount() == 0)
        return false;
    // Out-of-range indexes are clamped, so -3 selects the first entry; the signal is sent even
    // when the selection is unchanged.
    SetSelected({FNames[std::clamp(index, 0, GetCount() - 1)]});
    SelectionEdited();
    return true;
}

bool TFolderModel::GoFirst()
{
    return SelectIndex(0);
}

bool TFolderModel::GoLast()
{
    return SelectIndex(GetCount() - 1);
}

bool TFolderModel::GoNext()
{
    const int current = CurrentIndex();
    // Moving forward from the last entry wraps to the first, and with no current entry the first
    // is selected.
    return SelectIndex(current < 0 || current == GetCount() - 1 ? 0 : current + 1);
}

bool TFolderModel::GoPrevious()
{
    const int current = CurrentIndex();
    // Moving back from the first entry, or with none selected, lands on the last entry.
    return SelectIndex(current <= 0 ? GetCount() - 1 : current - 1);
}

bool TFolderModel::PageBack(int step)
{
    const int current = CurrentIndex();
    // Paging does not wrap; SelectIndex stops it at either end.
    return SelectIndex(current < 0 ? 0 : current - step);
}

bool TFolderModel::PageForward(int step)
{
    const int current = CurrentIndex();
    return SelectIndex(current < 0 ? step : current + step);
}

int TFolderModel::PageStep(int clientWidth, int thumbWidth)
{
    constexpr int CellGap = 2;
    // For example, a client width of 500 with 98-pixel thumbnails gives 500 / 100 - 1 = 4 cells
    // per step; the result is never below 1.
    return std::max(1, clientWidth / std::max(1, thumbWidth + CellGap) - 1);
}

void TFolderModel::SetSort(TSortKey key, bool ascending)
{
    FSortKey = key;
    FSortAscending = ascending;
    ApplySort();
}

void TFolderModel::ClickColumnHeader(int column)
{
    // Clicking the same column again flips the direction; a new column starts ascending.
    const bool ascending = column == FLastSortColumn ? !FSortAscending : true;
    FLastSortColumn = column;
    SetSort(SortKeyOfColumn(column), ascending);
}

void TFolderModel::ApplySort()
{
    emit ListAboutToChange();
    SortPictures(FEntries, FSortKey, FSortAscending);
    FNames = NamesOf(FEntries);
    NameIndexChanged();
    emit ListChanged();
}

bool TFolderModel::AddPicture(const QString& name, qint64 size, const QDateTime& modified, const QDateTime& created,
                              const QString& sourceUrl, const QString& pageUrl, const QString& linkUrl)
{
    // A name differing only in case is another file, so only the exact name counts as listed.
    EnsureNameIndex();
    // An exact name already listed only refreshes its source URL and returns false, so no
    // duplicate entry is added.
    if (const int index = FNameIndex.value(name, -1); index >= 0) {
        FEntries[size_t(index)].SourceUrl = sourceUrl;
        emit EntryDetailsChanged(index);
        return false;
    }
    // A web folder lists only pictures that have a source URL.
    if (FIsWebFolder && sourceUrl.isEmpty())
        return false;
    const int index = GetCount();
    emit EntryAboutToBeAdded(index);
    PictureEntry entry;
    entry.FileName = AppendToPath(FFolder, name);
    entry.SourceUrl = sourceUrl;
    entry.PageUrl = pageUrl;
    entry.LinkUrl = linkUrl;
    entry.Modified = modified;
    entry.Created = created;
    entry.FileSize = size;
    FEntries.push_back(std::move(entry));
    FNames.append(name);
    FTotalBytes += size;
    // The index is updated in place only while it is valid. An existing folded key is left alone
    // so the earlier name keeps winning, as in BuildNameIndex.
    if (FNameIndexValid) {
        FNameIndex.insert(name, index);
        if (!FFoldedIndex.contains(Key(name)))
            FFoldedIndex.insert(Key(name), index);
    }
    emit EntryAdded(index);
    return true;
}

bool TFolderModel::RemovePicture(const QString& name, bool deleteFile, QString* errorText)
{
    const int index = IndexOfName(name);
    // An unlisted name counts as already removed.
    if (index < 0)
        return true;
    if (deleteFile) {
        const QString& path = FEntries[size_t(index)].FileName;
        // If deleting the file fails, false is returned and the list is left unchanged.
        if (!(DeletesToTrash() ? NativeMoveToTrash(path, errorText) : NativeRemoveFile(path, errorText)))
            return false;
    }
    const QString listed = FNames[index];
    const bool wasSelected = FSelectedNames.remove(listed);
    if (wasSelected)
        FSelected.removeOne(listed);
    emit EntryAboutToBeRemoved(index);
    FTotalBytes -= FEntries[size_t(index)].FileSize;
    FEntries.erase(FEntries.begin() + index);
    FNames.removeAt(index);
    NameIndexChanged();
    emit EntryRemoved(index);
    // ReselectNear signals only when it changes the selection. If the removed entry was selected
    // and ReselectNear changed nothing more, listeners still hear of the loss here.
    const QStringList afterRemoval = FSelected;
    ReselectNear(index);
    if (wasSelected && FSelected == afterRemoval)
        SelectionEdited();
    return true;
}

void TFolderModel::UpdatePicture(const QString& name)
{
    const int index = IndexOfName(name);
    TNativeFileInfo info;
    if (index < 0 || !NativeFileInfo(FEntries[size_t(index)].FileName, info))
        return;
    PictureEntry& entry = FEntries[size_t(index)];
    // The total is adjusted by the difference between the new and old file sizes.
    FTotalBytes += info.Size - entry.FileSize;
    entry.FileSize = info.Size;
    entry.Modified = info.Modified;
    TIOParams params;
    // If the header cannot be read, the old dimensions text is kept.
    if (ReadPictureHeader(entry.FileName, params)) {
        entry.DimensionsText = QStringLiteral("%1 x %2").arg(params.Width).arg(params.Height);
        entry.PixelCount = qint64(params.Width) * params.Height;
    }
    emit EntryChanged(index);
}

// Copies dimensions from the old list for the same path when the modification time and size match,
// so they need not be read again; returns true when any were copied.
bool TFolderModel::KeepKnownDimensions(std::vector<PictureEntry>& entries) const
{
    QHash<QString, const PictureEntry*> known;
    for (const PictureEntry& entry : FEntries)
        if (!entry.DimensionsText.isEmpty())
            known.insert(entry.FileName, &entry);
    if (known.isEmpty())
        return false;
    bool kept = false;
    for (PictureEntry& entry : entries) {
        const PictureEntry* before = known.value(entry.FileName);
        if (before && before->Modified == entry.Modified && before->FileSize == entry.FileSize) {
            entry.DimensionsText = before->DimensionsText;
            entry.PixelCount = before->PixelCount;
            kept = true;
        }
    }
    return kept;
}

void TFolderModel::SetDimensions(int index, int width, int height)
{
    if (index < 0 || index >= GetCount())
        return;
    PictureEntry& entry = FEntries[size_t(index)];
    entry.DimensionsText = QStringLiteral("%1 x %2").arg(width).arg(height);
    entry.PixelCount = qint64(width) * height;
    emit EntryDetailsChanged(index);
}

void TFolderModel::RenamePicture(const QString& oldName, const QString& newName)
{
    const QString listed = ListedName(oldName);
    // The selected name is replaced in place and keeps its position in the selection order.
    if (const qsizetype at = FSelected.indexOf(listed); at >= 0) {
        FSelectedNames.remove(listed);
        FSelected[at] = newName;
        FSelectedNames.insert(newName);
        SelectionEdited();
    }
    const int index = IndexOfName(listed);
    if (index < 0)
        return;
    FNames[index] = newName;
    FEntries[size_t(index)].FileName = AppendToPath(FFolder, newName);
    NameIndexChanged();
    emit EntryChanged(index);
}

void TFolderModel::SetFolder(const QString& path)
{
    const QString oldFolder = FFolder;
    FFolder = WithoutTrailingSeparator(path);
    FDisplayName = DisplayName(FIsWebFolder ? FWebUrl : FFolder);
    // The first call only sets the folder; later calls re-path every entry and report the old
    // folder.
    if (oldFolder.isEmpty())
        return;
    for (int i = 0; i < GetCount(); ++i)
        FEntries[size_t(i)].FileName = AppendToPath(FFolder, FNames[i]);
    emit FolderChanged(oldFolder);
}

bool TFolderModel::LoadFolder(const QString& selectName, QString* errorText)
{
    TListing listing = ListFolder(FFolder, FIsWebFolder, FSortKey, FSortAscending,
                                  [this](int maximum, int value) { emit LoadProgress(maximum, value); });
    const bool listed = listing.Listed;
    if (errorText && !listed)
        *errorText = listing.ErrorText;
    // The listing is taken whether or not the folder could be listed; the return value tells
    // which.
    TakeListing(std::move(listing), selectName);
    return listed;
}

TFolderModel::TListing TFolderModel::ListFolder(const QString& folder, bool webFolder, TSortKey key, bool ascending,
                                                const TProgress& progress)
{
    std::vector<TNativeFileInfo> files;
    QString errorText;
    const bool listed = ListPictureFiles(folder, files, &errorText);
    // Pictures of a web folder come from their downloads, never from the disk.
    if (webFolder)
        files.clear();
    TListing listing = ListingOf(folder, files, key, ascending, progress);
    listing.Listed = listed;
    listing.ErrorText = errorText;
    return listing;
}

bool TFolderModel::ListPictureFiles(const QString& folder, std::vector<TNativeFileInfo>& files, QString* errorText)
{
    return ListFolderFiles(folder, files, errorText, [](const QString& name) { return IsImageFile(name); });
}

TFolderModel::TListing TFolderModel::ListingOf(const QString& folder, const std::vector<TNativeFileInfo>& files,
                                               TSortKey key, bool ascending, const TProgress& progress)
{
    TListing listing;
    listing.Listed = true;
    const int count = int(files.size());
    // The total is reported first as (count, 0), then after files 0, 20, 40 and so on as i + 1.
    if (progress)
        progress(count, 0);
    // The first file in folder-listing order is found independently of the sort key, for use when
    // there is no name to select.
    if (count > 0)
        listing.FirstName = std::min_element(files.begin(), files.end(), [](const TNativeFileInfo& a, const TNativeFileInfo& b) {
                                return ListsBefore(a.Name, b.Name);
                            })->Name;
    listing.Entries.reserve(files.size());
    for (int i = 0; i < count; ++i) {
        const TNativeFileInfo& file = files[size_t(i)];
        PictureEntry entry;
        entry.FileName = AppendToPath(folder, file.Name);
        entry.Modified = file.Modified;
        entry.Created = file.Created;
        entry.FileSize = file.Size;
        listing.Entries.push_back(std::move(entry));
        listing.TotalBytes += file.Size;
        if (progress && i % ProgressEvery == 0)
            progress(count, i + 1);
    }
    SortPictures(listing.Entries, key, ascending);
    listing.Names = NamesOf(listing.Entries);
    // Here rather than on the UI thread, which takes the listing of a large folder in one go.
    BuildNameIndex(listing.Names, listing.NameIndex, listing.FoldedIndex);
    return listing;
}

void TFolderModel::TakeListing(TListing listing, const QString& selectName)
{
    // Ended before the views take the list: the progress bar repaints the window at once, which
    // must not paint them half updated (their selection and scroll position still to come).
    emit LoadProgress(0, 0);
    emit ListAboutToChange();
    // The prebuilt index is trusted only if it covers every name and is not empty; otherwise it is
    // rebuilt on the next lookup.
    bool indexed = listing.NameIndex.size() == listing.Names.size() && listing.FoldedIndex.size() > 0;
    // Copied dimensions can change a Dimensions sort, so the list is sorted again and the prebuilt
    // index, which follows the old order, is dropped.
    if (KeepKnownDimensions(listing.Entries) && FSortKey == TSortKey::Dimensions) {
        SortPictures(listing.Entries, FSortKey, FSortAscending);
        listing.Names = NamesOf(listing.Entries);
        indexed = false;
    }
    FEntries = std::move(listing.Entries);
    FNames = std::move(listing.Names);
    FTotalBytes = listing.TotalBytes;
    NameIndexChanged();
    if (indexed) {
        FNameIndex = std::move(listing.NameIndex);
        FFoldedIndex = std::move(listing.FoldedIndex);
        FNameIndexValid = true;
    }
    // "/NONE/" can match no name, since names never hold a "/".
    const QString select = selectName.isEmpty() || selectName == QLatin1String("/") ? listing.FirstName : selectName;
    bool selectionChanged = false;
    if (const int index = select.isEmpty() ? -1 : IndexOfName(select); index >= 0) {
        SetSelected({FNames[index]});
        selectionChanged = true;
    } else if (!FSelected.isEmpty()) {
        // Selected names whose files are gone do not outlive the reload.
        QStringList stillListed;
        for (const QString& name : std::as_const(FSelected))
            if (IndexOfName(name) >= 0)
                stillListed.append(name);
        if (stillListed.size() != FSelected.size()) {
            SetSelected(stillListed);
            selectionChanged = true;
        }
    }
    // ListChanged comes before SelectionChanged so that views already have the new rows when the
    // selection arrives.
    emit ListChanged();
    if (selectionChanged)
        emit SelectionChanged();
}

} // namespace orv
