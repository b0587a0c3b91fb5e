#pragma once

#include "folders/filetypeicons.h"

#include <QAbstractTableModel>

#include <functional>

namespace orv {

class TFolderModel;

/// The details list of a folder view: one row per listed picture, produced on demand from the
/// folder model, in its display order.
class TPictureListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { NameColumn, SizeColumn, TypeColumn, ModifiedColumn, DimensionsColumn, CreatedColumn, ColumnCount };
    /// Role that gives a row's file name, for mapping rows back to names.
    static constexpr int FileNameRole = Qt::UserRole + 1;

    explicit TPictureListModel(TFolderModel& folder, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    /// The rows' files, as a file manager takes them.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    /// Names become editable; the handler renames (name, new text) and says whether it did.
    void SetRenameHandler(std::function<bool(const QString&, const QString&)> handler) { FRename = std::move(handler); }
    /// Rows whose full path passes the test are drawn ghosted (cut, waiting for a paste).
    void SetGhostTest(std::function<bool(const QString&)> test) { FGhosted = std::move(test); }
    /// The ghost test's answers may have changed.
    void GhostsChanged();
    bool IsGhosted(int row) const;

    /// The system's short date and long time, in local time.
    QString DateText(const QDateTime& time) const;

private:
    std::function<bool(const QString&, const QString&)> FRename;
    std::function<bool(const QString&)> FGhosted;
    TFolderModel& FFolder;
    mutable TFileTypeIcons FIcons;
};

} // namespace orv
