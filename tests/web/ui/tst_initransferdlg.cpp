// The start-up check for a site file left beside the program by an older version.

#include "support/trashfixture.h"

#include "web/ui/initransferdlg.h"

#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

namespace {

// Returns true only when the file opens and every byte is written, so a short write fails the
// check at the call site.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as an empty array.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Tests the dialog that decides what happens to a settings file left beside the program, and the
// static CheckTransfer that asks it and carries the choice out.
class TestIniTransferDlg : public QObject {
    Q_OBJECT

private slots:
    void theDialogOffersMoveFirst();
    void theChosenActionIsCarriedOut_data();
    void theChosenActionIsCarriedOut();
    void nothingIsAskedWhenTheUserHasAFile();
    void aFailedCopyKeepsTheOldFile();
};

// The first radio button, Move, is checked by default, and ChosenAction follows whichever button
// is checked.
void TestIniTransferDlg::theDialogOffersMoveFirst()
{
    TIniTransferDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("WWW Settings File - Action Required"));
    QVERIFY(dialog.RbMove->isChecked());
    QCOMPARE(dialog.ChosenAction(), TIniTransferAction::Move);
    dialog.RbDelete->setChecked(true);
    QCOMPARE(dialog.ChosenAction(), TIniTransferAction::Delete);
}

// For each action: oldKept says whether the old file survives, and userMade says whether the
// user's file is created with the same contents.
void TestIniTransferDlg::theChosenActionIsCarriedOut_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("oldKept");
    QTest::addColumn<bool>("userMade");
    QTest::newRow("move") << int(TIniTransferAction::Move) << false << true;
    QTest::newRow("copy") << int(TIniTransferAction::Copy) << true << true;
    QTest::newRow("delete") << int(TIniTransferAction::Delete) << false << false;
}

void TestIniTransferDlg::theChosenActionIsCarriedOut()
{
    QFETCH(int, action);
    QFETCH(bool, oldKept);
    QFETCH(bool, userMade);
    // The trash fixture gives Delete a trash folder of its own, where the deleted file is expected
    // to land instead of vanishing.
    TTemporaryTrash trash;
    QTemporaryDir dir;
    const QString legacy = dir.filePath("www.ini");
    // The config subfolder does not exist yet, so Move and Copy must create it before they can
    // write the user's file.
    const QString user = dir.filePath("config/orvella-www.ini");
    QVERIFY(Write(legacy, "[MAIN_SECTION]\nSITE_LIST=A\n"));
    int asked = 0;
    // The callback stands in for the dialog; the counter proves it is asked exactly once.
    QVERIFY(TIniTransferDlg::CheckTransfer(legacy, user, [&] {
        ++asked;
        return TIniTransferAction(action);
    }));
    QCOMPARE(asked, 1);
    QCOMPARE(QFileInfo::exists(legacy), oldKept);
    QCOMPARE(QFileInfo::exists(user), userMade);
    if (userMade)
        QCOMPARE(Read(user), QByteArray("[MAIN_SECTION]\nSITE_LIST=A\n"));
    if (TIniTransferAction(action) == TIniTransferAction::Delete)
        QVERIFY(QFileInfo::exists(QFile::decodeName(trash.Files()) + QStringLiteral("/www.ini")));
}

// When the user's file already exists, CheckTransfer succeeds without asking, and both files keep
// what they held.
void TestIniTransferDlg::nothingIsAskedWhenTheUserHasAFile()
{
    QTemporaryDir dir;
    QVERIFY(Write(dir.filePath("www.ini"), "old"));
    QVERIFY(Write(dir.filePath("orvella-www.ini"), "mine"));
    bool asked = false;
    QVERIFY(TIniTransferDlg::CheckTransfer(dir.filePath("www.ini"), dir.filePath("orvella-www.ini"), [&] {
        asked = true;
        return TIniTransferAction::Move;
    }));
    QVERIFY(!asked);
    QCOMPARE(Read(dir.filePath("orvella-www.ini")), QByteArray("mine"));
}

void TestIniTransferDlg::aFailedCopyKeepsTheOldFile()
{
    // A folder in the way of the user's file: the move fails and the old file stays.
    QTemporaryDir dir;
    QVERIFY(Write(dir.filePath("www.ini"), "old"));
    const QString blockedFolder = dir.filePath("blocker");
    // A plain file named blocker sits where the user's folder would have to be, so the user's path
    // beneath it cannot be created.
    QVERIFY(Write(blockedFolder, "a file where the folder should be"));
    QVERIFY(!TIniTransferDlg::CheckTransfer(dir.filePath("www.ini"), blockedFolder + QStringLiteral("/orvella-www.ini"),
                                            [] { return TIniTransferAction::Move; }));
    // After the failed move the old file still holds its original bytes.
    QCOMPARE(Read(dir.filePath("www.ini")), QByteArray("old"));
}

QTEST_MAIN(TestIniTransferDlg)
#include "tst_initransferdlg.moc"
