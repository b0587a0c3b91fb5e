#pragma once

#include <QTreeWidget>

namespace orv {

/// The folder tree of the open-folder dialog: the home folder and the file system's root, each
/// folder's sub-folders (hidden ones too) read when it is first expanded. Every folder keeps the
/// exact bytes of its name (nativefilename), so a name that is not UTF-8 is shown and opened.
class TFolderTreeView : public QTreeWidget {
    Q_OBJECT

public:
    explicit TFolderTreeView(QWidget* parent = nullptr);

    /// The path of a folder item; the current item's, or empty when there is none.
    static QString PathOf(const QTreeWidgetItem* item);
    QString SelectedFolder() const;
    /// Expands the tree down to the folder and makes it current. False when it is not a folder.
    bool SelectFolder(const QString& path);
    /// Reads the tree again from the disk (the current folder is not re-selected).
    void Refresh();

private:
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const QString& path, const QString& caption);
    void Populate(QTreeWidgetItem* item);
    void BuildRoots();
};

} // namespace orv
