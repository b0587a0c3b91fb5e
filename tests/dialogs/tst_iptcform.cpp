/*
 * Tests the IPTC editing dialog, both by setting its grid directly and by typing and clicking as a
 * user would. Show takes the items to display, whether saving is allowed, and a callback that
 * writes the edited items and returns an error text that is empty on success. Tests that save pass
 * a callback calling WriteIptc on a JPEG made in a temporary folder. They then check the file with
 * the program's loader and with the exiv2 command-line tool. Questions the form asks go to a
 * scripted prompter.
 */
#include "dialogs/iptcform.h"
#include "imaging/imageio.h"
#include "imaging/metadata/jpegmetadata.h"
#include "support/scriptedprompter.h"
#include "support/testpictures.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

namespace {

// Gives an empty array when the file cannot be opened, so comparisons still run and fail plainly.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What exiv2 itself reads from the file's IPTC block.
QString ExivIptc(const QString& path)
{
    // If exiv2 cannot start or does not finish within 30 seconds, the listing is empty. The
    // caption check then fails with that empty listing as its message.
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"), {QStringLiteral("-pi"), path});
    if (!exiv2.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(exiv2.readAllStandardOutput());
}

// Returns the first listing line that begins with the key; the added space stops a longer key with
// the same start from matching.
QString ExivLine(const QString& listing, const QString& key)
{
    for (const QString& line : listing.split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(' ')))
            return line;
    return QString();
}

// Maps a dataset number to its grid row through the form's field table, giving -1 when no field
// has that dataset.
int RowOf(int dataSet)
{
    const QList<TIptcField>& fields = TIptcForm::IptcFields();
    for (int row = 0; row < fields.size(); ++row)
        if (fields[row].DataSet == dataSet)
            return row;
    return -1;
}

// Types into a value cell as the user does: the cell is chosen, typing opens its editor.
void TypeInto(TIptcForm& form, int row, const QString& text)
{
    // The grid needs focus and a current cell before F2 opens its line editor in the value column.
    // selectAll makes the typed text replace whatever the cell held.
    form.StringGrid1->setFocus();
    form.StringGrid1->setCurrentCell(row, 1);
    QTest::keyClick(form.StringGrid1, Qt::Key_F2);
    auto* editor = form.StringGrid1->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

} // namespace

class TestIptcForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void labelsInOrderAndNotSelectable();
    void showsFirstItemOfEachDataset();
    void tiffOnlyDisplays();
    void editedCaptionIsWrittenWithPixelsUnchanged();
    void emptySaveWritesEveryRow();
    void otherKeywordsStay();
    void failedWriteKeepsFileAndEdits();

private:
    QString MakeJpeg(const QString& name);
    QTemporaryDir FDir;
    TScriptedPrompter FPrompter;
};

void TestIptcForm::initTestCase()
{
    QVERIFY(FDir.isValid());
}

// Saves a 64 by 48 ramp as a JPEG at quality 90. It returns an empty path when saving fails, so
// callers can check for that.
QString TestIptcForm::MakeJpeg(const QString& name)
{
    const QString path = FDir.filePath(name);
    TPicture picture{Ramp(64, 48), {}};
    picture.Params.JpegQuality = 90;
    if (!SavePicture(path, picture).IsOk())
        return QString();
    return path;
}

void TestIptcForm::labelsInOrderAndNotSelectable()
{
    // The grid has 31 rows, one per field in IptcFields order, and the label column can be neither
    // selected nor edited.
    TIptcForm form(FPrompter);
    QCOMPARE(form.windowTitle(), QStringLiteral("IPTC Info"));
    QCOMPARE(form.StringGrid1->rowCount(), 31);
    QCOMPARE(form.StringGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("Property name"));
    QCOMPARE(form.StringGrid1->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    QCOMPARE(form.StringGrid1->item(0, 0)->text(), QStringLiteral("Object name"));
    QCOMPARE(form.StringGrid1->item(1, 0)->text(), QStringLiteral("Caption/Abstract"));
    QCOMPARE(form.StringGrid1->item(30, 0)->text(), QStringLiteral("Image Type"));
    QCOMPARE(TIptcForm::IptcFields()[5].Label, "Time Created (HHMMSS\u00b1HHMM)");
    for (int row = 0; row < 31; ++row) {
        QVERIFY(!(form.StringGrid1->item(row, 0)->flags() & Qt::ItemIsSelectable));
        QVERIFY(!(form.StringGrid1->item(row, 0)->flags() & Qt::ItemIsEditable));
    }
}

void TestIptcForm::showsFirstItemOfEachDataset()
{
    TIptcForm form(FPrompter);
    // Two items with dataset 25 are given, and only the first shows in its row. Datasets without
    // items get empty cells. A value given as UTF-8 bytes shows as the matching text. Passing true
    // enables Save and labels the other button Cancel.
    form.Show({{2, 25, "first"}, {2, 25, "second"}, {2, 120, "A caption"}, {2, 90, "K\xc3\xb8" "benhavn"}}, true, {});
    QCOMPARE(form.StringGrid1->item(RowOf(25), 1)->text(), QStringLiteral("first"));
    QCOMPARE(form.StringGrid1->item(RowOf(120), 1)->text(), QStringLiteral("A caption"));
    QCOMPARE(form.StringGrid1->item(RowOf(90), 1)->text(), QStringLiteral("K\u00f8benhavn"));
    QCOMPARE(form.StringGrid1->item(RowOf(5), 1)->text(), QString());
    QVERIFY(form.BtnSave->isEnabled());
    QCOMPARE(form.BtnCancel->text(), QStringLiteral("Cancel"));
}

void TestIptcForm::tiffOnlyDisplays()
{
    TIptcForm form(FPrompter);
    // Passing false disables Save, renames the other button Close, and makes the grid open no
    // editors, with value cells not editable.
    form.Show({{2, 120, "Seen"}}, false, {});
    QVERIFY(!form.BtnSave->isEnabled());
    QCOMPARE(form.BtnCancel->text(), QStringLiteral("Close"));
    QCOMPARE(form.StringGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(form.StringGrid1->item(RowOf(120), 1)->flags() & Qt::ItemIsEditable));
}

void TestIptcForm::editedCaptionIsWrittenWithPixelsUnchanged()
{
    const QString path = MakeJpeg(QStringLiteral("caption.jpg"));
    QVERIFY(!path.isEmpty());
    TPicture before;
    QVERIFY(LoadPicture(path, 0, before).IsOk());
    QVERIFY(before.Params.Iptc.isEmpty());

    TIptcForm form(FPrompter);
    // The callback turns the write status into the form's error text, which is empty when the
    // write succeeds.
    form.Show(before.Params.Iptc, true, [&path](const QList<TIptcItem>& items) {
        const TImageStatus written = WriteIptc(path, items);
        return written.IsOk() ? QString() : written.ErrorText();
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Dataset 120 is the caption, which exiv2 lists as Iptc.Application2.Caption.
    TypeInto(form, RowOf(120), QStringLiteral("Harbour at dawn"));
    QTest::mouseClick(form.BtnSave, Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));

    const QString listing = ExivIptc(path);
    QVERIFY2(ExivLine(listing, QStringLiteral("Iptc.Application2.Caption")).endsWith(QLatin1String("Harbour at dawn")),
             qPrintable(listing));
    TPicture after;
    QVERIFY(LoadPicture(path, 0, after).IsOk());
    // Rewriting the IPTC block must leave the decoded pixels identical to those loaded before.
    QCOMPARE(after.Image, before.Image);
}

void TestIptcForm::emptySaveWritesEveryRow()
{
    const QString path = MakeJpeg(QStringLiteral("empty.jpg"));
    TIptcForm form(FPrompter);
    form.Show({}, true, [&path](const QList<TIptcItem>& items) { return WriteIptc(path, items).ErrorText(); });
    // Even with nothing shown, the edited list holds one item per row, empty rows included, 31 in
    // all.
    QCOMPARE(form.EditedItems().size(), 31);
    form.show();
    QTest::mouseClick(form.BtnSave, Qt::LeftButton);
    TPicture after;
    QVERIFY(LoadPicture(path, 0, after).IsOk());
    QStringList read;
    // The items read back, written as record:dataset=hex, are gathered only to explain a failed
    // check.
    for (const TIptcItem& item : after.Params.Iptc)
        read << QStringLiteral("%1:%2=%3").arg(item.Record).arg(item.DataSet).arg(QString::fromLatin1(item.Data.toHex()));
    // Exiv2's reader drops an empty dataset at the very end of the block, so the last row
    // written ("Image Type") is not read back; every other row is.
    const QList<TIptcField> fields = TIptcForm::IptcFields().mid(0, 30);
    for (const TIptcField& field : fields) {
        const TIptcItem expected{field.Record, field.DataSet, QByteArray()};
        QVERIFY2(after.Params.Iptc.contains(expected), qPrintable(QString::fromUtf8(field.Label) + read.join(' ')));
    }
}

void TestIptcForm::otherKeywordsStay()
{
    TIptcForm form(FPrompter);
    form.Show({{2, 25, "one"}, {2, 25, "two"}}, true, {});
    // The first keyword is edited in its row. The second, which has no row of its own, follows it
    // unchanged, then come the other 30 rows.
    form.StringGrid1->item(RowOf(25), 1)->setText(QStringLiteral("uno"));
    const QList<TIptcItem> items = form.EditedItems();
    QCOMPARE(items[0], (TIptcItem{2, 25, "uno"}));
    QCOMPARE(items[1], (TIptcItem{2, 25, "two"}));
    QCOMPARE(items.size(), 2 + 30);
}

void TestIptcForm::failedWriteKeepsFileAndEdits()
{
    // The file was replaced by another kind of picture since it was shown: the rewrite refuses.
    const QString path = FDir.filePath(QStringLiteral("changed.jpg"));
    // The .jpg path is given PNG data, so WriteIptc fails on it.
    QVERIFY(SavePicture(FDir.filePath(QStringLiteral("other.png")), TPicture{Ramp(8, 8), {}}).IsOk());
    QVERIFY(QFile::copy(FDir.filePath(QStringLiteral("other.png")), path));
    const QByteArray original = ReadAll(path);

    TScriptedPrompter prompter;
    // The one queued Ok answers the error message shown after the failed write.
    prompter.QueueAnswer(TModalResult::Ok);
    TIptcForm form(prompter);
    form.Show({}, true, [&path](const QList<TIptcItem>& items) { return WriteIptc(path, items).ErrorText(); });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TypeInto(form, RowOf(120), QStringLiteral("Kept"));
    QTest::mouseClick(form.BtnSave, Qt::LeftButton);
    QCOMPARE(prompter.Questions().size(), 1);
    QCOMPARE(prompter.Questions().first().Kind, TScriptedPrompter::TKind::Error);
    // After the failed write the dialog stays open with the typed value, and the file's bytes are
    // untouched.
    QVERIFY(form.isVisible());
    QCOMPARE(form.StringGrid1->item(RowOf(120), 1)->text(), QStringLiteral("Kept"));
    QCOMPARE(ReadAll(path), original);
}

QTEST_MAIN(TestIptcForm)
#include "tst_iptcform.moc"
