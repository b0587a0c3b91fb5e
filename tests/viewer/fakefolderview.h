#pragma once

#include "core/filetypes.h"
#include "viewer/folderviewops.h"

#include <QFile>
#include <QStringList>

namespace orv {

/// A folder view reduced to what the main window asks of one: a folder and a list of names.
class TFakeFolderView : public TFolderViewOps {
public:
    TFakeFolderView(const QString& folder, const QStringList& names) : Folder(folder), Names(names) {}

    QString FolderPath() const override { return Folder; }
    int PictureCount() const override { return int(Names.size()); }
    int IndexOfName(const QString& name) const override { return int(Names.indexOf(name)); }
    QString DisplayText(const QString& name) const override { return name; }
    QString FullPathOf(const QString& name) const override { return AppendToPath(Folder, name); }
    QString FolderOrAddressText() const override { return Folder; }
    int SelectedCount() const override { return Selected; }
    bool IsWebFolder() const override { return false; }
    void SelectNext() override {}
    void SelectPrevious() override {}
    void SelectFirst() override {}
    void SelectLast() override {}
    void DeletePicture(const QString& name) override
    {
        Names.removeAll(name);
        QFile::remove(AppendToPath(Folder, name));
        Deleted << name;
    }
    void CloseWithoutAsking() override { Closed = true; }

    QString Folder;
    QStringList Names;
    int Selected = 1;
    QStringList Deleted;
    bool Closed = false;
};

} // namespace orv
