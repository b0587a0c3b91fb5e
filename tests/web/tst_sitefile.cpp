#include "platform/dataprotector.h"
#include "web/sitefile.h"
#include "web/weberror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

namespace {

TWWWSettings HolidaySite()
{
    TWWWSettings site;
    site.Name = QStringLiteral("Holiday");
    site.StartURL = QStringLiteral("http://www.example.com/holiday/");
    site.Cookies = QStringList{QStringLiteral("session=1")};
    site.UseWebLogin = true;
    site.UseBasicAuth = true;
    site.UserName = QStringLiteral("ann");
    site.Password = QStringLiteral("secret");
    site.RememberPassword = true;
    site.CheckEntireWebSite = false;
    site.MaxHopCount = 3;
    site.SameWebSite = false;
    site.MinImgSize = 12;
    site.FileTypeFilter = 4;
    site.PageMask = QStringLiteral("http://www.example.com/holiday/*");
    site.ImageMask = QStringLiteral("*.jpg");
    site.DownloadDelay = 15;
    site.DeleteBadImageTypes = false;
    return site;
}

} // namespace

class TestSiteFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void emptyFileGivesNoSites();
    void siteRoundTrip();
    void passwordIsNeverStoredInTheClear();
    void forgottenPasswordReadsEmpty();
    void olderPasswordForms_data();
    void olderPasswordForms();
    void booleanForms_data();
    void booleanForms();
    void badBooleanIsAnError();
    void badIntegerReadsDefault();
    void siteListOperations();
    void eraseSite();
    void unreadableFileIsKeptAside();
    void namesAreCleanedOnEveryPath_data();
    void namesAreCleanedOnEveryPath();
    void findSiteForUrl_data();
    void findSiteForUrl();
    void transfer_data();
    void transfer();

private:
    QString FileText() const;
    void WriteFileText(const QByteArray& text);
    /// Site "A" as read from a file holding the given lines of its section.
    TWWWSettings ReadSection(const QByteArray& lines);

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TDataProtector> FProtector;
    std::unique_ptr<TSiteFile> FFile;
};

void TestSiteFile::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FProtector = std::make_unique<TDataProtector>(FDir->filePath(QStringLiteral("user.key")));
    FFile = std::make_unique<TSiteFile>(FDir->filePath(QStringLiteral("orvella-www.ini")), *FProtector);
}

QString TestSiteFile::FileText() const
{
    QFile file(FFile->Path());
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void TestSiteFile::WriteFileText(const QByteArray& text)
{
    QFile file(FFile->Path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

TWWWSettings TestSiteFile::ReadSection(const QByteArray& lines)
{
    WriteFileText("[SITE_A]\n" + lines);
    TWWWSettings read;
    FFile->ReadSite(QStringLiteral("A"), read);
    return read;
}

void TestSiteFile::emptyFileGivesNoSites()
{
    QVERIFY(FFile->ReadSiteList().isEmpty());
    TWWWSettings settings;
    QVERIFY(!FFile->FindSiteForURL(QStringLiteral("http://www.example.com/"), settings));
    QVERIFY(settings.Name.isEmpty());
    QCOMPARE(settings.PageMask, QStringLiteral("*"));
    TWWWSettings missing;
    FFile->ReadSite(QStringLiteral("Nowhere"), missing);
    QCOMPARE(missing.Name, QStringLiteral("Nowhere"));
    QVERIFY(missing.StartURL.isEmpty());
    QVERIFY(missing.CheckEntireWebSite);
}

void TestSiteFile::siteRoundTrip()
{
    const TWWWSettings site = HolidaySite();
    FFile->WriteSite(site);
    QVERIFY(FFile->ReadSiteList().isEmpty());   // writing a site leaves the list alone
    TWWWSettings read;
    read.Cookies = QStringList{QStringLiteral("kept=1")};
    FFile->ReadSite(QStringLiteral("holiday"), read);
    QCOMPARE(read.Name, QStringLiteral("holiday"));
    QCOMPARE(read.StartURL, site.StartURL);
    QCOMPARE(read.Cookies, QStringList{QStringLiteral("kept=1")});
    QCOMPARE(read.UseWebLogin, site.UseWebLogin);
    QCOMPARE(read.UseBasicAuth, site.UseBasicAuth);
    QCOMPARE(read.UserName, site.UserName);
    QCOMPARE(read.Password, site.Password);
    QCOMPARE(read.RememberPassword, site.RememberPassword);
    QCOMPARE(read.CheckEntireWebSite, site.CheckEntireWebSite);
    QCOMPARE(read.MaxHopCount, site.MaxHopCount);
    QCOMPARE(read.SameWebSite, site.SameWebSite);
    QCOMPARE(read.MinImgSize, site.MinImgSize);
    QCOMPARE(read.FileTypeFilter, site.FileTypeFilter);
    QCOMPARE(read.PageMask, site.PageMask);
    QCOMPARE(read.ImageMask, site.ImageMask);
    QCOMPARE(read.DownloadDelay, site.DownloadDelay);
    QCOMPARE(read.DeleteBadImageTypes, site.DeleteBadImageTypes);
    QVERIFY(FileText().contains(QStringLiteral("[SITE_Holiday]\nSTART_URL=http://www.example.com/holiday/\n")));
    QVERIFY(FileText().contains(QStringLiteral("USE_WEB_LOGIN=True\n")));
    QVERIFY(!FileText().contains(QStringLiteral("session")));
}

void TestSiteFile::passwordIsNeverStoredInTheClear()
{
    TWWWSettings site = HolidaySite();
    FFile->WriteSite(site);
    QVERIFY(!FileText().contains(QStringLiteral("secret")));
    QVERIFY(!FileText().contains(QString::fromLatin1(QByteArray("secret").toBase64())));
    QVERIFY(FileText().contains(QStringLiteral("PASSWORD=") + QLatin1String(TDataProtector::Marker)));
    site.RememberPassword = false;
    FFile->WriteSite(site);
    QVERIFY(FileText().contains(QStringLiteral("PASSWORD=\n")));
}

void TestSiteFile::forgottenPasswordReadsEmpty()
{
    QVERIFY(ReadSection("PASSWORD=secret\nREMEMBER_PASSWORD=False\n").Password.isEmpty());
}

void TestSiteFile::olderPasswordForms_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("password");
    QTest::newRow("base64") << QByteArray("c2VjcmV0") << "secret";
    QTest::newRow("clear, not base64") << QByteArray("pass word!") << "pass word!";
}

void TestSiteFile::olderPasswordForms()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, password);
    QCOMPARE(ReadSection("REMEMBER_PASSWORD=True\nPASSWORD=" + stored + "\n").Password, password);
}

void TestSiteFile::booleanForms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("value");
    QTest::newRow("TRUE") << QByteArray("TRUE") << true;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("-1") << QByteArray("-1") << true;
    QTest::newRow("0") << QByteArray("0") << false;
}

void TestSiteFile::booleanForms()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, value);
    QCOMPARE(ReadSection("SAME_WEB_SITE=" + text + "\n").SameWebSite, value);
}

void TestSiteFile::badBooleanIsAnError()
{
    try {
        ReadSection("USE_BASIC_AUTH=maybe\n");
        QFAIL("no error raised");
    } catch (const TWebError& error) {
        QCOMPARE(error.Message(), QStringLiteral("'maybe' is not a valid boolean value"));
    }
}

void TestSiteFile::badIntegerReadsDefault()
{
    const TWWWSettings read = ReadSection("MAX_HOP_COUNT=many\nMIN_IMG_SIZE=7\n");
    QCOMPARE(read.MaxHopCount, 0);
    QCOMPARE(read.MinImgSize, 7);
}

void TestSiteFile::siteListOperations()
{
    WriteFileText("[MAIN_SECTION]\nSITE_LIST= One , Two,,Three\n");
    QCOMPARE(FFile->ReadSiteList(), QStringList({"One", "Two", "Three"}));
    FFile->AddSiteName(QStringLiteral("two"));
    FFile->AddSiteName(QStringLiteral("Four"));
    FFile->RemoveSiteName(QStringLiteral("One"));
    QCOMPARE(FFile->ReadSiteList(), QStringList({"Two", "Three", "Four"}));
    QVERIFY(FileText().contains(QStringLiteral("SITE_LIST=Two,Three,Four\n")));
    QStringList appended{QStringLiteral("Zero")};
    FFile->ReadSiteList(appended);
    QCOMPARE(appended.size(), 4);
}

void TestSiteFile::eraseSite()
{
    FFile->WriteSite(HolidaySite());
    FFile->EraseSite(QStringLiteral("Holiday"));
    QVERIFY(!FileText().contains(QStringLiteral("SITE_Holiday")));
}

void TestSiteFile::unreadableFileIsKeptAside()
{
    // Larger than a settings file may be, so it cannot be read: a write must not replace it.
    QByteArray text = "[MAIN_SECTION]\nSITE_LIST=Old\n[SITE_Old]\nSTART_URL=http://old.example.com/\n";
    text += QByteArray("; padding\n").repeated(900 * 1024);
    QVERIFY(text.size() > 8 * 1024 * 1024);
    WriteFileText(text);
    FFile->WriteSite(HolidaySite());
    FFile->AddSiteName(QStringLiteral("Holiday"));
    const QStringList aside = QDir(FDir->path()).entryList({QStringLiteral("orvella-www.ini.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(FDir->filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), text);
    QCOMPARE(FFile->ReadSiteList(), QStringList{QStringLiteral("Holiday")});
    TWWWSettings read;
    FFile->ReadSite(QStringLiteral("Holiday"), read);
    QCOMPARE(read.StartURL, HolidaySite().StartURL);
}

void TestSiteFile::namesAreCleanedOnEveryPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bracket") << "Holiday [2024]";
    QTest::newRow("line break") << "Holiday\n2024";
    QTest::newRow("carriage return") << "Holiday\r\n[x]";
}

void TestSiteFile::namesAreCleanedOnEveryPath()
{
    QFETCH(QString, name);
    TWWWSettings site = HolidaySite();
    site.Name = name;
    FFile->WriteSite(site);
    TWWWSettings read;
    FFile->ReadSite(name, read);
    QCOMPARE(read.StartURL, site.StartURL);
    QCOMPARE(read.MaxHopCount, site.MaxHopCount);
    FFile->EraseSite(name);
    FFile->ReadSite(name, read);
    QCOMPARE(read.StartURL, QString());
    QVERIFY(!FileText().contains(QStringLiteral("www.example.com/holiday")));
}

void TestSiteFile::findSiteForUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("merged");
    QTest::newRow("no site") << "http://www.other.org/" << false << "" << false;
    QTest::newRow("first of the site") << "http://img.example.com/x.html" << true << "First" << false;
    QTest::newRow("second's exact address") << "http://www.example.com/login/" << true << "First" << true;
}

void TestSiteFile::findSiteForUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, found);
    QFETCH(QString, name);
    QFETCH(bool, merged);
    TWWWSettings first;
    first.Name = QStringLiteral("First");
    first.StartURL = QStringLiteral("http://www.example.com/");
    first.CheckEntireWebSite = false;
    first.MinImgSize = 20;
    first.FileTypeFilter = 3;
    first.DeleteBadImageTypes = false;
    TWWWSettings second = HolidaySite();
    second.Name = QStringLiteral("Second");
    second.StartURL = QStringLiteral("http://www.example.com/login/");
    FFile->WriteSite(first);
    FFile->WriteSite(second);
    FFile->WriteSiteList({first.Name, second.Name});

    TWWWSettings settings;
    QCOMPARE(FFile->FindSiteForURL(url, settings), found);
    QCOMPARE(settings.Name, name);
    if (!found)
        return;
    QCOMPARE(settings.StartURL, first.StartURL);
    QCOMPARE(settings.UseWebLogin, merged);
    QCOMPARE(settings.UseBasicAuth, merged);
    QCOMPARE(settings.Password, merged ? QStringLiteral("secret") : QString());
    QCOMPARE(settings.CheckEntireWebSite, merged);
    QCOMPARE(settings.MinImgSize, merged ? 0 : 20);
    QCOMPARE(settings.FileTypeFilter, merged ? 0 : 3);
    QCOMPARE(settings.DeleteBadImageTypes, merged);
}

void TestSiteFile::transfer_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("oldKept");
    QTest::addColumn<bool>("newMade");
    QTest::newRow("move") << int(TIniTransferAction::Move) << false << true;
    QTest::newRow("copy") << int(TIniTransferAction::Copy) << true << true;
    QTest::newRow("delete") << int(TIniTransferAction::Delete) << false << false;
}

void TestSiteFile::transfer()
{
    QFETCH(int, action);
    QFETCH(bool, oldKept);
    QFETCH(bool, newMade);
    const QString legacy = FDir->filePath(QStringLiteral("program/www.ini"));
    const QString user = FDir->filePath(QStringLiteral("config/orvella-www.ini"));
    QDir().mkpath(FDir->filePath(QStringLiteral("program")));
    QFile file(legacy);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[MAIN_SECTION]\nSITE_LIST=Old\n");
    file.close();
    QVERIFY(TSiteFile::NeedsTransfer(legacy, user));
    QVERIFY(!TSiteFile::NeedsTransfer(legacy, legacy));
    QVERIFY(TSiteFile::Transfer(TIniTransferAction(action), legacy, user));
    QCOMPARE(QFile::exists(legacy), oldKept);
    QCOMPARE(QFile::exists(user), newMade);
    QVERIFY(!TSiteFile::NeedsTransfer(legacy, user));
    if (newMade) {
        QCOMPARE(TSiteFile(user, *FProtector).ReadSiteList(), QStringList{QStringLiteral("Old")});
        // A copy never overwrites the user's file.
        QFile again(legacy);
        QVERIFY(again.open(QIODevice::WriteOnly));
        again.write("[MAIN_SECTION]\nSITE_LIST=Other\n");
        again.close();
        QVERIFY(!TSiteFile::Transfer(TIniTransferAction::Copy, legacy, user));
        QCOMPARE(TSiteFile(user, *FProtector).ReadSiteList(), QStringList{QStringLiteral("Old")});
    }
}

QTEST_GUILESS_MAIN(TestSiteFile)
#include "tst_sitefile.moc"
