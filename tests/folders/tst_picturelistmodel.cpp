/*
 * Two GUI-less tests of TPictureListModel built over a TFolderModel. columns checks the header
 * texts and each column's text for one picture, plus the size column's alignment and FileNameRole.
 * rowsFollowTheFolder attaches QAbstractItemModelTester, then checks that sorting, removing and
 * renaming in the folder model show up in the list's rows.
 */
#include "core/filetypes.h"
#include "folders/foldermodel.h"
#include "folders/picturelistmodel.h"

#include <QAbstractItemModelTester>
#include <QLocale>

#include <QtTest>

using namespace orv;

class TestPictureListModel : public QObject
{
    Q_OBJECT

private slots:
    void columns();
    void rowsFollowTheFolder();
};

void TestPictureListModel::columns()
{
    TFolderModel folder;
    folder.SetFolder("/pics");
    TPictureListModel list(folder);
    // Fixed UTC times; the date columns are compared through DateText, so the machine's time zone
    // does not change the outcome.
    const QDateTime modified(QDate(2024, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const QDateTime created(QDate(2023, 1, 2), QTime(3, 4, 5), Qt::UTC);
    folder.AddPicture("a.png", 2048, modified, created);
    folder.SetDimensions(0, 640, 480);

    QStringList headers;
    for (int column = 0; column < list.columnCount(); ++column)
        headers << list.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Name", "Size", "Type", "Modified", "Dimensions", "Creation Date"}));

    const auto text = [&](int column) { return list.data(list.index(0, column)).toString(); };
    QCOMPARE(text(TPictureListModel::NameColumn), QStringLiteral("a.png"));
    // 2048 bytes is expected as 2.00 KB, so a kilobyte here is 1024 bytes.
    QCOMPARE(text(TPictureListModel::SizeColumn), QLocale::system().toString(2.0, 'f', 2) + " KB");
    QCOMPARE(text(TPictureListModel::TypeColumn), GetFileTypeName("a.png"));
    QCOMPARE(text(TPictureListModel::DimensionsColumn), QStringLiteral("640 x 480"));
    QCOMPARE(text(TPictureListModel::ModifiedColumn), list.DateText(modified));
    QCOMPARE(text(TPictureListModel::CreatedColumn), list.DateText(created));
    // DateText must contain the local short date and the seconds of the local time.
    QVERIFY(list.DateText(modified).contains(QLocale::system().toString(modified.toLocalTime().date(), QLocale::ShortFormat)));
    QVERIFY(list.DateText(modified).contains(QString::number(modified.toLocalTime().time().second())));
    QCOMPARE(list.data(list.index(0, TPictureListModel::SizeColumn), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    // FileNameRole gives the file name even on a column other than Name.
    QCOMPARE(list.data(list.index(0, TPictureListModel::TypeColumn), TPictureListModel::FileNameRole).toString(),
             QStringLiteral("a.png"));
}

void TestPictureListModel::rowsFollowTheFolder()
{
    TFolderModel folder;
    folder.SetFolder("/pics");
    TPictureListModel list(folder);
    // The tester checks the model's consistency and signals throughout, reporting failures through
    // QtTest.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QDateTime time(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (const char* name : {"c.jpg", "a.jpg", "b.jpg"})
        folder.AddPicture(name, 1, time, time);
    // The rows are added in unsorted order, and all three appear before any sort.
    QCOMPARE(list.rowCount(), 3);
    folder.SetSort(TSortKey::Name, true);
    const auto names = [&] {
        QStringList shown;
        for (int row = 0; row < list.rowCount(); ++row)
            shown << list.data(list.index(row, 0), TPictureListModel::FileNameRole).toString();
        return shown;
    };
    QCOMPARE(names(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    QVERIFY(folder.RemovePicture("b.jpg", false));
    QCOMPARE(names(), (QStringList{"a.jpg", "c.jpg"}));
    folder.RenamePicture("c.jpg", "d.jpg");
    // After the rename, the row stays at position 1 and shows d.jpg.
    QCOMPARE(list.data(list.index(1, 0)).toString(), QStringLiteral("d.jpg"));
}

QTEST_GUILESS_MAIN(TestPictureListModel)
#include "tst_picturelistmodel.moc"
