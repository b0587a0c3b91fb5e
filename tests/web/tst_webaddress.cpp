/*
 * Checks the address helpers with Qt Test. The helpers cover taking file and folder parts out of
 * URLs, comparing sites, resolving and cleaning links, repairing typed addresses, building masks,
 * fixing file names by MIME type, and mapping addresses to local files and folders. Most checks
 * pair a _data slot that fills a table with a slot of the same name, which QTest runs once per
 * row, fetching columns by name. initTestCase runs before every other slot and points
 * XDG_CACHE_HOME at the FCache scratch folder, so every later TempFolder() call lands there. The
 * temp-folder and web-folder checks all share that one folder.
 */
#include "web/webaddress.h"
#include "web/weberror.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

class TestWebAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void urlFileName_data();
    void urlFileName();
    void urlDirectory_data();
    void urlDirectory();
    void sameSite_data();
    void sameSite();
    void linkAddress_data();
    void linkAddress();
    void cleanLinkRepairsBlanksFirst();
    void fixUrl_data();
    void fixUrl();
    void cleanStartUrl_data();
    void cleanStartUrl();
    void autoMask_data();
    void autoMask();
    void mimeFixedName_data();
    void mimeFixedName();
    void safeFileNameStaysInFolder_data();
    void safeFileNameStaysInFolder();
    void tempFolderIsPrivate();
    void webFolderPath_data();
    void webFolderPath();
    void webFolderPathMakeUnique();

private:
    // Lives as long as the test object, so the cache path set in initTestCase stays valid until
    // the last slot. QTemporaryDir removes the folder when it is destroyed.
    QTemporaryDir FCache;
};

void TestWebAddress::initTestCase()
{
    // TempFolder() lives under the user's cache folder; point that at a scratch folder.
    qputenv("XDG_CACHE_HOME", FCache.path().toUtf8());
}

void TestWebAddress::urlFileName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // Takes the last path segment. The trailing slash in the next row is skipped, so the folder
    // name itself is returned.
    QTest::newRow("page") << "http://host/a/page.html" << "page.html";
    QTest::newRow("directory") << "http://host/a/gallery/" << "gallery";
    // The query is cut off before splitting, so the slash inside id=1/2 does not pick "2" as the
    // name.
    QTest::newRow("query ignored") << "http://host/show.php?id=1/2" << "show.php";
    QTest::newRow("bare host") << "http://host" << "host";
    // Backslashes count as separators, like slashes.
    QTest::newRow("backslash") << "http://host/a\\b.jpg" << "b.jpg";
    // With no slash, the text after the colon is the name. A lone slash leaves nothing.
    QTest::newRow("colon") << "javascript:x" << "x";
    QTest::newRow("lone slash") << "/" << "";
}

void TestWebAddress::urlFileName()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(URLFileName(address), expected);
}

void TestWebAddress::urlDirectory_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("page in gallery") << "http://host/gallery/page.html?x=/y" << "http://host/gallery";
    QTest::newRow("host with slash") << "http://host/" << "http://host";
    QTest::newRow("host alone") << "http://host" << "http://";
    // Backslashes are turned into slashes in the result, not only used for cutting.
    QTest::newRow("backslashes") << "http://host\\a\\b.html" << "http://host/a";
    QTest::newRow("no separator") << "page.html" << "";
}

void TestWebAddress::urlDirectory()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(URLDirectory(address), expected);
}

void TestWebAddress::sameSite_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("web and image server") << "http://www.example.com/a" << "http://img.example.com/b.jpg" << true;
    QTest::newRow("other domain") << "http://www.example.com/" << "http://www.example.org/" << false;
    // Host names ignore letter case.
    QTest::newRow("letter case") << "http://www.Example.COM/" << "http://www.example.com/" << true;
    // co.uk is treated as a suffix of two labels, so the site is three labels long and these two
    // differ.
    QTest::newRow("public suffix of two labels") << "http://www.bbc.co.uk/" << "http://evil.co.uk/" << false;
    QTest::newRow("under a two-label suffix") << "http://www.bbc.co.uk/" << "http://news.BBC.co.uk/" << true;
    QTest::newRow("addresses are hosts of their own") << "http://127.0.0.1/" << "http://127.2.0.1/" << false;
    QTest::newRow("same address") << "http://127.0.0.1:80/" << "http://127.0.0.1:81/" << true;
    // The user part, port and scheme are all dropped; a.example.com and example.com share the site
    // example.com.
    QTest::newRow("port and user ignored") << "http://ann@a.example.com:8080/" << "https://example.com" << true;
    // Two addresses without a host count as the same site, but a host on one side only does not.
    QTest::newRow("both without host") << "mailto:x@y" << "javascript:go()" << true;
    QTest::newRow("one without host") << "page.html" << "http://example.com/" << false;
}

void TestWebAddress::sameSite()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(SameSite(a, b), same);
}

void TestWebAddress::linkAddress_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");
    const QString base = QStringLiteral("http://host/a/b/page.html");
    QTest::newRow("relative") << base << "pic.jpg" << "http://host/a/b/pic.jpg";
    QTest::newRow("parent") << base << "../pic.jpg" << "http://host/a/pic.jpg";
    QTest::newRow("rooted") << base << "/pic.jpg" << "http://host/pic.jpg";
    // A link starting with two slashes keeps the base's scheme and replaces the host.
    QTest::newRow("network path") << base << "//other/x.html" << "http://other/x.html";
    QTest::newRow("query") << base << "?p=2" << "http://host/a/b/page.html?p=2";
    // An absolute link is returned untouched, with its letter case kept.
    QTest::newRow("absolute kept as written") << base << "http://Other/X.html" << "http://Other/X.html";
    QTest::newRow("fragment dropped") << base << "other.html#part" << "http://host/a/b/other.html";
    // A blank in the link is percent-encoded as %20.
    QTest::newRow("blank") << base << "my pic.jpg" << "http://host/a/b/my%20pic.jpg";
}

void TestWebAddress::linkAddress()
{
    QFETCH(QString, base);
    QFETCH(QString, link);
    QFETCH(QString, expected);
    QCOMPARE(LinkAddress(base, link), expected);
}

void TestWebAddress::cleanLinkRepairsBlanksFirst()
{
    // Each &amp; must come back as a plain &, and both the blank in the path and the one after the
    // last &amp; end up as %20.
    QCOMPARE(CleanLink(QStringLiteral("http://h/a b.php?x=1&amp;y=2&amp; z")),
             QStringLiteral("http://h/a%20b.php?x=1&y=2&%20z"));
}

void TestWebAddress::fixUrl_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("fixed");
    QTest::newRow("bare host") << "  www.example.com " << true << "http://www.example.com/";
    QTest::newRow("page") << "example.com/a b.html" << true << "http://example.com/a%20b.html";
    QTest::newRow("complete") << "https://example.com/x/" << true << "https://example.com/x/";
    QTest::newRow("no host") << "http://" << false << "http://";
}

void TestWebAddress::fixUrl()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(QString, fixed);
    // CheckURL and FixURL must agree on validity for every row.
    QCOMPARE(CheckURL(typed), valid);
    QString text = typed;
    QCOMPARE(FixURL(text), valid);
    // FixURL rewrites its argument only when it succeeds; on failure the text must stay exactly as
    // typed.
    QCOMPARE(text, valid ? fixed : typed);
}

void TestWebAddress::cleanStartUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // Doubled slashes after the host collapse, while the scheme's own // stays.
    QTest::newRow("doubled slashes") << "http://host//a//b.html" << "http://host/a/b.html";
    QTest::newRow("bare host") << "http://host" << "http://host/";
    QTest::newRow("unchanged") << "http://host/a/" << "http://host/a/";
}

void TestWebAddress::cleanStartUrl()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(CleanStartURL(address), expected);
}

void TestWebAddress::autoMask_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // The mask is the folder of the repaired address followed by *. An address that cannot be
    // repaired gives a lone *.
    QTest::newRow("typed without scheme") << "example.com/gallery/page.html" << "http://example.com/gallery/*";
    QTest::newRow("bare host") << "example.com" << "http://example.com/*";
    QTest::newRow("directory") << "http://example.com/a/b/" << "http://example.com/a/b/*";
    QTest::newRow("invalid") << "http://" << "*";
}

void TestWebAddress::autoMask()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(AutoMask(address), expected);
}

void TestWebAddress::mimeFixedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    // An extension fitting the MIME type is appended unless the name already has one. The check
    // ignores letter case, and jpe counts for jpeg.
    QTest::newRow("script as jpeg") << "show.php" << "image/jpeg" << "show.php.jpg";
    QTest::newRow("upper-case jpg") << "PIC.JPG" << "image/jpeg" << "PIC.JPG";
    QTest::newRow("jpe") << "a.jpe" << "image/jpeg" << "a.jpe";
    QTest::newRow("gif") << "a" << "image/gif" << "a.gif";
    QTest::newRow("x-png") << "a.php" << "image/x-png" << "a.php.png";
    QTest::newRow("png type keeps name") << "a.php" << "image/png" << "a.php";
    QTest::newRow("bmp") << "a.cgi" << "image/x-ms-bmp" << "a.cgi.bmp";
    // A type that is not an image leaves the name as it is.
    QTest::newRow("html") << "a.jpg" << "text/html" << "a.jpg";
}

void TestWebAddress::mimeFixedName()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    QCOMPARE(MimeFixedName(name, type), expected);
}

// Each row gives an address whose last segment would not work as a file name as it stands: dots,
// control characters, names too long, or a system path.
void TestWebAddress::safeFileNameStaysInFolder_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("dot dot") << "http://host/a/..";
    QTest::newRow("encoded dot dot") << "http://host/%2e%2e";
    QTest::newRow("dot") << "http://host/.";
    QTest::newRow("hidden") << "http://host/.bashrc";
    QTest::newRow("empty") << "http://host/a?/../../x";
    QTest::newRow("control characters") << QStringLiteral("http://host/a\nb\tc\x01.jpg");
    QTest::newRow("very long") << "http://host/" + QString(5000, QLatin1Char('x')) + ".jpg";
    QTest::newRow("long multibyte") << "http://host/" + QString(300, QChar(0x00e9)) + ".png";
    QTest::newRow("colon path") << "file:///etc/passwd";
}

void TestWebAddress::safeFileNameStaysInFolder()
{
    QFETCH(QString, address);
    QTemporaryDir folder;
    const QString path = LocalFilePath(folder.path(), URLFileName(address));
    const QString name = QFileInfo(path).fileName();
    // The file's parent must be the folder itself, so no ".." or separator may survive in the
    // name.
    QCOMPARE(QFileInfo(path).dir().absolutePath(), QDir(folder.path()).absolutePath());
    QVERIFY(!name.isEmpty());
    QVERIFY(!name.startsWith(QLatin1Char('.')));
    // The limit is 200 bytes in UTF-8. The row of 300 é characters is 600 bytes, so it must be
    // shortened.
    QVERIFY(name.toUtf8().size() <= 200);
    for (QChar c : name)
        QVERIFY(c.unicode() >= 0x20 && c != QLatin1Char('/') && c != QLatin1Char('\\'));
    QFile file(path);
    // Opening the file for writing shows the name is accepted by the file system.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    // Shortening the 5000-character name must still keep its .jpg extension.
    if (address.endsWith(QLatin1String(".jpg")))
        QVERIFY(name.endsWith(QLatin1String(".jpg")));
}

void TestWebAddress::tempFolderIsPrivate()
{
    const QString folder = TempFolder();
    QVERIFY(folder.startsWith(FCache.path()));
    // The mask 0x7077 keeps the owner, group and other bits of QFileDevice::Permissions and drops
    // the user bits. Only owner read, write and execute may be set, with nothing for group or
    // others.
    QCOMPARE(QFile::permissions(folder) & 0x7077,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Repeated calls must return the same folder.
    QCOMPARE(TempFolder(), folder);
}

void TestWebAddress::webFolderPath_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    // The scheme is dropped, blanks, slashes, ? and = become underscores, and a trailing slash
    // leaves nothing behind.
    QTest::newRow("blanks and slashes") << "http://host/my pics/a b/" << "host_my_pics_a_b";
    QTest::newRow("https") << "https://host/x?y=1" << "host_x_y_1";
    // Slashes become underscores, so the name stays one segment and cannot reach out of the temp
    // folder.
    QTest::newRow("dots cannot climb") << "http://../.." << "_.._..";
}

void TestWebAddress::webFolderPath()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    // With false, the name is used as it is, and the folder must exist after the call.
    const QString path = WebFolderPath(address, false);
    QCOMPARE(path, TempFolder() + QLatin1Char('/') + name);
    QVERIFY(QFileInfo(path).isDir());
}

void TestWebAddress::webFolderPathMakeUnique()
{
    // 150 letters make the name longer than the 100-character limit checked below, so shortening
    // is exercised too.
    const QString address = QStringLiteral("http://example.com/") + QString(150, QLatin1Char('p'));
    const QString first = WebFolderPath(address, true);
    const QString second = WebFolderPath(address, true);
    // With true, the second call must pick a path other than the first.
    QVERIFY(first != second);
    // The limit applies to the whole path, including the TempFolder() prefix.
    QVERIFY(first.size() <= 100);
    QVERIFY(second.size() <= 100);
    QCOMPARE(QFileInfo(second).dir().absolutePath(), TempFolder());
}

// Builds main() around a QCoreApplication with no GUI. The .moc include after it supplies the
// meta-object code that Q_OBJECT in this .cpp needs for QTest to find the slots.
QTEST_GUILESS_MAIN(TestWebAddress)
#include "tst_webaddress.moc"
