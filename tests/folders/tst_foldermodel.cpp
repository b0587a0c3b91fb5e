/*
 * Tests TFolderModel without widgets: sorting, selection, navigation, removal, renaming, folder
 * loading, and the status texts built from it. Each test gets a new temporary folder and a
 * temporary trash from init. Most tests add entries directly with AddPicture, giving size,
 * modified date, created date and an optional web address, so no file has to exist. Tests that
 * remove files or load a folder first write real files with WriteFile or List. Selection order
 * matters throughout: Selected returns names in the order they were selected or walked, not in
 * list order.
 */
#include "core/nativefilename.h"
#include "folders/foldermodel.h"
#include "folders/foldertexts.h"
#include "core/filetypes.h"
#include "support/trashfixture.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using namespace orv;

namespace {

// Noon UTC on a fixed day, so entries compare by date the same way in any time zone.
QDateTime Day(int day)
{
    return QDateTime(QDate(2024, 5, day), QTime(12, 0), Qt::UTC);
}

// Opens the path by its encoded bytes with open() and hands the descriptor to QFile, which closes
// it. Names that are not valid in the QString encoding are therefore created exactly as given.
// Writes size 'x' bytes and is true only if every byte was written.
bool WriteFile(const QString& path, qint64 size)
{
    QFile file;
    const int fd = ::open(EncodeFileName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
           && file.write(QByteArray(size, 'x')) == size;
}

} // namespace

class TestFolderModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTemporaryTrash> FTrash;
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TFolderModel> FModel;

    // Lists the names as files of one byte each, in the order given.
    void List(const QStringList& names)
    {
        for (const QString& name : names) {
            QVERIFY(WriteFile(FDir->filePath(name), 1));
            FModel->AddPicture(name, 1, Day(1), Day(1));
        }
    }

private slots:
    void init();
    void sortKeys_data();
    void sortKeys();
    void sizeTieBreakFollowsTheDirection_data();
    void sizeTieBreakFollowsTheDirection();
    void randomKeepsEveryPicture();
    void headerClicks();
    void rangesKeepTheirWalkingOrder();
    void clicks_data();
    void clicks();
    void navigationWraps();
    void reselectAfterRemovingTheLast();
    void reselectAfterRemovingTheOnly();
    void failedDeleteKeepsTheEntry();
    void deleteMovesToTheTrash();
    void readOnlyFolderKeepsTheFileAndTheEntry();
    void webFolderDeletesForGood();
    void namesDifferingInCaseAreTwoPictures();
    void caseFallbackOnlyWithoutAnExactName_data();
    void caseFallbackOnlyWithoutAnExactName();
    void firstFoundIsTheFirstByName();
    void detailsChangesKeepTheThumbnail();
    void loadFolderSelectsByName();
    void loadFolderReportsProgress();
    void listingIsMadeApartFromTheModel();
    void aListingBringsItsLookups();
    void loadFolderKeepsExactBytes();
    void vanishedFolder();
    void renameKeepsPositions();
    void setFolderRebases();
    void updatePictureRereadsTheFile();
    void statusTexts();
};

void TestFolderModel::init()
{
    FTrash.reset(); // the old one restores the environment it found
    FTrash = std::make_unique<TTemporaryTrash>();
    QVERIFY(FTrash->IsValid());
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FModel = std::make_unique<TFolderModel>();
    // The model is pointed at the new folder before every test, so AddPicture names resolve inside
    // it.
    FModel->SetFolder(FDir->path());
}

// Traced over the three entries of sortKeys. Size gives 100, 200, 300, so a, C, b. Modified is the
// first date, 1, 2, 3 for C, b, a; created is the second date, 1, 2, 3 for a, C, b. Name and web
// address ignore case, so a, b, C and a, B, c. Dimensions gives a 25 x 20 = 500 pixels and C 20 x
// 10 = 200, while b has none and sorts as smallest.
void TestFolderModel::sortKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("order");
    const auto row = [](const char* name, TSortKey key, bool ascending, QStringList order) {
        QTest::newRow(name) << int(key) << ascending << order;
    };
    row("name", TSortKey::Name, true, {"a.jpg", "b.png", "C.gif"});
    row("name descending", TSortKey::Name, false, {"C.gif", "b.png", "a.jpg"});
    row("size", TSortKey::Size, true, {"a.jpg", "C.gif", "b.png"});
    row("type", TSortKey::Type, true, {"C.gif", "a.jpg", "b.png"});
    row("modified", TSortKey::Modified, true, {"C.gif", "b.png", "a.jpg"});
    row("unknown dimensions smallest", TSortKey::Dimensions, true, {"b.png", "C.gif", "a.jpg"});
    row("dimensions descending", TSortKey::Dimensions, false, {"a.jpg", "C.gif", "b.png"});
    row("created", TSortKey::Created, true, {"a.jpg", "C.gif", "b.png"});
    row("web address", TSortKey::WebAddress, true, {"a.jpg", "C.gif", "b.png"});
}

void TestFolderModel::sortKeys()
{
    QFETCH(int, key);
    QFETCH(bool, ascending);
    QFETCH(QStringList, order);
    FModel->AddPicture("b.png", 300, Day(2), Day(3), "http://x/c");
    FModel->AddPicture("a.jpg", 100, Day(3), Day(1), "http://x/a");
    FModel->AddPicture("C.gif", 200, Day(1), Day(2), "http://x/B");
    // Indices are still in insertion order here: 1 is a.jpg and 2 is C.gif.
    FModel->SetDimensions(1, 25, 20);
    FModel->SetDimensions(2, 20, 10);
    FModel->SetSort(TSortKey(key), ascending);
    QCOMPARE(FModel->Names(), order);
    // Entry paths follow the sorted order, each being the folder joined with the name.
    QCOMPARE(FModel->Entry(0).FileName, AppendToPath(FDir->path(), order[0]));
}

// b.jpg and a.jpg share size 10. The tie is broken by name in the same direction as the sort: a
// before b when ascending, b before a when descending.
void TestFolderModel::sizeTieBreakFollowsTheDirection_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("ascending") << true << QStringList{"c.jpg", "a.jpg", "b.jpg"};
    QTest::newRow("descending") << false << QStringList{"b.jpg", "a.jpg", "c.jpg"};
}

void TestFolderModel::sizeTieBreakFollowsTheDirection()
{
    QFETCH(bool, ascending);
    QFETCH(QStringList, order);
    FModel->AddPicture("b.jpg", 10, Day(1), Day(1));
    FModel->AddPicture("a.jpg", 10, Day(1), Day(1));
    FModel->AddPicture("c.jpg", 5, Day(1), Day(1));
    FModel->SetSort(TSortKey::Size, ascending);
    QCOMPARE(FModel->Names(), order);
}

void TestFolderModel::randomKeepsEveryPicture()
{
    QStringList names;
    for (int i = 0; i < 50; ++i) {
        // Zero-padded, so the plain string sort below brings the shuffled names back to insertion
        // order.
        names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        FModel->AddPicture(names.last(), 1, Day(1), Day(1));
    }
    FModel->SelectOnly("p07.jpg");
    FModel->SetSort(TSortKey::Random, true);
    QStringList shuffled = FModel->Names();
    QCOMPARE(FModel->Entry(FModel->IndexOfName("p07.jpg")).FileName, AppendToPath(FDir->path(), "p07.jpg"));
    shuffled.sort();
    QCOMPARE(shuffled, names);
    // Shuffling keeps the selection, and each name keeps its own path.
    QCOMPARE(FModel->Selected(), QStringList{"p07.jpg"});
}

void TestFolderModel::headerClicks()
{
    FModel->AddPicture("a.jpg", 2, Day(1), Day(1));
    FModel->AddPicture("b.png", 1, Day(1), Day(1));
    // Column 1 sorts by size. A second click on the same column flips the direction, and a click
    // on another column, 2 for type, starts that column ascending again.
    FModel->ClickColumnHeader(1);
    QCOMPARE(FModel->SortKey(), TSortKey::Size);
    QVERIFY(FModel->SortAscending());
    QCOMPARE(FModel->Names(), (QStringList{"b.png", "a.jpg"}));
    FModel->ClickColumnHeader(1);
    QVERIFY(!FModel->SortAscending());
    QCOMPARE(FModel->Names(), (QStringList{"a.jpg", "b.png"}));
    FModel->ClickColumnHeader(2);
    QCOMPARE(FModel->SortKey(), TSortKey::Type);
    QVERIFY(FModel->SortAscending());
    QCOMPARE(FModel->LastSortColumn(), 2);
}

void TestFolderModel::rangesKeepTheirWalkingOrder()
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        FModel->AddPicture(name, 1, Day(1), Day(1));
    QSignalSpy changed(FModel.get(), &TFolderModel::SelectionChanged);
    FModel->SelectOnly("c.jpg");
    // The range runs from the current c.jpg back to a.jpg, in walking order c, b, a, and the
    // current picture stays c. "A.JPG" reaches a.jpg through the case fallback.
    FModel->SelectRange("A.JPG");
    QCOMPARE(FModel->Selected(), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
    QCOMPARE(FModel->CurrentName(), QStringLiteral("c.jpg"));

    FModel->SelectOnly("b.jpg");
    FModel->AddToSelection("d.jpg");
    FModel->ExtendRange("e.jpg");
    QCOMPARE(FModel->Selected(), (QStringList{"b.jpg", "d.jpg", "e.jpg"}));
    // Only names not already selected are added along the walk, so c then a are appended after b,
    // d, e.
    FModel->ExtendRange("a.jpg");
    QCOMPARE(FModel->Selected(), (QStringList{"b.jpg", "d.jpg", "e.jpg", "c.jpg", "a.jpg"}));
    // Removal also finds its name through the case fallback.
    FModel->RemoveFromSelection("D.jpg");
    QCOMPARE(FModel->Selected(), (QStringList{"b.jpg", "e.jpg", "c.jpg", "a.jpg"}));
    FModel->SelectOnly("c.jpg");
    FModel->SelectAll();
    // SelectAll keeps the current c.jpg first and appends the others in list order.
    QCOMPARE(FModel->Selected(), (QStringList{"c.jpg", "a.jpg", "b.jpg", "d.jpg", "e.jpg"}));
    FModel->SelectOnly("missing.jpg");
    // An unknown name changes nothing and emits nothing. The nine signals are the nine calls
    // before it.
    QCOMPARE(FModel->GetSelectedCount(), 5);
    QCOMPARE(changed.count(), 9);
}

// Each row starts from b.jpg and d.jpg selected, b current. Shift selects the range from b to the
// target. Ctrl toggles the target in or out. Ctrl+Shift adds the range b, c, a to the existing
// selection. A right click or a drag start on a picture that is already selected keeps the whole
// selection, so it can be acted on or dragged together.
void TestFolderModel::clicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("dragStart");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("selected");
    // b and d are selected, b current.
    const auto row = [](const char* name, Qt::MouseButton button, Qt::KeyboardModifiers keys, bool drag,
                        const char* target, QStringList selected) {
        QTest::newRow(name) << int(button) << int(keys) << drag << QString(target) << selected;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    row("left", Qt::LeftButton, none, false, "e.jpg", {"e.jpg"});
    row("middle", Qt::MiddleButton, none, false, "e.jpg", {"e.jpg"});
    row("left shift", Qt::LeftButton, Qt::ShiftModifier, false, "a.jpg", {"b.jpg", "a.jpg"});
    row("left ctrl adds", Qt::LeftButton, Qt::ControlModifier, false, "e.jpg", {"b.jpg", "d.jpg", "e.jpg"});
    row("left ctrl toggles off", Qt::LeftButton, Qt::ControlModifier, false, "d.jpg", {"b.jpg"});
    row("left ctrl+shift", Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, false, "a.jpg",
        {"b.jpg", "d.jpg", "c.jpg", "a.jpg"});
    row("right on unselected", Qt::RightButton, none, false, "e.jpg", {"e.jpg"});
    row("right on selected keeps", Qt::RightButton, none, false, "d.jpg", {"b.jpg", "d.jpg"});
    row("drag with ctrl adds", Qt::LeftButton, Qt::ControlModifier, true, "e.jpg", {"b.jpg", "d.jpg", "e.jpg"});
    row("drag on selected keeps", Qt::LeftButton, none, true, "d.jpg", {"b.jpg", "d.jpg"});
}

void TestFolderModel::clicks()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(bool, dragStart);
    QFETCH(QString, target);
    QFETCH(QStringList, selected);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        FModel->AddPicture(name, 1, Day(1), Day(1));
    FModel->SelectOnly("b.jpg");
    FModel->AddToSelection("d.jpg");
    FModel->ApplyClick(target, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), dragStart);
    QCOMPARE(FModel->Selected(), selected);
}

void TestFolderModel::navigationWraps()
{
    // An empty model has nowhere to go, so GoNext returns false.
    QVERIFY(!FModel->GoNext());
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        FModel->AddPicture(name, 1, Day(1), Day(1));
    // A page of 3 lands on d.jpg, the fourth. The second page stops at e.jpg instead of wrapping.
    QVERIFY(FModel->PageForward(3));
    QCOMPARE(FModel->CurrentName(), QStringLiteral("d.jpg"));
    FModel->PageForward(3);
    QCOMPARE(FModel->CurrentName(), QStringLiteral("e.jpg"));
    // Single steps wrap at both ends, e to a and back; PageBack(10) stops at the first picture.
    FModel->GoNext();
    QCOMPARE(FModel->CurrentName(), QStringLiteral("a.jpg"));
    FModel->GoPrevious();
    QCOMPARE(FModel->CurrentName(), QStringLiteral("e.jpg"));
    FModel->PageBack(10);
    QCOMPARE(FModel->CurrentName(), QStringLiteral("a.jpg"));
    FModel->GoLast();
    FModel->GoPrevious();
    QCOMPARE(FModel->CurrentName(), QStringLiteral("d.jpg"));
    FModel->GoFirst();
    QCOMPARE(FModel->CurrentName(), QStringLiteral("a.jpg"));
    // A page of 4 for 600 against 118, and never below 1, even when the height is less than one
    // thumbnail.
    QCOMPARE(TFolderModel::PageStep(600, 118), 4);
    QCOMPARE(TFolderModel::PageStep(50, 118), 1);
}

void TestFolderModel::reselectAfterRemovingTheLast()
{
    List({"a.jpg", "b.jpg", "c.jpg"});
    FModel->SelectOnly("c.jpg");
    QSignalSpy changed(FModel.get(), &TFolderModel::SelectionChanged);
    // true deletes the file as well, and one SelectionChanged is emitted. Removing the last
    // picture selects its predecessor b.jpg and lowers the total from 3 to 2 bytes.
    QVERIFY(FModel->RemovePicture("c.jpg", true));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!QFile::exists(FDir->filePath("c.jpg")));
    QCOMPARE(FModel->Names(), (QStringList{"a.jpg", "b.jpg"}));
    QCOMPARE(FModel->Selected(), QStringList{"b.jpg"});
    QCOMPARE(FModel->TotalBytes(), qint64(2));

    // The successor moves into the freed place and becomes current.
    FModel->SelectOnly("a.jpg");
    // false drops only the entry; the file stays on disk.
    QVERIFY(FModel->RemovePicture("a.jpg", false));
    QCOMPARE(FModel->Selected(), QStringList{"b.jpg"});
    QVERIFY(QFile::exists(FDir->filePath("a.jpg")));
}

void TestFolderModel::reselectAfterRemovingTheOnly()
{
    List({"a.jpg"});
    FModel->SelectOnly("a.jpg");
    // Removing the only picture leaves no entries, no selection and a zero total.
    QVERIFY(FModel->RemovePicture("a.jpg", true));
    QCOMPARE(FModel->GetCount(), 0);
    QVERIFY(FModel->Selected().isEmpty());
    QCOMPARE(FModel->TotalBytes(), qint64(0));
}

void TestFolderModel::failedDeleteKeepsTheEntry()
{
    List({"a.jpg", "b.jpg"});
    FModel->SelectOnly("a.jpg");
    // The file is removed behind the model's back, so the delete fails and returns the error text,
    // while the entry and selection stay.
    QVERIFY(QFile::remove(FDir->filePath("a.jpg")));
    QString error;
    QVERIFY(!FModel->RemovePicture("a.jpg", true, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(FModel->Names(), (QStringList{"a.jpg", "b.jpg"}));
    QCOMPARE(FModel->Selected(), QStringList{"a.jpg"});
    // The gone file leaves the selection; the search for a new one only steps backwards.
    FModel->ReselectNear(0);
    QVERIFY(FModel->Selected().isEmpty());
    FModel->ReselectNear(1);
    QCOMPARE(FModel->Selected(), QStringList{"b.jpg"});
}

void TestFolderModel::deleteMovesToTheTrash()
{
    // A raw byte name, to check that moving to the trash keeps the exact bytes.
    const QString odd = DecodeFileName("caf\xe9.jpg");
    List({odd, "b.jpg"});
    FModel->SelectOnly(odd);
    // True for a local folder, so RemovePicture moves the file to the trash instead of deleting
    // it.
    QVERIFY(FModel->DeletesToTrash());
    QString error;
    QVERIFY2(FModel->RemovePicture(odd, true, &error), qPrintable(error));
    QCOMPARE(FModel->Names(), QStringList{"b.jpg"});
    QVERIFY(!NativeFileExists(FDir->filePath(odd)));
    QVERIFY(NativeIsFile(DecodeFileName(FTrash->Files()) + "/" + odd));
    QFile info;
    QVERIFY(OpenFileForReading(info, DecodeFileName(FTrash->Info()) + "/" + odd + ".trashinfo"));
    // The .trashinfo Path line holds the original path's bytes, percent-encoded with "/" kept, on
    // a line of its own.
    QVERIFY(info.readAll().contains("\nPath=" + EncodeFileName(FDir->filePath(odd)).toPercentEncoding("/") + "\n"));
}

void TestFolderModel::readOnlyFolderKeepsTheFileAndTheEntry()
{
    List({"a.jpg", "b.jpg"});
    FModel->SelectOnly("a.jpg");
    const QByteArray folder = EncodeFileName(FDir->path());
    // The folder is made read-only so the removal fails.
    QVERIFY(::chmod(folder.constData(), 0555) == 0);
    QString error;
    bool removed = true;
    {
        // Scoped, so it ends before the permissions are restored.
        const TObeyFilePermissions obey;
        QVERIFY(obey.Active());
        removed = FModel->RemovePicture("a.jpg", true, &error);
    }
    ::chmod(folder.constData(), 0755);
    QVERIFY(!removed);
    // The error carries the system's text for EACCES.
    QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(error));
    QVERIFY(NativeIsFile(FDir->filePath("a.jpg")));
    QCOMPARE(FModel->Names(), (QStringList{"a.jpg", "b.jpg"}));
    QCOMPARE(FModel->Selected(), QStringList{"a.jpg"});
    QCOMPARE(FModel->TotalBytes(), qint64(2));
}

void TestFolderModel::webFolderDeletesForGood()
{
    // The lambda gives the last part of a web address. A web folder never uses the trash, so the
    // file is removed outright and nothing appears in the trash.
    FModel->SetWebFolder("http://h.test/", [](const QString& url) { return url.section('/', -1); });
    QVERIFY(!FModel->DeletesToTrash());
    QVERIFY(WriteFile(FDir->filePath("a.jpg"), 1));
    QVERIFY(FModel->AddPicture("a.jpg", 1, Day(1), Day(1), "http://h.test/a.jpg"));
    QVERIFY(FModel->RemovePicture("a.jpg", true));
    QVERIFY(!NativeFileExists(FDir->filePath("a.jpg")));
    QVERIFY(!NativeFileExists(DecodeFileName(FTrash->Files()) + "/a.jpg"));
}

void TestFolderModel::namesDifferingInCaseAreTwoPictures()
{
    // In list order a.png has index 0, A.png 1 and b.png 2. An exact name always picks its own
    // entry, never its differently-cased twin.
    List({"a.png", "A.png", "b.png"});
    FModel->SelectOnly("A.png");
    QCOMPARE(FModel->Selected(), QStringList{"A.png"});
    QVERIFY(FModel->IsSelected("A.png"));
    QVERIFY(!FModel->IsSelected("a.png"));
    QCOMPARE(FModel->IndexOfName("A.png"), 1);
    QCOMPARE(FModel->IndexOfName("a.png"), 0);

    // Navigation passes the pair, and a click or a range reaches the second of it.
    FModel->SelectOnly("a.png");
    QVERIFY(FModel->GoNext());
    QCOMPARE(FModel->CurrentName(), QStringLiteral("A.png"));
    QVERIFY(FModel->GoNext());
    QCOMPARE(FModel->CurrentName(), QStringLiteral("b.png"));
    FModel->ApplyClick("a.png", Qt::LeftButton, Qt::NoModifier);
    FModel->ApplyClick("A.png", Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(FModel->Selected(), (QStringList{"a.png", "A.png"}));
    FModel->ApplyClick("A.png", Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(FModel->Selected(), QStringList{"a.png"});
    FModel->SelectRange("b.png");
    QCOMPARE(FModel->Selected(), (QStringList{"a.png", "A.png", "b.png"}));

    // Renaming or removing one leaves the other as it was.
    FModel->RenamePicture("A.png", "c.png");
    QCOMPARE(FModel->Names(), (QStringList{"a.png", "c.png", "b.png"}));
    QCOMPARE(FModel->Selected(), (QStringList{"a.png", "c.png", "b.png"}));
    QVERIFY(FModel->RemovePicture("c.png", false));
    QCOMPARE(FModel->Selected(), (QStringList{"a.png", "b.png"}));
    QCOMPARE(FModel->Names(), (QStringList{"a.png", "b.png"}));
}

// Exact spelling wins. Without an exact match, the first entry differing only in case is taken:
// "A.PNG" gives index 0 and "B.PNG" gives 2. A name with no match at all gives -1.
void TestFolderModel::caseFallbackOnlyWithoutAnExactName_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("index");
    QTest::newRow("exact lower") << "a.png" << 0;
    QTest::newRow("exact upper") << "A.png" << 1;
    QTest::newRow("no exact: the first differing in case") << "A.PNG" << 0;
    QTest::newRow("no exact, only one in case") << "B.PNG" << 2;
    QTest::newRow("not listed") << "c.png" << -1;
}

void TestFolderModel::caseFallbackOnlyWithoutAnExactName()
{
    QFETCH(QString, asked);
    QFETCH(int, index);
    List({"a.png", "A.png", "b.png"});
    QCOMPARE(FModel->IndexOfName(asked), index);
    FModel->SelectOnly(asked);
    // Nothing was selected before, so an unknown name leaves CurrentName empty.
    QCOMPARE(FModel->CurrentName(), index < 0 ? QString() : FModel->Names()[index]);
    // Opening the folder on the name selects by the same rule (the pair's order is the sort's).
    FModel->SelectOnly("b.png");
    // When the name is not found, LoadFolder keeps the earlier selection, b.png.
    QVERIFY(FModel->LoadFolder(asked));
    const QString selected = FModel->Names().contains(asked) ? asked
                             : index < 0                     ? QStringLiteral("b.png")
                                                             : FModel->Names()[FModel->IndexOfName(asked)];
    QCOMPARE(FModel->CurrentName(), selected);
    // Whatever gets selected matches the asked name except for case, unless the name is not listed
    // at all.
    QCOMPARE(FModel->CurrentName().compare(asked, Qt::CaseInsensitive) == 0, index >= 0);
}

void TestFolderModel::firstFoundIsTheFirstByName()
{
    // Created in no sorted order; the folder's own listing order is whatever the disk keeps.
    // Upper-cased code units decide: "_" comes after the letters, "B" with "b".
    for (const char* name : {"d.jpg", "_a.jpg", "C.jpg", "b2.jpg", "B1.jpg", "e.jpg", "notes.txt"})
        QVERIFY(WriteFile(FDir->filePath(name), 1));
    std::vector<TNativeFileInfo> files;
    QVERIFY(ListFolderFiles(FDir->path(), files));
    // Logs the disk's own order, to help when the assertion below fails on some file system.
    qInfo() << "listed first by the disk:" << files.front().Name;
    FModel->SetSort(TSortKey::Size, false);
    // The empty name selects the first by name even though the list is sorted by size descending;
    // notes.txt is not a picture and is left out.
    QVERIFY(FModel->LoadFolder(""));
    QCOMPARE(FModel->Selected(), QStringList{"B1.jpg"});
    QCOMPARE(TFolderModel::ListFolder(FDir->path(), false, TSortKey::Name, true).FirstName, QStringLiteral("B1.jpg"));
}

void TestFolderModel::detailsChangesKeepTheThumbnail()
{
    List({"a.jpg"});
    QSignalSpy changed(FModel.get(), &TFolderModel::EntryChanged);
    QSignalSpy details(FModel.get(), &TFolderModel::EntryDetailsChanged);
    FModel->SetDimensions(0, 4, 3);
    // A second AddPicture of a listed name returns false but updates its details. That emits
    // EntryDetailsChanged, as SetDimensions does, without EntryChanged.
    QVERIFY(!FModel->AddPicture("a.jpg", 1, Day(1), Day(1), "http://h.test/a.jpg"));
    QCOMPARE(details.count(), 2);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(FModel->Entry(0).DimensionsText, QStringLiteral("4 x 3"));
    // A reread from disk is what emits EntryChanged.
    FModel->UpdatePicture("a.jpg");
    QCOMPARE(changed.count(), 1);
}

void TestFolderModel::loadFolderSelectsByName()
{
    for (const char* name : {"b.jpg", "a.jpg", "notes.txt", ".hidden.jpg"})
        QVERIFY(WriteFile(FDir->filePath(name), 3));
    // A folder named like a picture is skipped, as are notes.txt and the dotted hidden file. That
    // leaves two files of 3 bytes, a total of 6.
    QVERIFY(QDir(FDir->path()).mkdir("folder.jpg"));
    QVERIFY(FModel->LoadFolder("b.jpg"));
    QCOMPARE(FModel->Names(), (QStringList{"a.jpg", "b.jpg"}));
    QCOMPARE(FModel->Selected(), QStringList{"b.jpg"});
    QCOMPARE(FModel->TotalBytes(), qint64(6));

    // An empty or "/" name selects the first name of the folder, whatever the sort shows.
    FModel->SetSort(TSortKey::Name, false);
    for (const QString& selectName : {QString(), QStringLiteral("/")}) {
        FModel->SelectOnly("b.jpg");
        QVERIFY(FModel->LoadFolder(selectName));
        QCOMPARE(FModel->Names(), (QStringList{"b.jpg", "a.jpg"}));
        QCOMPARE(FModel->Selected(), QStringList{"a.jpg"});
    }
    FModel->SelectOnly("a.jpg");
    FModel->AddToSelection("b.jpg");
    QVERIFY(QFile::remove(FDir->filePath("b.jpg")));
    // b.jpg is gone, so "/NONE/" keeps only the part of the earlier selection still listed: a.jpg.
    QVERIFY(FModel->LoadFolder("/NONE/"));
    QCOMPARE(FModel->Selected(), QStringList{"a.jpg"});
}

void TestFolderModel::loadFolderReportsProgress()
{
    for (int i = 0; i < 45; ++i)
        QVERIFY(WriteFile(FDir->filePath(QStringLiteral("p%1.png").arg(i)), 1));
    QSignalSpy progress(FModel.get(), &TFolderModel::LoadProgress);
    QVERIFY(FModel->LoadFolder("/NONE/"));
    QList<QPair<int, int>> seen;
    for (const QList<QVariant>& call : progress)
        seen << qMakePair(call[0].toInt(), call[1].toInt());
    // With 45 files, the total is announced with 0 done, then progress is reported at 1, 21 and
    // 41, one report every 20 files, and the bar is reset with (0, 0) at the end.
    QCOMPARE(seen, (QList<QPair<int, int>>{{45, 0}, {45, 1}, {45, 21}, {45, 41}, {0, 0}}));
    QCOMPARE(FModel->GetCount(), 45);
}

void TestFolderModel::listingIsMadeApartFromTheModel()
{
    for (const char* name : {"a.jpg", "c.jpg", "b.jpg", "notes.txt"})
        QVERIFY(WriteFile(FDir->filePath(name), 2));
    // ListFolder is static and leaves the model alone. Sorting by name descending gives c, b, a,
    // and notes.txt is skipped.
    TFolderModel::TListing listing = TFolderModel::ListFolder(FDir->path(), false, TSortKey::Name, false);
    QVERIFY(listing.Listed);
    QCOMPARE(listing.Names, (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
    QCOMPARE(listing.TotalBytes, qint64(6));
    QCOMPARE(FModel->GetCount(), 0);

    // FirstName is the first by name, whatever order the listing is in.
    QCOMPARE(listing.FirstName, QStringLiteral("a.jpg"));

    QSignalSpy aboutToChange(FModel.get(), &TFolderModel::ListAboutToChange);
    QSignalSpy changed(FModel.get(), &TFolderModel::ListChanged);
    QSignalSpy selection(FModel.get(), &TFolderModel::SelectionChanged);
    // Taking the listing with "/" selects FirstName and emits each of the three signals exactly
    // once.
    FModel->TakeListing(std::move(listing), "/");
    QCOMPARE(FModel->Names(), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
    QCOMPARE(FModel->Selected(), QStringList{"a.jpg"});
    QCOMPARE(FModel->TotalBytes(), qint64(6));
    QCOMPARE(FModel->IndexOfName("A.JPG"), 2);
    QCOMPARE(aboutToChange.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(selection.count(), 1);
}

void TestFolderModel::aListingBringsItsLookups()
{
    // The lookups of a large folder are made with its listing, away from the UI thread; a
    // listing sorted again when it is taken must not leave them behind.
    const QList<QPair<const char*, int>> files{{"b.jpg", 1}, {"B.jpg", 2}, {"a.jpg", 3}, {"c.jpg", 4}};
    for (const auto& [name, bytes] : files)
        QVERIFY(WriteFile(FDir->filePath(name), bytes));
    TFolderModel::TListing listing = TFolderModel::ListFolder(FDir->path(), false, TSortKey::Size, true);
    QCOMPARE(listing.NameIndex.size(), 4);
    FModel->SetSort(TSortKey::Size, true);
    FModel->TakeListing(std::move(listing), "/NONE/");
    // Sizes 1 to 4 put b, B, a, c in that order.
    QCOMPARE(FModel->Names(), (QStringList{"b.jpg", "B.jpg", "a.jpg", "c.jpg"}));
    QCOMPARE(FModel->IndexOfName("B.jpg"), 1);
    QCOMPARE(FModel->IndexOfName("B.JPG"), 0); // the first listed of the two
    QCOMPARE(FModel->IndexOfName("C.JPG"), 3);

    // Dimensions 10 to 13 are set on b, B, a, c in that order. Sorting by dimensions descending
    // therefore gives c, a, B, b, and the loop checks that every lookup followed the resort.
    FModel->SetSort(TSortKey::Dimensions, false);
    for (int i = 0; i < 4; ++i)
        FModel->SetDimensions(FModel->IndexOfName(QLatin1String(files[i].first)), 10 + i, 10 + i);
    FModel->TakeListing(TFolderModel::ListFolder(FDir->path(), false, TSortKey::Dimensions, false), "/NONE/");
    QCOMPARE(FModel->Names(), (QStringList{"c.jpg", "a.jpg", "B.jpg", "b.jpg"}));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(FModel->IndexOfName(FModel->Names()[i]), i);
}

void TestFolderModel::loadFolderKeepsExactBytes()
{
    // A raw byte name that must survive loading, selection and the move to the trash unchanged.
    const QString odd = DecodeFileName("a\xff\xfe.jpg");
    QVERIFY(WriteFile(FDir->filePath(odd), 4));
    QVERIFY(FModel->LoadFolder(odd));
    QCOMPARE(FModel->Names(), QStringList{odd});
    QCOMPARE(FModel->Selected(), QStringList{odd});
    QVERIFY(FModel->RemovePicture(odd, true));
    std::vector<TNativeFileInfo> files;
    QVERIFY(ListFolderFiles(FDir->path(), files));
    // After the removal, the folder is empty on disk.
    QVERIFY(files.empty());
    QVERIFY(NativeIsFile(DecodeFileName(FTrash->Files()) + "/" + odd));
}

void TestFolderModel::vanishedFolder()
{
    QTemporaryDir gone;
    QVERIFY(WriteFile(gone.filePath("a.jpg"), 1));
    FModel->SetFolder(gone.path());
    QVERIFY(FModel->LoadFolder(""));
    QCOMPARE(FModel->GetCount(), 1);
    // The folder is removed after it was loaded.
    QVERIFY(gone.remove());
    QSignalSpy progress(FModel.get(), &TFolderModel::LoadProgress);
    QString error;
    // The load fails with an error naming the folder, empties the model and the selection, and
    // still ends its progress with (0, 0).
    QVERIFY(!FModel->LoadFolder("/NONE/", &error));
    QVERIFY2(error.contains(gone.path()), qPrintable(error));
    QCOMPARE(FModel->GetCount(), 0);
    QVERIFY(FModel->Selected().isEmpty());
    QCOMPARE(progress.last(), (QList<QVariant>{0, 0}));
}

void TestFolderModel::renameKeepsPositions()
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        FModel->AddPicture(name, 1, Day(1), Day(1));
    FModel->SelectOnly("c.jpg");
    FModel->AddToSelection("a.jpg");
    FModel->AddToSelection("b.jpg");
    // A rename keeps the entry at index 0 rather than resorting, and keeps its place in the
    // selection order c, z, b. The old name no longer resolves.
    FModel->RenamePicture("a.jpg", "z.jpg");
    QCOMPARE(FModel->Names(), (QStringList{"z.jpg", "b.jpg", "c.jpg"}));
    QCOMPARE(FModel->Selected(), (QStringList{"c.jpg", "z.jpg", "b.jpg"}));
    QCOMPARE(FModel->Entry(0).FileName, AppendToPath(FDir->path(), "z.jpg"));
    QCOMPARE(FModel->IndexOfName("Z.JPG"), 0);
    QCOMPARE(FModel->IndexOfName("a.jpg"), -1);
    QVERIFY(FModel->IsSelected("z.jpg"));
}

void TestFolderModel::setFolderRebases()
{
    FModel->AddPicture("a.jpg", 1, Day(1), Day(1));
    QSignalSpy moved(FModel.get(), &TFolderModel::FolderChanged);
    // The trailing "/" is dropped. The display name is the last path segment, and entry paths are
    // rebased onto the new folder.
    FModel->SetFolder("/photos/2024/");
    QCOMPARE(FModel->GetFolder(), QStringLiteral("/photos/2024"));
    QCOMPARE(FModel->GetDisplayName(), QStringLiteral("2024"));
    QCOMPARE(FModel->GetTitlePath(), QStringLiteral("/photos/2024"));
    QCOMPARE(FModel->Entry(0).FileName, QStringLiteral("/photos/2024/a.jpg"));
    QCOMPARE(FModel->GetSourceAddress("a.jpg"), QStringLiteral("/photos/2024/a.jpg"));
    // Works for names that are not listed, too.
    QCOMPARE(FModel->GetSourceAddress("x.jpg"), QStringLiteral("/photos/2024/x.jpg"));
    QCOMPARE(FModel->GetCaption("a.jpg"), QStringLiteral("a.jpg"));
    QCOMPARE(moved.count(), 1);
    // FolderChanged carries the previous folder.
    QCOMPARE(moved[0][0].toString(), FDir->path());
}

void TestFolderModel::updatePictureRereadsTheFile()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(FDir->filePath("a.png")));
    FModel->AddPicture("a.png", 1, Day(1), Day(1));
    QSignalSpy changed(FModel.get(), &TFolderModel::EntryChanged);
    // The size, dimensions and modified time are reread from the saved file: 30 x 20 gives 600
    // pixels. Created keeps the value given to AddPicture.
    FModel->UpdatePicture("a.png");
    const PictureEntry& entry = FModel->Entry(0);
    QCOMPARE(entry.FileSize, QFileInfo(FDir->filePath("a.png")).size());
    QCOMPARE(FModel->TotalBytes(), entry.FileSize);
    QCOMPARE(entry.DimensionsText, QStringLiteral("30 x 20"));
    QCOMPARE(entry.PixelCount, qint64(600));
    QCOMPARE(entry.Created, Day(1));
    QVERIFY(entry.Modified != Day(1));
    QCOMPARE(changed.count(), 1);
}

void TestFolderModel::statusTexts()
{
    // Formatted with the system locale, whose decimal separator varies. 1536 bytes is 1.5 KB.
    const QString oneAndAHalf = QLocale::system().toString(1.5, 'f', 2);
    QCOMPARE(FolderCountText(2, 1536), QStringLiteral("2 Images File(s) (%1 KB)").arg(oneAndAHalf));
    // Beyond 32 bits.
    const qint64 fiveGiB = qint64(5) << 30;
    const QString five = QLocale::system().toString(5.0, 'f', 2);
    QCOMPARE(FolderCountText(3, fiveGiB), QStringLiteral("3 Images File(s) (%1 GB)").arg(five));
    // A single selection shows its type and size; several show only the count.
    QCOMPARE(SelectionStatusText(1, "/x/a.png", fiveGiB), QStringLiteral("Type: Portable Network Graphics (%1 GB)").arg(five));
    QCOMPARE(SelectionStatusText(1, "/x/a.png", 10), QStringLiteral("Type: Portable Network Graphics (10 bytes)"));
    QCOMPARE(SelectionStatusText(3, {}, 0), QStringLiteral("3 Images File(s) Selected"));
    QCOMPARE(SelectionCaptions(1).Rename, QStringLiteral("Rename Image [Ctrl+Enter]"));
    // The captions take the plural form for 0 as well as for 2, and the plural rename has its own
    // shortcut.
    QCOMPARE(SelectionCaptions(0).Rename, QStringLiteral("Rename Images [Shift+Ctrl+Enter]"));
    QCOMPARE(SelectionCaptions(2).Cut, QStringLiteral("Cut Images [Ctrl+X]"));
}

// No widgets are created, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestFolderModel)
#include "tst_foldermodel.moc"
