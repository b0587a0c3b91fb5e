/*
 * Runs TWebCollector end to end against a local nginx test site and a TFaultServer, checking which
 * pictures are saved and under which file names. initTestCase starts both servers once for all
 * tests. init drops the previous collector and gives each test function and data row a fresh
 * temporary folder, so file checks see only that run's output. Crawl writes a one-page site named
 * after the current test and row, starts a collector on it with optionally adjusted settings, and
 * waits on the Finished signal. Tests then read the collector's Saved list and the files left in
 * the folder.
 */
#include "faultserver.h"
#include "nginxserver.h"
#include "testsite.h"
#include "web/credentialcache.h"
#include "web/webcollector.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

class TestDownloadThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void minimumSize_data();
    void minimumSize();
    void pictureWithoutLengthIsJudgedAfterDownload();
    void sameNamesAreNumbered();
    void scriptAddressIsCopiedToPictureName();
    void badImageTypes_data();
    void badImageTypes();

private:
    /// Crawls a page of the given body with the given settings changes.
    TWebCollector* Crawl(const QString& body, const std::function<void(TWWWSettings&)>& adjust = {});

    TNginxServer FServer;
    TFaultServer FFaults;
    // Replaced in init, so every test function and data row downloads into its own empty
    // directory.
    std::unique_ptr<QTemporaryDir> FFolder;
    // Built with an empty prompt callback and shared by every collector this test object creates.
    TCredentialCache FCache{{}};
    // Kept alive after Crawl returns so tests can read Saved and other results. init resets it
    // before replacing the folder, so no collector outlives the directory it was given.
    std::unique_ptr<TWebCollector> FCollector;
};

void TestDownloadThread::initTestCase()
{
    QVERIFY2(FServer.Start(TestSiteDirectives()), qPrintable(FServer.ErrorText()));
    QVERIFY(WriteTestSite(FServer));
    QVERIFY(FFaults.IsListening());
}

void TestDownloadThread::init()
{
    FCollector.reset();
    FFolder = std::make_unique<QTemporaryDir>();
}

TWebCollector* TestDownloadThread::Crawl(const QString& body, const std::function<void(TWWWSettings&)>& adjust)
{
    const char* tag = QTest::currentDataTag();
    // Names the page after the test function and data tag. For example, minimumSize with row "10
    // KB" gives /dl/minimumSize_10_KB.html, so rows never overwrite each other's pages.
    QString name = QLatin1String(QTest::currentTestFunction()) + QLatin1Char('_') + QLatin1String(tag ? tag : "");
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString path = QStringLiteral("/dl/%1.html").arg(name);
    // Every failure returns nullptr, which the callers' QVERIFY(collector) turns into a test
    // failure.
    if (!WriteTestPage(FServer, path, body))
        return nullptr;
    TWWWSettings site;
    site.StartURL = FServer.BaseUrl() + path;
    if (adjust)
        adjust(site);
    FCollector = std::make_unique<TWebCollector>(site, TProxySettings(), FFolder->path(), FCache);
    // The spy is connected before Start, so a Finished emitted quickly is not missed.
    QSignalSpy finished(FCollector.get(), &TWebCollector::Finished);
    FCollector->Start();
    // Waits up to 30 s; a crawl that has not finished by then counts as a failure.
    if (!finished.wait(30000))
        return nullptr;
    return FCollector.get();
}

void TestDownloadThread::minimumSize_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<int>("heads");
    // With no minimum, all three pictures are kept and no HEAD request is expected.
    QTest::newRow("none") << 0 << QStringList{"/sizes/exact.jpg", "/sizes/large.jpg", "/sizes/small.jpg"} << 0;
    // The exact size is not above the minimum: the HEAD answer spares its download.
    QTest::newRow("10 KB") << 10 << QStringList{"/sizes/large.jpg"} << 3;
}

void TestDownloadThread::minimumSize()
{
    QFETCH(int, minimum);
    QFETCH(QStringList, kept);
    QFETCH(int, heads);
    // The nginx log grows across rows, so HEAD requests are counted as the difference from the
    // number seen before this crawl.
    const int headsBefore = FServer.Requests().filter(QRegularExpression(QStringLiteral("^HEAD /sizes/"))).size();
    TWebCollector* collector = Crawl(
        QStringLiteral("<body><img src=\"/sizes/small.jpg\"><img src=\"/sizes/exact.jpg\"><img src=\"/sizes/large.jpg\"></body>"),
        [&](TWWWSettings& site) { site.MinImgSize = minimum; });
    QVERIFY(collector);
    QCOMPARE(SavedImagePaths(*collector), kept);
    // nginx logs a request after answering it.
    QTRY_COMPARE(FServer.Requests().filter(QRegularExpression(QStringLiteral("^HEAD /sizes/"))).size() - headsBefore, heads);
    // large.jpg is downloaded whole, 30000 bytes, in both rows.
    QCOMPARE(QFileInfo(FFolder->filePath(QStringLiteral("large.jpg"))).size(), 30000);
    QVERIFY(collector->DownloadWasFinished());
}

void TestDownloadThread::pictureWithoutLengthIsJudgedAfterDownload()
{
    // The fault server's nolength.jpg cannot be judged before download. Its 20000 bytes are over
    // the 10 KB minimum, so it is kept.
    TWebCollector* collector = Crawl(QStringLiteral("<body><img src=\"%1/nolength.jpg\"></body>").arg(FFaults.BaseUrl()),
                                     [](TWWWSettings& site) { site.MinImgSize = 10; });
    QVERIFY(collector);
    QCOMPARE(collector->Saved().size(), 1);
    QCOMPARE(QFileInfo(FFolder->filePath(QStringLiteral("nolength.jpg"))).size(), 20000);
}

void TestDownloadThread::sameNamesAreNumbered()
{
    TWebCollector* collector = Crawl(QStringLiteral("<body><img src=\"/pics/sample.jpg\"><img src=\"/a/sample.jpg\"></body>"),
                                     [](TWWWSettings& site) { site.DownloadDelay = 1; });
    QVERIFY(collector);
    QCOMPARE(collector->Saved().size(), 2);
    QCOMPARE(collector->Saved().at(0).FileName, QStringLiteral("sample.jpg"));
    // A second picture of the same name gets "(2)" before its extension, and Saved keeps the order
    // of the page.
    QCOMPARE(collector->Saved().at(1).FileName, QStringLiteral("sample(2).jpg"));
    QVERIFY(collector->Saved().at(1).ImageUrl.endsWith(QLatin1String("/a/sample.jpg")));
}

void TestDownloadThread::scriptAddressIsCopiedToPictureName()
{
    TWebCollector* collector = Crawl(QStringLiteral("<body><img src=\"/show.php?id=7\"></body>"));
    QVERIFY(collector);
    QCOMPARE(collector->Saved().size(), 1);
    // A picture served from a script address is saved under the script's name. A copy with ".jpg"
    // added is listed in Saved and matches the size of the server's file.
    QCOMPARE(collector->Saved().at(0).FileName, QStringLiteral("show.php.jpg"));
    QVERIFY(QFile::exists(FFolder->filePath(QStringLiteral("show.php"))));
    QCOMPARE(QFileInfo(FFolder->filePath(QStringLiteral("show.php.jpg"))).size(),
             QFileInfo(FServer.Root() + QStringLiteral("/show.php")).size());
}

void TestDownloadThread::badImageTypes_data()
{
    QTest::addColumn<bool>("deleteBad");
    QTest::newRow("deleted") << true;
    QTest::newRow("kept") << false;
}

void TestDownloadThread::badImageTypes()
{
    QFETCH(bool, deleteBad);
    TWebCollector* collector = Crawl(QStringLiteral("<body><img src=\"/wrongtype/fake.jpg\"><img src=\"/pics/nothere.jpg\"></body>"),
                                     [&](TWWWSettings& site) { site.DeleteBadImageTypes = deleteBad; });
    QVERIFY(collector);
    // The missing picture's error page is never kept: with the check off it leaves an empty file.
    QCOMPARE(SavedImagePaths(*collector), deleteBad ? QStringList() : QStringList{"/wrongtype/fake.jpg"});
    QCOMPARE(QFile::exists(FFolder->filePath(QStringLiteral("fake.jpg"))), !deleteBad);
    // nothere.jpg is absent in both rows, whichever way the bad-type check is set.
    QVERIFY(!QFile::exists(FFolder->filePath(QStringLiteral("nothere.jpg"))));
}

QTEST_GUILESS_MAIN(TestDownloadThread)
#include "tst_downloadthread.moc"
