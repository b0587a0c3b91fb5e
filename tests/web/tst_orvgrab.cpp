#include "faultserver.h"
#include "nginxserver.h"
#include "testsite.h"
#include "platform/configfolder.h"
#include "platform/dataprotector.h"
#include "web/sitefile.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace orv;

class TestOrvgrab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void collectsTheTestSite();
    void passwordComesFromAFile();
    void savedSiteIsUsed();
    void exitCodes_data();
    void exitCodes();
    void interruptStopsCleanly();

private:
    int Run(const QStringList& arguments, QString* output = nullptr);
    QStringList Pictures() const;

    TNginxServer FServer;
    TFaultServer FFaults;
    std::unique_ptr<QTemporaryDir> FOut;
};

void TestOrvgrab::initTestCase()
{
    QVERIFY2(FServer.Start(TestSiteDirectives()), qPrintable(FServer.ErrorText()));
    QVERIFY(WriteTestSite(FServer));
    QVERIFY(FFaults.IsListening());
}

int TestOrvgrab::Run(const QStringList& arguments, QString* output)
{
    FOut = std::make_unique<QTemporaryDir>();
    QProcess process;
    process.start(QStringLiteral(ORV_ORVGRAB), arguments + QStringList{QStringLiteral("-o"), FOut->path()});
    if (!process.waitForFinished(60000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList TestOrvgrab::Pictures() const
{
    return QDir(FOut->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void TestOrvgrab::collectsTheTestSite()
{
    QString output;
    QCOMPARE(Run({FServer.BaseUrl() + QStringLiteral("/index.html"), QStringLiteral("--type"), QStringLiteral("1"),
                  QStringLiteral("--hops"), QStringLiteral("1")},
                 &output),
             0);
    // The crawler fetches the linked pictures as pages too; only the downloader's copies count.
    QCOMPARE(Pictures(), QStringList({"abs.png", "bg.gif", "big.jpg", "green.png", "icon.ico", "one.png", "pic.bmp",
                                      "popup.jpg", "red.jpg", "sample.jpg", "thumb.jpg"}));
    QVERIFY2(output.contains(QStringLiteral("Collected 11 pictures")), qPrintable(output));
}

void TestOrvgrab::passwordComesFromAFile()
{
    QTemporaryDir secrets;
    const QString passwordFile = secrets.filePath(QStringLiteral("password"));
    QFile file(passwordFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("secret\n");
    file.close();
    QCOMPARE(Run({FServer.BaseUrl() + QStringLiteral("/private/index.html"), QStringLiteral("--user"),
                  QStringLiteral("ann"), QStringLiteral("--password-file"), passwordFile}),
             0);
    QCOMPARE(Pictures(), QStringList{QStringLiteral("photo.jpg")});
}

void TestOrvgrab::savedSiteIsUsed()
{
    TDataProtector protector(ConfigFolder() + QStringLiteral("/user.key"));
    TSiteFile siteFile(TSiteFile::DefaultPath(), protector);
    TWWWSettings site;
    site.Name = QStringLiteral("Cookies");
    site.StartURL = FServer.BaseUrl() + QStringLiteral("/cookie/set.html");
    site.ImageMask = QStringLiteral("*cookie*");
    siteFile.WriteSite(site);
    siteFile.AddSiteName(site.Name);
    QCOMPARE(Run({QStringLiteral("--site"), QStringLiteral("cookies")}), 0);
    QCOMPARE(Pictures(), QStringList{QStringLiteral("cookie.png")});
}

void TestOrvgrab::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::newRow("missing start page") << QStringList{"/missing.html"} << 1;
    QTest::newRow("no address") << QStringList() << 2;
    QTest::newRow("unknown site") << QStringList{"--site", "nowhere"} << 2;
    QTest::newRow("bad hop count") << QStringList{"/index.html", "--hops", "x"} << 2;
}

void TestOrvgrab::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    if (!arguments.isEmpty() && arguments.first().startsWith(QLatin1Char('/')))
        arguments.first().prepend(FServer.BaseUrl());
    QCOMPARE(Run(arguments), code);
}

void TestOrvgrab::interruptStopsCleanly()
{
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/stall.html"),
                          QStringLiteral("<body><img src=\"%1/stall.jpg\"></body>").arg(FFaults.BaseUrl())));
    FOut = std::make_unique<QTemporaryDir>();
    QProcess process;
    const int before = FFaults.RequestCount();
    process.start(QStringLiteral(ORV_ORVGRAB), {FServer.BaseUrl() + QStringLiteral("/stall.html"), QStringLiteral("-o"),
                                                FOut->path()});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY(FFaults.RequestCount() > before);
    ::kill(pid_t(process.processId()), SIGINT);
    // The server would stall for 60 s.
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QVERIFY(Pictures().isEmpty());
}

QTEST_GUILESS_MAIN(TestOrvgrab)
#include "tst_orvgrab.moc"
