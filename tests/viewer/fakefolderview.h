/*
 * Stands in for a folder view. The folder, the name list, the current name and the selection count
 * are public fields a test sets, and each getter reads them back. The four moves do nothing, and
 * CloseWithoutPrompt only sets Closed. Deleting is the one call that touches disk, and afterwards
 * a test reads Deleted, Names and Closed to see what the window asked of its view.
 */
#pragma once

#include "core/filetypes.h"
#include "folders/folderviewops.h"

#include <QFile>
#include <QStringList>

namespace orv {

/// A folder view reduced to what the main window asks of one: a folder and a list of names.
class TFakeFolderView : public TFolderViewOps {
public:
    TFakeFolderView(const QString& folder, const QStringList& names) : Folder(folder), Names(names) {}

    QString GetFolder() const override { return Folder; }
    int GetCount() const override { return int(Names.size()); }
    // As with QList, indexOf gives -1 for a name not listed, and NameAt below gives an empty
    // string for an index out of range.
    int IndexOfName(const QString& name) const override { return int(Names.indexOf(name)); }
    QString NameAt(int index) const override { return Names.value(index); }
    QString GetCurrentName() const override { return Current; }
    QString GetCaption(const QString& name) const override { return name; }
    QString GetSourceAddress(const QString& name) const override { return AppendToPath(Folder, name); }
    QString GetTitlePath() const override { return Folder; }
    int GetSelectedCount() const override { return Selected; }
    bool IsWebFolder() const override { return Web; }
    void GoNext() override {}
    void GoPrevious() override {}
    void GoFirst() override {}
    void GoLast() override {}
    bool DeletePicture(const QString& name, QString* errorText = nullptr) override
    {
        // A set DeleteError makes every delete fail before anything changes, so Names, Deleted and
        // the file stay as they were.
        if (!DeleteError.isEmpty()) {
            if (errorText)
                *errorText = DeleteError;
            return false;
        }
        Names.removeAll(name);
        // The removal's result is not checked: success is reported once the name has left the
        // list.
        QFile::remove(AppendToPath(Folder, name));
        Deleted << name;
        return true;
    }
    // Follows Web, so a local fake reports deleting to the trash and a web one does not.
    bool DeletesToTrash() const override { return !Web; }
    void CloseWithoutPrompt() override { Closed = true; }

    QString Folder;
    QStringList Names;
    QString Current;
    int Selected = 1;
    QStringList Deleted;
    QString DeleteError; ///< when set, deleting fails with this reason
    bool Web = false;
    bool Closed = false;
};

} // namespace orv
