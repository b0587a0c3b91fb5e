/*
 * Tests TIniFile, which loads an INI file into memory, looks up sections and keys without regard
 * to letter case, and writes the whole content back on Save. Write puts raw bytes into a shared
 * temporary folder and returns the path, so each test controls the exact bytes, line endings and
 * encoding. Reads follow Load. Save rewrites the file in insertion order with a blank line after
 * each section, and the tests compare file contents byte for byte.
 */
#include "web/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void sectionsAndKeysIgnoreLetterCase();
    void valuesAreTrimmedAndUnquoted();
    void roundTripKeepsOrder();
    void lineBreakCannotInjectKeys();
    void eraseSection();
    void oldSingleByteFileStillReads();
    void missingFileReadsEmpty();
    void oversizedFileReadsEmpty();

private:
    QString Write(const QByteArray& bytes);
    QTemporaryDir FDir;
};

QString TestIniFile::Write(const QByteArray& bytes)
{
    const QString path = FDir.filePath(QStringLiteral("test.ini"));
    QFile file(path);
    // Truncate matters because several tests reuse test.ini.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

void TestIniFile::sectionsAndKeysIgnoreLetterCase()
{
    TIniFile ini(Write("[Site_Holiday]\nStart_Url=http://x/\n"));
    QVERIFY(ini.Load());
    QVERIFY(ini.SectionExists(QStringLiteral("SITE_HOLIDAY")));
    QCOMPARE(ini.ReadString(QStringLiteral("site_holiday"), QStringLiteral("START_URL"), QString()),
             QStringLiteral("http://x/"));
    ini.WriteString(QStringLiteral("SITE_HOLIDAY"), QStringLiteral("start_url"), QStringLiteral("http://y/"));
    QVERIFY(ini.Save());
    QFile file(ini.Path());
    file.open(QIODevice::ReadOnly);
    // Writing the key in other letter case updates the existing entry and keeps the original
    // spelling of both section and key.
    QCOMPARE(file.readAll(), QByteArray("[Site_Holiday]\nStart_Url=http://y/\n\n"));
}

void TestIniFile::valuesAreTrimmedAndUnquoted()
{
    // Comment lines are skipped, and spaces around keys and values are trimmed. Quotes are
    // stripped but the spaces inside them are kept. Lines with no "=" or no key give no entry, so
    // the default "d" is returned.
    TIniFile ini(Write("; comment\n[A]\n  key  =  spaced value  \nquoted=\" kept \"\nnoequals\n=orphan\n"));
    QVERIFY(ini.Load());
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("key"), QString()), QStringLiteral("spaced value"));
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("quoted"), QString()), QStringLiteral(" kept "));
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("noequals"), QStringLiteral("d")), QStringLiteral("d"));
}

void TestIniFile::roundTripKeepsOrder()
{
    const QString path = FDir.filePath(QStringLiteral("round.ini"));
    TIniFile ini(path);
    // Loading a file that does not exist yet succeeds and starts empty.
    QVERIFY(ini.Load());
    ini.WriteString(QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("y"), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    ini.WriteString(QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("2"));
    QVERIFY(ini.Save());
    // The mask covers owner, group and other bits: the saved file must give only the owner read
    // and write.
    QCOMPARE(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TIniFile again(path);
    QVERIFY(again.Load());
    QCOMPARE(again.ReadString(QStringLiteral("a"), QStringLiteral("Y"), QString()), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // Sections appear in the order first written, and keys in the order written within them: B
    // with z then a, before A.
    QCOMPARE(file.readAll(), QString::fromUtf8("[B]\nz=1\na=2\n\n[A]\ny=\xc3\xa9t\xc3\xa9\n\n").toUtf8());
}

void TestIniFile::lineBreakCannotInjectKeys()
{
    const QString path = FDir.filePath(QStringLiteral("inject.ini"));
    TIniFile ini(path);
    // A line break in a value is saved as a space. A section name holding "]\n[" must not create
    // section U.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("START_URL"), QStringLiteral("http://x/\nPASSWORD=stolen"));
    ini.WriteString(QStringLiteral("T]\n[U"), QStringLiteral("K"), QStringLiteral("v"));
    QVERIFY(ini.Save());
    TIniFile again(path);
    QVERIFY(again.Load());
    QVERIFY(!again.ValueExists(QStringLiteral("S"), QStringLiteral("PASSWORD")));
    QVERIFY(!again.SectionExists(QStringLiteral("U")));
    QCOMPARE(again.ReadString(QStringLiteral("S"), QStringLiteral("START_URL"), QString()),
             QStringLiteral("http://x/ PASSWORD=stolen"));
}

void TestIniFile::eraseSection()
{
    TIniFile ini(Write("[A]\nk=1\n[b]\nk=2\n"));
    QVERIFY(ini.Load());
    ini.EraseSection(QStringLiteral("B"));
    QVERIFY(ini.Save());
    QVERIFY(ini.Load());
    QVERIFY(!ini.SectionExists(QStringLiteral("b")));
    QVERIFY(ini.SectionExists(QStringLiteral("a")));
}

void TestIniFile::oldSingleByteFileStillReads()
{
    // The byte 0xE9, which is not valid UTF-8, reads as a single-byte é, and a CR LF ending is
    // accepted.
    TIniFile ini(Write("[A]\nname=caf\xe9\r\n"));
    QVERIFY(ini.Load());
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("name"), QString()), QString::fromUtf8("caf\xc3\xa9"));
}

void TestIniFile::missingFileReadsEmpty()
{
    TIniFile ini(FDir.filePath(QStringLiteral("none.ini")));
    QVERIFY(ini.Load());
    QVERIFY(!ini.SectionExists(QStringLiteral("MAIN_SECTION")));
}

void TestIniFile::oversizedFileReadsEmpty()
{
    // A 9 MiB file is over the size limit: Load fails and keeps nothing, not even the section at
    // its start.
    TIniFile ini(Write("[A]\nk=1\n" + QByteArray(9 * 1024 * 1024, ' ')));
    QVERIFY(!ini.Load());
    QVERIFY(!ini.SectionExists(QStringLiteral("A")));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
