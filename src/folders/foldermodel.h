#pragma once

#include "core/nativefilename.h"
#include "folders/clickselection.h"
#include "folders/pictureentry.h"
#include "folders/sortkeys.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

namespace orv {

/// What a folder view lists and which of it is selected, without widgets. Names that differ only
/// in letter case are two pictures: a name is looked up exactly, and only where no listed name
/// matches exactly does a match ignoring case count. The selection keeps its order: the first name is the current picture,
/// the last the one most recently selected. Views follow the signals.
class TFolderModel : public QObject {
    Q_OBJECT

public:
    /// A folder's pictures as read from disk, sorted; made by ListFolder away from the model.
    struct TListing {
        std::vector<PictureEntry> Entries;
        QStringList Names;      ///< in the order of Entries
        QString FirstName;      ///< the first picture of the folder by name, before sorting
        qint64 TotalBytes = 0;
        bool Listed = false;    ///< false when the folder could not be read
        QString ErrorText;
        /// The lookups of Names (see IndexOfName), made with them so the model need not.
        QHash<QString, int> NameIndex;
        QHash<QString, int> FoldedIndex;
    };
    /// Told how far building a listing got; maximum is the count of pictures.
    using TProgress = std::function<void(int maximum, int value)>;

    explicit TFolderModel(QObject* parent = nullptr);

    // Folder state.
    QString GetFolder() const { return FFolder; }
    QString GetWebUrl() const { return FWebUrl; }
    bool IsWebFolder() const { return FIsWebFolder; }
    QString GetDisplayName() const { return FDisplayName; }
    /// The web address for a web folder, else the folder.
    QString GetTitlePath() const { return FIsWebFolder ? FWebUrl : FFolder; }
    qint64 TotalBytes() const { return FTotalBytes; }

    /// Makes this a web folder with its start address; urlFileName gives a picture's caption from
    /// its source address.
    void SetWebFolder(const QString& webUrl, std::function<QString(const QString&)> urlFileName);
    /// RemovePicture moves a user's files to the trash; only a web folder's downloads, which the
    /// program made itself, are deleted for good.
    bool DeletesToTrash() const { return !FIsWebFolder; }

    // The list, in display order.
    int GetCount() const { return int(FEntries.size()); }
    const QStringList& Names() const { return FNames; }
    const PictureEntry& Entry(int index) const { return FEntries[size_t(index)]; }
    /// Display index of the name, or -1.
    int IndexOfName(const QString& name) const;
    /// The picture's caption; the name itself when it is not listed.
    QString GetCaption(const QString& name) const;
    /// The full path (web folder: the source address when known); the folder joined with the
    /// name when it is not listed.
    QString GetSourceAddress(const QString& name) const;

    // The selection.
    const QStringList& Selected() const { return FSelected; }
    int GetSelectedCount() const { return int(FSelected.size()); }
    /// The current picture's name, empty when nothing is selected.
    QString CurrentName() const { return FSelected.isEmpty() ? QString() : FSelected.first(); }
    bool IsSelected(const QString& name) const;
    void AppendSelectedNames(QStringList& names) const { names += FSelected; }

    void SelectOnly(const QString& name);
    void AddToSelection(const QString& name);
    void RemoveFromSelection(const QString& name);
    /// Shift: from the current picture (or the name) to the name, replacing the selection.
    void SelectRange(const QString& name);
    /// Ctrl+Shift: from the last selected (or the name) to the name, added to the selection.
    void ExtendRange(const QString& name);
    void SelectAll();
    /// Applies ClickOperation to the name; false when nothing was to be done.
    bool ApplyClick(const QString& name, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                    bool dragStart = false);
    /// Takes over the filmstrip's own selection, in its order; indexes outside the list are skipped.
    void TakeSelection(const std::vector<int>& indexes);
    /// Takes over the list's selection: names no longer selected leave, new ones are appended in
    /// the order given.
    void MergeSelection(const QStringList& selectedInListOrder);
    /// Drops selected names whose files are gone; with nothing left selected, selects the nearest
    /// existing picture at or before index.
    void ReselectNear(int index);

    // Navigation: false on an empty list; otherwise the target is selected alone.
    bool GoFirst();
    bool GoLast();
    bool GoNext();
    bool GoPrevious();
    bool PageBack(int step);
    bool PageForward(int step);
    /// The page step of a filmstrip of this width: about one page less one thumbnail.
    static int PageStep(int clientWidth, int thumbWidth);

    // Sorting.
    TSortKey SortKey() const { return FSortKey; }
    bool SortAscending() const { return FSortAscending; }
    int LastSortColumn() const { return FLastSortColumn; }
    /// Sets key and direction and sorts.
    void SetSort(TSortKey key, bool ascending);
    /// The same column as last time toggles the direction, another sorts ascending by it.
    void ClickColumnHeader(int column);
    void ApplySort();

    // Changes of the list.
    /// Appends a picture; for a name already listed (exactly) only its source address is replaced.
    /// False when nothing was added.
    bool AddPicture(const QString& name, qint64 size, const QDateTime& modified, const QDateTime& created,
                    const QString& sourceUrl = {}, const QString& pageUrl = {}, const QString& linkUrl = {});
    /// Removes the picture, deleting its file first when asked (see DeletesToTrash); a failed
    /// deletion keeps the entry and returns false with the reason.
    bool RemovePicture(const QString& name, bool deleteFile, QString* errorText = nullptr);
    /// Re-reads size, time and dimensions of the file after it was saved over.
    void UpdatePicture(const QString& name);
    /// Sets what the background reader found out about a picture's dimensions.
    void SetDimensions(int index, int width, int height);
    /// Renames the entry (not the file), keeping its place in the list and the selection.
    void RenamePicture(const QString& oldName, const QString& newName);
    /// Moves every entry to the folder path; the names stay.
    void SetFolder(const QString& path);
    /// Lists the folder's pictures anew. selectName is selected when found; empty or "/" selects
    /// the first found; "/NONE/" keeps the selection as it was. False when the folder could not be
    /// read (errorText tells why; what was read is kept).
    bool LoadFolder(const QString& selectName, QString* errorText = nullptr);
    /// Reads and sorts the pictures of folder without touching any model, so it may run on any
    /// thread; a web folder lists nothing from disk.
    static TListing ListFolder(const QString& folder, bool webFolder, TSortKey key, bool ascending,
                               const TProgress& progress = {});
    /// The picture files of folder in the order the file system enumerates them; false (with
    /// errorText) when the folder cannot be read. Any thread.
    static bool ListPictureFiles(const QString& folder, std::vector<TNativeFileInfo>& files, QString* errorText = nullptr);
    /// The sorted listing of files found in folder. Any thread.
    static TListing ListingOf(const QString& folder, const std::vector<TNativeFileInfo>& files, TSortKey key,
                              bool ascending, const TProgress& progress = {});
    /// Shows the listing in place of the list, with the selection rules of LoadFolder. Pictures
    /// whose file is unchanged keep the dimensions read before.
    void TakeListing(TListing listing, const QString& selectName);

signals:
    void ListAboutToChange();
    /// The whole list changed (load, sort).
    void ListChanged();
    void EntryAboutToBeAdded(int index);
    void EntryAdded(int index);
    void EntryAboutToBeRemoved(int index);
    void EntryRemoved(int index);
    /// An entry's file changed on disk or got another name: its thumbnail is made anew.
    void EntryChanged(int index);
    /// Only what is known about an entry changed (dimensions, source address); its file and
    /// thumbnail are as they were.
    void EntryDetailsChanged(int index);
    void SelectionChanged();
    void FolderChanged(const QString& oldFolder);
    /// Loading progress; maximum 0 ends it.
    void LoadProgress(int maximum, int value);

private:
    static QString Key(const QString& name) { return name.toCaseFolded(); }
    /// The listed name that name refers to (see IndexOfName); name itself when none does.
    QString ListedName(const QString& name) const;
    void NameIndexChanged() { FNameIndexValid = false; }
    static void BuildNameIndex(const QStringList& names, QHash<QString, int>& exact, QHash<QString, int>& folded);
    void EnsureNameIndex() const;
    void SetSelected(const QStringList& names);
    void AppendSelected(const QString& name);
    void SelectionEdited();
    void AppendRange(int from, int to);
    /// Gives entries of files unchanged since they were listed the dimensions known of them.
    bool KeepKnownDimensions(std::vector<PictureEntry>& entries) const;
    bool SelectIndex(int index);
    int CurrentIndex() const;

    QString FFolder;
    QString FWebUrl;
    bool FIsWebFolder = false;
    QString FDisplayName;
    qint64 FTotalBytes = 0;
    QStringList FNames;
    QStringList FSelected;
    TSortKey FSortKey = TSortKey::Name;
    bool FSortAscending = true;
    int FLastSortColumn = 0;
    std::vector<PictureEntry> FEntries;

    QSet<QString> FSelectedNames; // exact names
    mutable QHash<QString, int> FNameIndex;     // exact names
    mutable QHash<QString, int> FFoldedIndex;   // case-folded names, the first listed wins
    mutable bool FNameIndexValid = false;
    std::function<QString(const QString&)> FUrlFileName;
};

} // namespace orv
