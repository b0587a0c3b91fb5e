/*
 * Tests the file helpers for three jobs: choosing a free name by adding a number before the
 * extension, making a whole chain of folders, and reading a file's creation time as a day count.
 * Every case builds its own QTemporaryDir, so no disk state carries over between rows.
 */
#include "support/testfiles.h"
#include "core/fileroutines.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QtTest>

using namespace orv;

class TestFileRoutines : public QObject
{
    Q_OBJECT

private slots:
    void uniqueFileName_data();
    void uniqueFileName();
    void forceFoldersMakesMissingParents();
    void forceFoldersFailsUnderAFile();
    void fileCreationTime();
    void fileCreationTimeOfMissingFile();
};

void TestFileRoutines::uniqueFileName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unique");
    QTest::newRow("free") << QStringList{} << "sample.jpg" << "sample.jpg";
    QTest::newRow("taken") << QStringList{"sample.jpg"} << "sample.jpg" << "sample(2).jpg";
    // The first free name gets "(2)" before the extension, and when "(2)" is also taken the count
    // moves on to "(3)".
    QTest::newRow("taken twice") << QStringList{"sample.jpg", "sample(2).jpg"} << "sample.jpg"
                                 << "sample(3).jpg";
    // Only the text after the last dot is the extension, so the number goes in before ".JPG" and
    // that extension keeps its case.
    QTest::newRow("extension keeps its case") << QStringList{"a.b.JPG"} << "a.b.JPG" << "a.b(2).JPG";
    QTest::newRow("no extension") << QStringList{"sample"} << "sample" << "sample(2)";
    // A dot in the folder part is no extension, so the number goes at the very end.
    QTest::newRow("dot only in a folder") << QStringList{"f.d/sample"} << "f.d/sample" << "f.d/sample(2)";
    // A trailing "/" makes the entry a folder, and a folder with that name also counts as taken.
    QTest::newRow("taken by a folder") << QStringList{"sample.jpg/"} << "sample.jpg" << "sample(2).jpg";
}

void TestFileRoutines::uniqueFileName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, unique);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& entry : existing) {
        const QString path = dir.filePath(entry);
        // Makes the entry itself when it ends in "/", or otherwise its parent folder, and Touch
        // then creates the file.
        QVERIFY(QDir().mkpath(entry.endsWith('/') ? path : QFileInfo(path).path()));
        QVERIFY(entry.endsWith('/') || Touch(path));
    }
    QCOMPARE(UniqueFileName(dir.filePath(name)), dir.filePath(unique));
}

void TestFileRoutines::forceFoldersMakesMissingParents()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString deep = dir.filePath("a/b c/d");
    QVERIFY(ForceFolders(deep));
    QVERIFY(QFileInfo(deep).isDir());
    // A trailing delimiter and the root both already exist, and both still succeed.
    QVERIFY(ForceFolders(deep + '/'));
    QVERIFY(ForceFolders("/"));
}

void TestFileRoutines::forceFoldersFailsUnderAFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(Touch(dir.filePath("file")));
    // A path that runs through a plain file cannot be made, and nothing is left behind beneath
    // that file.
    QVERIFY(!ForceFolders(dir.filePath("file/sub/deeper")));
    QVERIFY(!QFileInfo::exists(dir.filePath("file/sub")));
}

void TestFileRoutines::fileCreationTime()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("a.jpg");
    QVERIFY(Touch(path));
    const QFileInfo info(path);
    // Falls back to the modification time when the file system reports no birth time.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    // Days since the epoch plus 25569, so a file made exactly at the epoch gives 25569.0 and one
    // made 12 hours later gives 25569.5. The check below turns the difference back into
    // milliseconds and requires it to be under one.
    const double expectedDays = created.toMSecsSinceEpoch() / 86400000.0 + 25569.0;
    // Qt stops at milliseconds; the routine keeps more.
    QVERIFY2(qAbs(FileCreationTime(path) - expectedDays) * 86400000.0 < 1.0,
             qPrintable(QString::number(FileCreationTime(path), 'f', 10)));
}

void TestFileRoutines::fileCreationTimeOfMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file that cannot be read gives -1.
    QCOMPARE(FileCreationTime(dir.filePath("missing.jpg")), -1.0);
}

QTEST_GUILESS_MAIN(TestFileRoutines)
#include "tst_fileroutines.moc"
