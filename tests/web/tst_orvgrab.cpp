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
    void upperCaseHostCollectsTheSame();
    void typedCredentialsAreUsedNotShown();
    void cookieFileIsSent();
    void passwordSourcesReadAlike_data();
    void passwordSourcesReadAlike();
    void maxPagesEndsTheRun();

private:
    int Run(const QStringList& arguments, QString* output = nullptr,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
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

int TestOrvgrab::Run(const QStringList& arguments, QString* output, const QProcessEnvironment& environment)
{
    FOut = std::make_unique<QTemporaryDir>();
    QProcess process;
    process.setProcessEnvironment(environment);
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
    QTest::addColumn<QString>("message");
    QTest::newRow("missing start page") << QStringList{"/missing.html"} << 1 << "HTTP status 404";
    QTest::newRow("start page needs a password") << QStringList{"/private/index.html"} << 1 << "HTTP status 401";
    QTest::newRow("refused connection") << QStringList{"http://127.0.0.1:1/"} << 1 << "connect";
    QTest::newRow("no address") << QStringList() << 2 << "";
    QTest::newRow("unknown site") << QStringList{"--site", "nowhere"} << 2 << "";
    QTest::newRow("bad hop count") << QStringList{"/index.html", "--hops", "x"} << 2 << "--hops";
    QTest::newRow("unknown option") << QStringList{"/index.html", "--no-such-option"} << 2 << "no-such-option";
    QTest::newRow("second address") << QStringList{"/index.html", "/a/one.html"} << 2 << "one address";
    QTest::newRow("unsupported scheme") << QStringList{"ftp://127.0.0.1/pics/"} << 2 << "ftp";
    QTest::newRow("any site without hops") << QStringList{"/index.html", "--any-site"} << 2 << "--hops";
    QTest::newRow("unreadable cookie file") << QStringList{"/index.html", "--cookie-file", "/nonexistent/c"} << 2
                                            << "/nonexistent/c";
}

void TestOrvgrab::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    for (QString& argument : arguments)
        if (argument.startsWith(QLatin1Char('/')) && !argument.startsWith(QLatin1String("/nonexistent")))
            argument.prepend(FServer.BaseUrl());
    QString output;
    QCOMPARE(Run(arguments, &output), code);
    QVERIFY2(output.contains(message), qPrintable(output));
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

void TestOrvgrab::upperCaseHostCollectsTheSame()
{
    const QStringList arguments{QStringLiteral("--type"), QStringLiteral("1"), QStringLiteral("--hops"), QStringLiteral("1")};
    QCOMPARE(Run(QStringList{QStringLiteral("http://localhost:%1/").arg(FServer.Port())} + arguments), 0);
    const QStringList lower = Pictures();
    QVERIFY(lower.size() > 5);
    QCOMPARE(Run(QStringList{QStringLiteral("http://LOCALHOST:%1/").arg(FServer.Port())} + arguments), 0);
    QCOMPARE(Pictures(), lower);
}

void TestOrvgrab::typedCredentialsAreUsedNotShown()
{
    QString output;
    QCOMPARE(Run({QStringLiteral("http://ann:secret@127.0.0.1:%1/private/index.html").arg(FServer.Port())}, &output), 0);
    QCOMPARE(Pictures(), QStringList{QStringLiteral("photo.jpg")});
    QVERIFY2(!output.contains(QStringLiteral("secret")), qPrintable(output));
    // A wrong one fails, and the message names the address without it.
    QCOMPARE(Run({QStringLiteral("http://ann:wrong@127.0.0.1:%1/private/index.html").arg(FServer.Port())}, &output), 1);
    QVERIFY2(output.contains(QStringLiteral("401")) && !output.contains(QStringLiteral("wrong")), qPrintable(output));
}

void TestOrvgrab::cookieFileIsSent()
{
    QTemporaryDir secrets;
    QFile file(secrets.filePath(QStringLiteral("cookies")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("theme=dark\nsession=opened\n");
    file.close();
    QCOMPARE(Run({FServer.BaseUrl() + QStringLiteral("/sitecookie.html"), QStringLiteral("--cookie-file"),
                  file.fileName()}),
             0);
    QCOMPARE(Pictures(), QStringList{QStringLiteral("sitecookie.png")});
    QString help;
    QProcess process;
    process.start(QStringLiteral(ORV_ORVGRAB), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    help = QString::fromUtf8(process.readAllStandardOutput()).simplified();
    QVERIFY2(help.contains(QStringLiteral("process list")), qPrintable(help));
}

void TestOrvgrab::passwordSourcesReadAlike_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("file") << true << QByteArray("secret\n");
    QTest::newRow("environment") << false << QByteArray("secret\n");
    QTest::newRow("file, CRLF") << true << QByteArray("secret\r\nnext line");
    QTest::newRow("environment, CRLF") << false << QByteArray("secret\r\nnext line");
}

void TestOrvgrab::passwordSourcesReadAlike()
{
    QFETCH(bool, fromFile);
    QFETCH(QByteArray, text);
    QTemporaryDir secrets;
    QStringList arguments{FServer.BaseUrl() + QStringLiteral("/private/index.html"), QStringLiteral("--user"),
                          QStringLiteral("ann")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ORVGRAB_PASSWORD"));
    if (fromFile) {
        QFile file(secrets.filePath(QStringLiteral("password")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        arguments << QStringLiteral("--password-file") << file.fileName();
    } else {
        environment.insert(QStringLiteral("ORVGRAB_PASSWORD"), QString::fromUtf8(text));
    }
    QCOMPARE(Run(arguments, nullptr, environment), 0);
    QCOMPARE(Pictures(), QStringList{QStringLiteral("photo.jpg")});
}

void TestOrvgrab::maxPagesEndsTheRun()
{
    for (int i = 0; i < 30; ++i)
        QVERIFY(WriteTestPage(FServer, QStringLiteral("/grabchain/p%1.html").arg(i),
                              QStringLiteral("<body><a href=\"p%1.html\">next</a></body>").arg(i + 1)));
    QString output;
    QCOMPARE(Run({FServer.BaseUrl() + QStringLiteral("/grabchain/p0.html"), QStringLiteral("--max-pages"),
                  QStringLiteral("4")},
                 &output),
             0);
    QVERIFY2(output.contains(QStringLiteral("from 4 pages")), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestOrvgrab)
#include "tst_orvgrab.moc"
