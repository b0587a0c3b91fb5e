/*
 * Shows a fixed list of IPTC text datasets as a two-column grid of labels and values. The grid is
 * filled from a picture's item list, and for a JPEG it can be edited and handed back to a saver
 * the caller supplies. The constructor builds one grid row per entry of IptcFields, and Show must
 * then run to load the values, set whether they can be edited and store the saver. On Save,
 * EditedItems merges the cell texts into a copy of the stored items and adds a UTF-8 character-set
 * marker when any text goes beyond ASCII. The dialog closes only when the saver reports no error.
 */
#include "dialogs/iptcform.h"

#include "core/prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

// The coded character set of the envelope record; ESC % G declares UTF-8.
constexpr int EnvelopeRecord = 1;
constexpr int CodedCharacterSet = 90;
const QByteArray Utf8Marker("\x1b%G");

// Linear search that returns the index of the first item with this record and dataset, or -1. A
// later duplicate is never found, so EditedItems only rewrites the first one.
qsizetype FindItem(const QList<TIptcItem>& items, int record, int dataSet)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].Record == record && items[i].DataSet == dataSet)
            return i;
    return -1;
}

// Older files carry Latin-1 without saying so; UTF-8 is taken where the bytes are valid UTF-8.
QString ValueText(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    // A decoder error means the bytes are not valid UTF-8, so the whole value is read again as
    // Latin-1, which gives every byte a character and cannot fail. For example, a lone byte 0xFF
    // becomes ÿ.
    return utf8.hasError() ? QString::fromLatin1(data) : text;
}

} // namespace

const QList<TIptcField>& TIptcForm::IptcFields()
{
    // A function-local static built once on the first call. The constructor, Show and EditedItems
    // share it, so row n means the same field in all three.
    static const QList<TIptcField> fields = {
        {2, 5, "Object name"},
        {2, 120, "Caption/Abstract"},
        {2, 25, "Keywords"},
        {2, 40, "Special Instructions"},
        {2, 55, "Date Created (CCYYMMDD)"},
        {2, 60, "Time Created (HHMMSS\u00b1HHMM)"},
        {2, 80, "By-line"},
        {2, 85, "By-line Title"},
        {2, 90, "City"},
        {2, 95, "Province/State"},
        {2, 100, "Country/Primary Location Code"},
        {2, 101, "Country/Primary Location Name"},
        {2, 103, "Original Transmission Reference"},
        {2, 110, "Credit"},
        {2, 115, "Source"},
        {2, 122, "Writer/Editor"},
        {2, 7, "Edit status"},
        {2, 10, "Urgency"},
        {2, 15, "Category"},
        {2, 20, "Supplemental Category"},
        {2, 22, "Fixture Identifier"},
        {2, 30, "Release Date (CCYYMMDD)"},
        {2, 35, "Release Time (HHMMSS\u00b1HHMM)"},
        {2, 45, "Reference Service"},
        {2, 47, "Reference Date (CCYYMMDD)"},
        {2, 50, "Reference Number"},
        {2, 65, "Originating Program"},
        {2, 70, "Program Version"},
        {2, 75, "Object Cycle (a=morning, b=evening, c=both)"},
        {2, 116, "Copyright Notice"},
        {2, 130, "Image Type"},
    };
    return fields;
}

TIptcForm::TIptcForm(TPrompter& prompter, QWidget* parent) : QDialog(parent), FPrompter(prompter)
{
    setObjectName(QStringLiteral("IptcForm"));
    setWindowTitle(QStringLiteral("IPTC Info"));
    setSizeGripEnabled(true);

    const QList<TIptcField>& fields = IptcFields();
    // Column 1 items are created empty here, so Show and EditedItems can call item(row, 1) without
    // checking for null.
    StringGrid1 = new QTableWidget(int(fields.size()), 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Property name"), QStringLiteral("Value")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->setColumnWidth(0, 225);
    StringGrid1->setColumnWidth(1, 296);
    StringGrid1->setShowGrid(true);
    for (int row = 0; row < fields.size(); ++row) {
        auto* label = new QTableWidgetItem(QString::fromUtf8(fields[row].Label));
        // Labels can be neither selected nor edited: only the values are the user's.
        label->setFlags(Qt::ItemIsEnabled);
        StringGrid1->setItem(row, 0, label);
        StringGrid1->setItem(row, 1, new QTableWidgetItem);
    }

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    BtnSave = new QPushButton(QStringLiteral("Save"), Panel1);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), Panel1);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Equal widths and a 20-pixel gap keep the pair centred on the panel's middle.
    const int width = std::max(BtnSave->sizeHint().width(), BtnCancel->sizeHint().width());
    BtnSave->setFixedWidth(width);
    BtnCancel->setFixedWidth(width);
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addSpacing(20 - buttons->spacing());
    buttons->addWidget(BtnCancel);
    buttons->addStretch();
    // Save runs SaveClick rather than accept, so a failed save can keep the dialog open.
    connect(BtnSave, &QPushButton::clicked, this, &TIptcForm::SaveClick);
    // Cancel closes without touching FItems, so the grid's edits are dropped.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1, 1);
    layout->addWidget(Panel1);
    resize(560, 640);
}

void TIptcForm::Show(const QList<TIptcItem>& items, bool isJpeg, TSaver saver)
{
    // Keeps the whole list, so EditedItems can carry over every item the grid does not show.
    FItems = items;
    FIsJpeg = isJpeg;
    FSaver = std::move(saver);
    const QList<TIptcField>& fields = IptcFields();
    for (int row = 0; row < fields.size(); ++row) {
        const qsizetype index = FindItem(items, fields[row].Record, fields[row].DataSet);
        // A field missing from the list shows as an empty cell.
        StringGrid1->item(row, 1)->setText(index < 0 ? QString() : ValueText(items[index].Data));
        // For a non-JPEG picture the value cells stay selectable but lose ItemIsEditable. The
        // view's edit triggers below are switched off as well.
        StringGrid1->item(row, 1)->setFlags(isJpeg ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                                   : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    StringGrid1->setEditTriggers(isJpeg ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // Starts on the first value cell, so typing at once edits the first field.
    StringGrid1->setCurrentCell(0, 1);
    BtnSave->setEnabled(isJpeg);
    BtnCancel->setText(isJpeg ? QStringLiteral("Cancel") : QStringLiteral("Close"));
}

QList<TIptcItem> TIptcForm::EditedItems() const
{
    // Starts from the items stored by Show or by the last successful save. Items of other records
    // and datasets pass through unchanged.
    QList<TIptcItem> items = FItems;
    const QList<TIptcField>& fields = IptcFields();
    bool beyondAscii = false;
    for (int row = 0; row < fields.size(); ++row) {
        const QString text = StringGrid1->item(row, 1)->text();
        const QByteArray data = text.toUtf8();
        // toUtf8 gives more bytes than there are UTF-16 units as soon as one character lies
        // outside ASCII. For example, "é" is 1 unit but 2 bytes, so one such character in any cell
        // sets the flag.
        beyondAscii = beyondAscii || data.size() != text.size();
        const qsizetype index = FindItem(items, fields[row].Record, fields[row].DataSet);
        // A cell cleared by the user still writes an empty value; the item is not removed.
        if (index >= 0)
            items[index].Data = data;
        else
            items.append({fields[row].Record, fields[row].DataSet, data});
    }
    // Text beyond ASCII is written as UTF-8, so the file says so for other readers.
    if (beyondAscii) {
        // Only the first marker item found is overwritten; if none exists, one is put at the front
        // of the list.
        const qsizetype index = FindItem(items, EnvelopeRecord, CodedCharacterSet);
        if (index >= 0)
            items[index].Data = Utf8Marker;
        else
            items.prepend({EnvelopeRecord, CodedCharacterSet, Utf8Marker});
    }
    return items;
}

void TIptcForm::SaveClick()
{
    // A second guard besides the disabled Save button.
    if (!FIsJpeg)
        return;
    // Leaving the current cell commits a value still being typed.
    StringGrid1->setCurrentItem(nullptr);
    const QList<TIptcItem> items = EditedItems();
    // With no saver, the save counts as successful and the dialog simply accepts.
    const QString error = FSaver ? FSaver(items) : QString();
    if (!error.isEmpty()) {
        FPrompter.ShowError({QStringLiteral("File Error"), error, {}, {}, {}, false});
        return;
    }
    // Stored only after success, so a failed save keeps the previous list while the user's edits
    // stay in the grid.
    FItems = items;
    accept();
}

} // namespace orv
