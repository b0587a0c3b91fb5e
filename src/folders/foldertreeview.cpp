/*
 * Shows a folder tree whose levels are read lazily. There are two roots: the home folder, added
 * only when it is not '/', and '/' itself. Each item keeps its full path in a data role and reads
 * its sub-folders on its first expansion only. SelectFolder starts at the deepest root that
 * contains the path and walks down through Populate child by child. When the wanted child is not
 * among the children read earlier, it reads that level once more. Refresh deletes every item and
 * builds the roots again.
 */
#include "folders/foldertreeview.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/subfolders.h"
#include "folders/namesort.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QHeaderView>
#include <QStyle>

namespace orv {

namespace {

// Data roles on column 0: the item's full path, and whether its sub-folders have been read.
constexpr int PathRole = Qt::UserRole;
constexpr int PopulatedRole = Qt::UserRole + 1;

QString WithoutTrailingSlash(QString path)
{
    // A lone '/' stays intact: '/home/a//' becomes '/home/a', while '/' stays '/'.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool IsInside(const QString& path, const QString& folder)
{
    // Tests on a component boundary: '/home/ab' is not inside '/home/a' because the prefix checked
    // is '/home/a/'. The root already ends in a slash, so it is used as it is, and every absolute
    // path is inside it.
    return path == folder || path.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
}

} // namespace

TFolderTreeView::TFolderTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Expanding an item is what first reads its sub-folders; this is connected before BuildRoots
    // so the home root expanded there is read at once.
    connect(this, &QTreeWidget::itemExpanded, this, &TFolderTreeView::Populate);
    BuildRoots();
}

QString TFolderTreeView::PathOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, PathRole).toString() : QString();
}

QString TFolderTreeView::SelectedFolder() const
{
    return PathOf(currentItem());
}

QTreeWidgetItem* TFolderTreeView::AddFolderItem(QTreeWidgetItem* parent, const QString& path, const QString& caption)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, caption);
    item->setToolTip(0, path);
    item->setData(0, PathRole, path);
    item->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    // An expander is shown before reading, since sub-folders are unknown until Populate runs;
    // Populate then hides it when none were found.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator); // unknown until it is read
    return item;
}

void TFolderTreeView::BuildRoots()
{
    // The home path goes through QFile::encodeName and DecodeFileName so it is held in the same
    // form as the tree's other paths. When home is '/' itself, only the root item is added.
    const QString home = WithoutTrailingSlash(DecodeFileName(QFile::encodeName(QDir::homePath())));
    if (home != QLatin1String("/") && NativeIsFolder(home))
        expandItem(AddFolderItem(nullptr, home, QStringLiteral("Home (%1)").arg(home)));
    AddFolderItem(nullptr, QStringLiteral("/"), QStringLiteral("File System (/)"));
}

void TFolderTreeView::Populate(QTreeWidgetItem* item)
{
    // The populated flag turns a second expansion into a no-op. It is set before reading, so an
    // unreadable folder is not read again on every expansion.
    if (!item || item->data(0, PopulatedRole).toBool())
        return;
    item->setData(0, PopulatedRole, true);
    const QString folder = PathOf(item);
    QStringList names;
    ListSubFolders(folder, names, true); // an unreadable folder simply shows nothing below it
    SortNames(names);
    for (const QString& name : names)
        AddFolderItem(item, AppendToPath(folder, name), name);
    // After reading, the expander shows only when children were added.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool TFolderTreeView::SelectFolder(const QString& path)
{
    const QString target = WithoutTrailingSlash(path);
    if (target.isEmpty() || !target.startsWith(QLatin1Char('/')) || !NativeIsFolder(target))
        return false;
    // The deepest top-level folder that holds the target.
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = topLevelItem(i);
        // Of the roots that contain the target, the longest path wins: for '/home/u/pics' the root
        // '/home/u' is chosen over '/'.
        if (IsInside(target, PathOf(root)) && (!item || PathOf(root).size() > PathOf(item).size()))
            item = root;
    }
    // Each step descends into the child that contains the target. The loop ends at the target
    // itself, or with item null when no child contains it even after a re-read.
    while (item && PathOf(item) != target) {
        Populate(item);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (IsInside(target, PathOf(item->child(i))))
                next = item->child(i);
        if (!next) {
            // Made since the folder was read: read it again.
            item->setData(0, PopulatedRole, false);
            qDeleteAll(item->takeChildren());
            Populate(item);
            for (int i = 0; i < item->childCount() && !next; ++i)
                if (IsInside(target, PathOf(item->child(i))))
                    next = item->child(i);
        }
        // This expansion runs Populate again through itemExpanded, which returns at once because
        // the flag is already set.
        if (next)
            expandItem(item);
        item = next;
    }
    if (!item)
        return false;
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

void TFolderTreeView::Refresh()
{
    // clear deletes every item, so the populated flags and expanded states are gone; BuildRoots
    // starts from scratch.
    clear();
    BuildRoots();
}

} // namespace orv
