#pragma once

#include "imaging/ioparams.h"

#include <QDialog>
#include <QList>
#include <functional>

class QPushButton;
class QTableWidget;
class QWidget;

namespace orv {

class TPrompter;

/// One row of the IPTC grid: the dataset of application record 2 and its label.
struct TIptcField {
    int Record;
    int DataSet;
    const char* Label;
};

/// "IPTC Info": the picture's IPTC text fields as a grid of labels and values, editable for a
/// JPEG picture and written back into its file without re-encoding the picture.
class TIptcForm : public QDialog {
    Q_OBJECT

public:
    /// Writes the edited list into the picture's file; an empty text when it succeeded, else why
    /// not (the dialog then stays open with the edits).
    using TSaver = std::function<QString(const QList<TIptcItem>&)>;

    TIptcForm(TPrompter& prompter, QWidget* parent = nullptr);

    /// The 31 rows of the grid in their order.
    static const QList<TIptcField>& IptcFields();

    /// Fills the values from the picture's list; only a JPEG picture can be edited and saved.
    void Show(const QList<TIptcItem>& items, bool isJpeg, TSaver saver);
    /// The list as Save writes it: the first item of each row's dataset takes the cell's text,
    /// a row without one is appended (also when empty); every other item stays as it was.
    QList<TIptcItem> EditedItems() const;

    QTableWidget* StringGrid1;
    QWidget* Panel1;
    QPushButton* BtnSave;
    QPushButton* BtnCancel;

private:
    void SaveClick();

    TPrompter& FPrompter;
    QList<TIptcItem> FItems;
    bool FIsJpeg = false;
    TSaver FSaver;
};

} // namespace orv
