/*
 * Tests the fixed extension and mask tables and how they line up, the type name picked by
 * extension, URL detection, path joining, and how the main program's path is found from a
 * launcher's path. AskProbe drives a separate probe process one line at a time. Because the same
 * process can be asked again after the test changes its folder, the test can show that a path,
 * once found, is kept.
 */
#include "support/testfiles.h"
#include "core/filetypes.h"
#include "core/nativefilename.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QtTest>


using namespace orv;

namespace {

// Asks the probe for one answer; empty lines are real answers, so a missing one is marked.
QString AskProbe(QProcess& probe)
{
    // Each line written makes the probe print exactly one answer line.
    probe.write("\n");
    // Output can arrive in pieces, so this waits until a whole line is in, allowing up to 10
    // seconds for each wait.
    while (!probe.canReadLine()) {
        if (!probe.waitForReadyRead(10000))
            return QStringLiteral("<no answer>");
    }
    // readLine keeps the trailing newline, and chopped(1) removes it.
    return QString::fromUtf8(probe.readLine()).chopped(1);
}

} // namespace

class TestFileTypes : public QObject
{
    Q_OBJECT

private slots:
    void listsHaveTheirFixedSizes();
    void saveAndWebListsAgree();
    void everyListedExtensionHasATypeName();
    void fileTypeName_data();
    void fileTypeName();
    void isUrl_data();
    void isUrl();
    void appendToPath_data();
    void appendToPath();
    void mainAppPathFor_data();
    void mainAppPathFor();
    void mainAppPathIsKeptOnlyOnceFound();
};

void TestFileTypes::listsHaveTheirFixedSizes()
{
    // The exact counts pin the index arithmetic used in saveAndWebListsAgree.
    QCOMPARE(ImageFileExts().size(), 32);
    QCOMPARE(SaveFileExts().size(), 11);
    QCOMPARE(SaveFileMasks().size(), 11);
    QCOMPARE(WebFileMasks().size(), 15);
    QCOMPARE(WebFileExts().size(), 13);
    QCOMPARE(ImageFileExts().first(), QStringLiteral(".jpeg"));
    QCOMPARE(ImageFileExts().last(), QStringLiteral(".pbm"));
}

void TestFileTypes::saveAndWebListsAgree()
{
    // The web masks are the 11 save masks with two entries before and two after them (15 in all),
    // and the web extensions are the 11 save extensions followed by two more.
    QCOMPARE(WebFileMasks().mid(2, 11), SaveFileMasks());
    QCOMPARE(WebFileExts().mid(0, 11), SaveFileExts());
    // Web extension i belongs to mask i + 2, so the 13th extension (i = 12) reaches mask 14, the
    // last of the 15.
    for (int i = 0; i < WebFileExts().size(); ++i)
        QVERIFY2(WebFileMasks().at(i + 2).split(';').contains('*' + WebFileExts().at(i)),
                 qPrintable(WebFileExts().at(i)));
}

void TestFileTypes::everyListedExtensionHasATypeName()
{
    // GetFileTypeName answers "Unknown" for unlisted extensions, so a listed extension that
    // returns it has no name entry.
    for (const QString& ext : ImageFileExts())
        QVERIFY2(GetFileTypeName("picture" + ext) != "Unknown", qPrintable(ext));
    // Each save mask covers picture types only.
    for (const QString& masks : SaveFileMasks()) {
        // mid(1) drops the leading "*", which leaves the ".ext" form that the extension list uses.
        for (const QString& mask : masks.split(';'))
            QVERIFY2(ImageFileExts().contains(mask.mid(1)), qPrintable(mask));
    }
}

void TestFileTypes::fileTypeName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("typeName");
    // Extension matching ignores letter case, as the ".JPG" and ".Pgm" rows show.
    QTest::newRow("upper case") << "/pics/HOLIDAY.JPG" << "JPEG Bitmap";
    QTest::newRow(".jpe") << "photo.jpe" << "JPEG Bitmap";
    QTest::newRow("two dots") << "photo.x.jpeg" << "JPEG Bitmap";
    QTest::newRow("no dot") << "/pics/photo" << "Unknown";
    // A dot in a folder name gives no extension to a file whose own name has no dot.
    QTest::newRow("dot only in a folder") << "/pics.jpg/readme" << "Unknown";
    QTest::newRow("unlisted") << "notes.txt" << "Unknown";
    QTest::newRow(".j2c") << "a.j2c" << "JPEG2000 Code Stream";
    QTest::newRow(".jpc") << "a.jpc" << "JPEG2000 Code Stream";
    QTest::newRow(".jp2") << "a.jp2" << "JPEG2000";
    QTest::newRow(".pgm") << "a.Pgm" << "Portable Pixmap, GreyMap, BitMap";
}

void TestFileTypes::fileTypeName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, typeName);
    QCOMPARE(GetFileTypeName(fileName), typeName);
}

void TestFileTypes::isUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("url");
    QTest::newRow("http") << "http://example.com/" << true;
    QTest::newRow("mixed case https") << "HtTpS://example.com" << true;
    QTest::newRow("upper case ftp") << "FTP://example.com/pics" << true;
    // The scheme must be followed by exactly "://", but the scheme itself may be in any case.
    QTest::newRow("one slash missing") << "http:/example.com" << false;
    QTest::newRow("shorter than the prefix") << "ftp:/" << false;
    QTest::newRow("folder") << "/home/pics" << false;
}

void TestFileTypes::isUrl()
{
    QFETCH(QString, text);
    QFETCH(bool, url);
    QCOMPARE(IsUrl(text), url);
}

void TestFileTypes::appendToPath_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("joined");
    QTest::newRow("folder") << "/home/pics" << "a.jpg" << "/home/pics/a.jpg";
    QTest::newRow("folder with delimiter") << "/home/pics/" << "a.jpg" << "/home/pics/a.jpg";
    QTest::newRow("root") << "/" << "a.jpg" << "/a.jpg";
    // An empty base still gets the delimiter, which gives a path from the root.
    QTest::newRow("empty base") << "" << "a.jpg" << "/a.jpg";
    QTest::newRow("url") << "http://example.com/pics" << "a.jpg" << "http://example.com/pics/a.jpg";
    QTest::newRow("url with slash") << "http://example.com/" << "a.jpg" << "http://example.com/a.jpg";
}

void TestFileTypes::appendToPath()
{
    QFETCH(QString, base);
    QFETCH(QString, name);
    QFETCH(QString, joined);
    QCOMPARE(AppendToPath(base, name), joined);
}

void TestFileTypes::mainAppPathFor_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<bool>("mainAppThere");
    QTest::newRow("beside the launcher") << "real" << true;
    QTest::newRow("started through a symlinked folder") << "link" << true;
    QTest::newRow("main program missing") << "real" << false;
    // This row renames the folder to bytes that are not valid UTF-8 and passes their decoded form,
    // so the lookup must encode that form back to the same bytes.
    QTest::newRow("a folder named in bytes that are not UTF-8") << "bytes" << true;
}

void TestFileTypes::mainAppPathFor()
{
    QFETCH(QString, programFolder);
    QFETCH(bool, mainAppThere);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString real = QFileInfo(dir.path()).canonicalFilePath() + "/Real Folder";
    QVERIFY(QDir().mkdir(real));
    QVERIFY(QFile::link(real, dir.filePath("link")));
    // Without the main program file, MainAppPathFor returns an empty string.
    if (mainAppThere)
        QVERIFY(Touch(real + "/OrvView4"));
    // In the link row the launcher is named through the symlink, yet the expected result is the
    // real folder.
    QString folder = programFolder == "link" ? dir.filePath("link") : real;
    QString expected = real;
    if (programFolder == "bytes") {
        const QByteArray raw = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()) + "/Inst\xe9";
        // rename is given the raw bytes directly, with no name conversion.
        QVERIFY(::rename(QFile::encodeName(real).constData(), raw.constData()) == 0);
        folder = expected = DecodeFileName(raw);
    }

    QCOMPARE(MainAppPathFor(folder + "/orvstart"), mainAppThere ? expected + "/OrvView4" : QString());
    // The byte-named folder is removed through its raw bytes before QTemporaryDir cleans up.
    if (programFolder == "bytes")
        QVERIFY(RemoveTreeByBytes(EncodeFileName(folder)));
}

void TestFileTypes::mainAppPathIsKeptOnlyOnceFound()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString mainApp = folder + "/OrvView4";
    // Copying the probe under the launcher's name makes this temporary folder the program folder
    // it sees.
    QVERIFY(QFile::copy(QStringLiteral(ORV_MAINAPPPATH_PROBE), folder + "/orvstart"));
    QProcess probe;
    probe.start(folder + "/orvstart", {});
    QVERIFY(probe.waitForStarted());

    // No main program yet, so the path is empty and both icon locations are built on an empty
    // folder.
    QCOMPARE(AskProbe(probe), QStringLiteral("|/orv-doc.ico|/orvstart,0"));
    QVERIFY(Touch(mainApp));
    const QString found = mainApp + '|' + folder + "/orv-doc.ico|" + folder + "/orvstart,0";
    // Once OrvView4 exists, the next call finds it and the icon locations move into its folder.
    QCOMPARE(AskProbe(probe), found);
    QVERIFY(QFile::remove(mainApp));
    // Deleting the file afterwards changes nothing, because the path found is kept for the rest of
    // the run.
    QCOMPARE(AskProbe(probe), found);

    // Closing stdin ends the probe's read loop, so the probe exits.
    probe.closeWriteChannel();
    QVERIFY(probe.waitForFinished());
}

QTEST_GUILESS_MAIN(TestFileTypes)
#include "tst_filetypes.moc"
