#pragma once

#include "folders/filetypeicons.h"

#include <QAbstractTableModel>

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

    /// The system's short date and long time, in local time.
    QString DateText(const QDateTime& time) const;

private:
    TFolderModel& FFolder;
    mutable TFileTypeIcons FIcons;
};

} // namespace orv
