/*
 * Presents a folder model's listed pictures as a six-column table for Qt views, producing every
 * cell on request from the folder model instead of storing rows. The constructor relays the folder
 * model's reset, insert, remove and change signals to the matching begin/end calls, so the folder
 * model must send each "about to" signal before it changes its list and the paired signal after.
 * Renaming and ghosting are handed to functions set from outside: with no rename handler names
 * stay read-only, and with no ghost test no row is ghosted. Dragged rows travel as a URI list of
 * their full paths.
 */
#include "folders/picturelistmodel.h"

#include "folders/fileurls.h"
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>

#include "core/filetypes.h"
#include "core/textroutines.h"
#include "folders/foldermodel.h"
#include "folders/foldertexts.h"


namespace orv {


TPictureListModel::TPictureListModel(TFolderModel& folder, QObject* parent)
    : QAbstractTableModel(parent), FFolder(folder)
{
    // beginResetModel must run before the folder's list changes so attached views drop indexes
    // into the old rows; endResetModel then makes them ask rowCount again.
    connect(&FFolder, &TFolderModel::ListAboutToChange, this, [this] { beginResetModel(); });
    connect(&FFolder, &TFolderModel::ListChanged, this, [this] { endResetModel(); });
    // Single-row inserts and removals use an invalid parent because the table is flat; the row is
    // the position the entry takes or leaves.
    connect(&FFolder, &TFolderModel::EntryAboutToBeAdded, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(&FFolder, &TFolderModel::EntryAdded, this, [this] { endInsertRows(); });
    connect(&FFolder, &TFolderModel::EntryAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(&FFolder, &TFolderModel::EntryRemoved, this, [this] { endRemoveRows(); });
    // A changed entry and details that arrive later, such as dimensions read from the header, both
    // refresh the whole row, from NameColumn to the last column.
    const auto rowChanged = [this](int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); };
    connect(&FFolder, &TFolderModel::EntryChanged, this, rowChanged);
    connect(&FFolder, &TFolderModel::EntryDetailsChanged, this, rowChanged);
}

int TPictureListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has children, so any valid parent reports 0 rows.
    return parent.isValid() ? 0 : FFolder.GetCount();
}

int TPictureListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TPictureListModel::DateText(const QDateTime& time) const
{
    return FileDateText(time);
}

QVariant TPictureListModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the live count because a view can still hold an index from before
    // a removal was signalled.
    if (!index.isValid() || index.row() >= FFolder.GetCount())
        return {};
    const QString& name = FFolder.Names()[index.row()];
    // FileNameRole answers for any column, so callers can map a row back to its name whichever
    // cell they hold.
    if (role == FileNameRole)
        return name;
    if (role == Qt::TextAlignmentRole && index.column() == SizeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::DecorationRole && index.column() == NameColumn) {
        const QIcon icon = FIcons.IconFor(FFolder.Entry(index.row()).FileName);
        // A ghosted row gets the disabled-mode 16-pixel rendering of its icon, wrapped in a new
        // icon, so views draw it greyed.
        return IsGhosted(index.row()) ? QIcon(icon.pixmap(16, QIcon::Disabled)) : icon;
    }
    if (role == Qt::ForegroundRole && IsGhosted(index.row()))
        return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    // Editing starts from the caption, the same text the cell shows; setData then hands the edited
    // text to the rename handler together with the row's name.
    if (role == Qt::EditRole && index.column() == NameColumn)
        return FFolder.GetCaption(name);
    // Any other role, tooltips for example, yields nothing; only display text follows.
    if (role != Qt::DisplayRole)
        return {};
    const PictureEntry& entry = FFolder.Entry(index.row());
    switch (index.column()) {
    case NameColumn:
        return FFolder.GetCaption(name);
    case SizeColumn:
        return SizeText(quint64(entry.FileSize));
    case TypeColumn:
        return GetFileTypeName(entry.FileName);
    case ModifiedColumn:
        return DateText(entry.Modified);
    case DimensionsColumn:
        // The text stays empty until the header has been read, so the cell is blank at first and
        // fills when EntryDetailsChanged refreshes the row.
        return entry.DimensionsText;
    case CreatedColumn:
        return DateText(entry.Created);
    default:
        return {};
    }
}

QVariant TPictureListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The titles are indexed by TColumn, so their order must follow the enum's.
    static const char* const titles[ColumnCount] = {"Name", "Size", "Type", "Modified", "Dimensions", "Creation Date"};
    // Vertical headers and sections outside 0 to ColumnCount - 1 get no data.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(titles[section]);
    if (role == Qt::TextAlignmentRole && section == SizeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace orv

namespace orv {

Qt::ItemFlags TPictureListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return flags;
    // Every valid cell can be dragged whatever its column; mimeData keeps only name-column
    // indexes, so a row selected across all six columns gives its path once.
    flags |= Qt::ItemIsDragEnabled;
    // A name becomes editable only when a rename handler is set and the folder is not a web
    // folder.
    if (index.column() == NameColumn && FRename && !FFolder.IsWebFolder())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TPictureListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Returning false for another role, another column, a missing handler or a row past the count
    // makes the view keep the old text.
    if (role != Qt::EditRole || index.column() != NameColumn || !FRename || index.row() >= FFolder.GetCount())
        return false;
    // The rename updates the folder model, which tells the rows itself.
    return FRename(FFolder.Names()[index.row()], value.toString());
}

QStringList TPictureListModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* TPictureListModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList paths;
    for (const QModelIndex& index : indexes) {
        if (index.column() == NameColumn && index.row() < FFolder.GetCount())
            paths << FFolder.Entry(index.row()).FileName;
    }
    return FilesMimeData(paths, false);
}

void TPictureListModel::GhostsChanged()
{
    // The guard avoids building index(-1, ...) for an empty list; only the foreground and
    // decoration roles are announced because ghosting changes nothing else.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::ForegroundRole, Qt::DecorationRole});
}

bool TPictureListModel::IsGhosted(int row) const
{
    // With no ghost test, or a row past the current count, the row is drawn normally.
    return FGhosted && row < FFolder.GetCount() && FGhosted(FFolder.Entry(row).FileName);
}

} // namespace orv
