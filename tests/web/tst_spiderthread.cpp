#include "faultserver.h"
#include "nginxserver.h"
#include "testsite.h"
#include "web/crawlstate.h"
#include "web/credentialcache.h"
#include "web/htmldocument.h"
#include "web/spiderthread.h"
#include "web/webcollector.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

namespace {

const QStringList StartPagePictures = {"/pics/bg.gif", "/pics/big.jpg", "/pics/green.png", "/pics/icon.ico",
                                       "/pics/pic.bmp", "/pics/popup.jpg", "/pics/red.jpg", "/pics/thumb.jpg"};

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestSpiderThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void hopLimit_data();
    void hopLimit();
    void sameSiteRule_data();
    void sameSiteRule();
    void masks_data();
    void masks();
    void standardTypeFilterSkipsBitmaps();
    void linksOfThePageAreRecorded();
    void credentialsAskedOnceThenCached();
    void wrongCredentialsAreAskedThreeTimes();
    void cookieOfOnePageGoesToTheNext();
    void siteCookieLinesAreSent();
    void redirectedStart_data();
    void redirectedStart();
    void pageNeverReplacesAPictureFile();
    void pauseHoldsTheWorkers();
    void stopEndsAStalledDownload();
    void hugePageIsCutNotLoaded();
    void credentialsAndCookiesStayWithTheirHost();
    void userInfoLeavesTheStartAddress();
    void upperCaseHostIsCrawled();
    void scriptsDoNotCutThePage();
    void pageOnDiskIsCutAtWhatIsParsed();
    void repeatedLinksAreQueuedOnce();
    void maxPagesEndsTheCrawl();
    void failedDownloadPassGivesTheEntryUp();
    void startErrorNamesTheCause_data();
    void startErrorNamesTheCause();

private:
    TWWWSettings Site(const QString& startPath) const;
    TWebCollector* Collector(const TWWWSettings& site);

    TNginxServer FServer;
    TFaultServer FFaults;
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TCredentialCache> FCache;
    std::unique_ptr<TWebCollector> FCollector;
    int FPrompts = 0;
    QString FPromptPassword;
};

void TestSpiderThread::initTestCase()
{
    QVERIFY2(FServer.Start(TestSiteDirectives()), qPrintable(FServer.ErrorText()));
    QVERIFY(WriteTestSite(FServer));
    QVERIFY(FFaults.IsListening());
}

void TestSpiderThread::init()
{
    FCollector.reset();
    FFolder = std::make_unique<QTemporaryDir>();
    FPrompts = 0;
    FPromptPassword = QStringLiteral("secret");
    FCache = std::make_unique<TCredentialCache>([this](TAuthenticationInfo& record) {
        ++FPrompts;
        record.UserName = QStringLiteral("ann");
        record.Password = FPromptPassword;
        return true;
    });
}

TWWWSettings TestSpiderThread::Site(const QString& startPath) const
{
    TWWWSettings site;
    site.StartURL = startPath.startsWith(QLatin1String("http")) ? startPath : FServer.BaseUrl() + startPath;
    site.FileTypeFilter = 1;
    return site;
}

TWebCollector* TestSpiderThread::Collector(const TWWWSettings& site)
{
    FCollector = std::make_unique<TWebCollector>(site, TProxySettings(), FFolder->path(), *FCache);
    return FCollector.get();
}

#define RUN_CRAWL(collector)                                                    \
    do {                                                                        \
        QSignalSpy finished((collector), &TWebCollector::Finished);             \
        (collector)->Start();                                                   \
        QVERIFY(finished.wait(30000));                                          \
    } while (false)

void TestSpiderThread::hopLimit_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<QStringList>("pictures");
    QTest::newRow("0: start page only") << 0 << StartPagePictures;
    const QStringList oneHop = StartPagePictures + QStringList{"/a/sample.jpg", "/pics/abs.png", "/pics/one.png"};
    QTest::newRow("1: linked pages") << 1 << oneHop;
    QTest::newRow("2: their links") << 2 << oneHop + QStringList{"/pics/two.png"};
}

void TestSpiderThread::hopLimit()
{
    QFETCH(int, hops);
    QFETCH(QStringList, pictures);
    TWWWSettings site = Site(QStringLiteral("/index.html"));
    site.CheckEntireWebSite = false;
    site.MaxHopCount = hops;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(SavedImagePaths(*collector), Sorted(pictures));
    QVERIFY(collector->DownloadWasFinished());
    QCOMPARE(FServer.Requests().filter(QStringLiteral("GET /a/b/three.html")).size(), 0);
}

void TestSpiderThread::sameSiteRule_data()
{
    QTest::addColumn<bool>("sameSite");
    QTest::addColumn<bool>("otherSiteTaken");
    QTest::newRow("same site only") << true << false;
    QTest::newRow("any site") << false << true;
}

void TestSpiderThread::sameSiteRule()
{
    QFETCH(bool, sameSite);
    QFETCH(bool, otherSiteTaken);
    TWWWSettings site = Site(QStringLiteral("/index.html"));
    site.CheckEntireWebSite = false;
    site.MaxHopCount = 1;
    site.SameWebSite = sameSite;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(SavedImagePaths(*collector).contains(QStringLiteral("localhost/pics/other.png")), otherSiteTaken);
    QVERIFY(SavedImagePaths(*collector).contains(QStringLiteral("/pics/abs.png")));
}

void TestSpiderThread::masks_data()
{
    QTest::addColumn<QString>("pageMask");
    QTest::addColumn<QString>("imageMask");
    QTest::addColumn<QStringList>("pictures");
    QTest::newRow("page mask") << "*/A/ONE.html" << "*"
                               << Sorted(StartPagePictures + QStringList{"/a/sample.jpg", "/pics/one.png"});
    // Linked pictures are fetched as pages too, and what a page fetch finds to be a picture is
    // queued as one without the picture rules.
    QTest::newRow("image mask") << "*" << "*.png"
                                << QStringList{"/pics/abs.png", "/pics/big.jpg", "/pics/green.png", "/pics/one.png",
                                               "/pics/popup.jpg", "/pics/three.png", "/pics/two.png"};
}

void TestSpiderThread::masks()
{
    QFETCH(QString, pageMask);
    QFETCH(QString, imageMask);
    QFETCH(QStringList, pictures);
    TWWWSettings site = Site(QStringLiteral("/index.html"));
    site.PageMask = pageMask;
    site.ImageMask = imageMask;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(SavedImagePaths(*collector), pictures);
}

void TestSpiderThread::standardTypeFilterSkipsBitmaps()
{
    TWWWSettings site = Site(QStringLiteral("/index.html"));
    site.CheckEntireWebSite = false;
    site.FileTypeFilter = 0;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QStringList expected = StartPagePictures;
    expected.removeAll(QStringLiteral("/pics/pic.bmp"));
    expected.removeAll(QStringLiteral("/pics/icon.ico"));
    QCOMPARE(SavedImagePaths(*collector), expected);
}

void TestSpiderThread::linksOfThePageAreRecorded()
{
    TWWWSettings site = Site(QStringLiteral("/index.html"));
    site.CheckEntireWebSite = false;
    site.MaxHopCount = 1;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    const auto state = collector->CrawlState();
    QVERIFY(state->IsFailed(FServer.BaseUrl() + QStringLiteral("/missing.html")));
    QVERIFY(!state->IsPageVisited(QStringLiteral("mailto:someone@example.com")));
    QVERIFY(!state->IsFailed(QStringLiteral("mailto:someone@example.com")));
    QVERIFY(state->IsPageVisited(FServer.BaseUrl() + QStringLiteral("/a/one.html")));
    // The picture inside the link carries the link's address; the linked picture the page's.
    for (const TWebCollector::TSavedPicture& picture : collector->Saved()) {
        if (picture.ImageUrl.endsWith(QLatin1String("/thumb.jpg")))
            QCOMPARE(picture.LinkUrl, FServer.BaseUrl() + QStringLiteral("/pics/big.jpg"));
        if (picture.ImageUrl.endsWith(QLatin1String("/red.jpg"))) {
            QVERIFY(picture.LinkUrl.isEmpty());
            QCOMPARE(picture.PageUrl, FServer.BaseUrl() + QStringLiteral("/index.html"));
        }
    }
}

void TestSpiderThread::credentialsAskedOnceThenCached()
{
    TWebCollector* collector = Collector(Site(QStringLiteral("/private/index.html")));
    RUN_CRAWL(collector);
    QCOMPARE(SavedImagePaths(*collector), QStringList{QStringLiteral("/private/photo.jpg")});
    QCOMPARE(FPrompts, 1);
    QVERIFY(collector->Settings().UseBasicAuth);
    QCOMPARE(collector->Settings().UserName, QStringLiteral("ann"));
}

void TestSpiderThread::wrongCredentialsAreAskedThreeTimes()
{
    FPromptPassword = QStringLiteral("wrong");
    const int refusedBefore = FServer.Requests().filter(QStringLiteral("/private/index.html 401")).size();
    TWebCollector* collector = Collector(Site(QStringLiteral("/private/index.html")));
    RUN_CRAWL(collector);
    QVERIFY(collector->Saved().isEmpty());
    // A start page that cannot be read is a failure with its cause.
    QVERIFY(collector->CrawlState()->IsFailed(FServer.BaseUrl() + QStringLiteral("/private/index.html")));
    QVERIFY(collector->CrawlState()->StartError().contains(QStringLiteral("401")));
    QVERIFY(FPrompts >= 1 && FPrompts <= 3);
    QVERIFY(FServer.Requests().filter(QStringLiteral("/private/index.html 401")).size() - refusedBefore <= 4);
}

void TestSpiderThread::cookieOfOnePageGoesToTheNext()
{
    TWebCollector* collector = Collector(Site(QStringLiteral("/cookie/set.html")));
    RUN_CRAWL(collector);
    QCOMPARE(SavedImagePaths(*collector), QStringList{QStringLiteral("/pics/cookie.png")});
}

void TestSpiderThread::siteCookieLinesAreSent()
{
    TWWWSettings site = Site(QStringLiteral("/sitecookie.html"));
    site.Cookies = QStringList{QStringLiteral("session=opened")};
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(SavedImagePaths(*collector), QStringList{QStringLiteral("/pics/sitecookie.png")});
}

void TestSpiderThread::redirectedStart_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("pictures");
    // img.orv.localhost is another host of the site of www.orv.localhost; localhost is another site.
    QTest::newRow("other host, same site")
        << "http://www.orv.localhost:@PORT@/tosamesite"
        << QStringList{"img.orv.localhost/a/sample.jpg", "img.orv.localhost/pics/one.png"};
    QTest::newRow("other site") << "/toother" << QStringList();
}

void TestSpiderThread::redirectedStart()
{
    QFETCH(QString, start);
    QFETCH(QStringList, pictures);
    TWWWSettings site = Site(start.replace(QStringLiteral("@PORT@"), QString::number(FServer.Port())));
    site.CheckEntireWebSite = false;
    site.MaxHopCount = 0;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(SavedImagePaths(*collector), pictures);
}

void TestSpiderThread::pageNeverReplacesAPictureFile()
{
    QFile picture(FFolder->filePath(QStringLiteral("one.html")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write("saved before");
    picture.close();
    TWWWSettings site = Site(QStringLiteral("/a/one.html"));
    site.CheckEntireWebSite = false;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), QByteArray("saved before"));
    QFile page(FFolder->filePath(QStringLiteral("one(2).html")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QVERIFY(page.readAll().contains("b/two.html"));
}

void TestSpiderThread::pauseHoldsTheWorkers()
{
    TWebCollector* collector = Collector(Site(QStringLiteral("/index.html")));
    QSignalSpy finished(collector, &TWebCollector::Finished);
    collector->SetPaused(true);
    collector->Start();
    // The crawler finishes the page it has begun, then both wait.
    QTRY_VERIFY(collector->CrawlState()->IsPageVisited(FServer.BaseUrl() + QStringLiteral("/index.html")));
    const int requests = FServer.Requests().size();
    QVERIFY(!finished.wait(300));
    QCOMPARE(FServer.Requests().size(), requests);
    QVERIFY(collector->Saved().isEmpty());
    collector->SetPaused(false);
    QVERIFY(finished.wait(30000));
    QVERIFY(collector->Saved().size() > 8);
}

void TestSpiderThread::stopEndsAStalledDownload()
{
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/stall.html"),
                          QStringLiteral("<body><img src=\"%1/stall.jpg\"></body>").arg(FFaults.BaseUrl())));
    TWebCollector* collector = Collector(Site(QStringLiteral("/stall.html")));
    QSignalSpy finished(collector, &TWebCollector::Finished);
    collector->Start();
    QTRY_COMPARE(collector->Busy(), 1);
    QTRY_VERIFY(FFaults.RequestCount() > 0);
    collector->Stop();
    // The server would hold the picture back for 60 s.
    QVERIFY(finished.wait(5000));
    QVERIFY(collector->Saved().isEmpty());
    QVERIFY(!collector->DownloadWasFinished());
    QVERIFY(QDir(FFolder->path()).entryList({QStringLiteral("stall.jpg*")}).isEmpty());
}

void TestSpiderThread::hugePageIsCutNotLoaded()
{
    TWebCollector* collector = Collector(Site(FFaults.BaseUrl() + QStringLiteral("/huge.html")));
    RUN_CRAWL(collector);
    QVERIFY(collector->CrawlState()->IsImageKnown(FFaults.BaseUrl() + QStringLiteral("/first.jpg")));
}

void TestSpiderThread::credentialsAndCookiesStayWithTheirHost()
{
    // Pages and pictures on another host, linked and behind a redirect.
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/private/cross.html"),
                          QStringLiteral("<body><img src=\"photo.jpg\"><img src=\"%1/pics/red.jpg\">"
                                         "<img src=\"/tootherhost\"><a href=\"%1/abs.html\">a</a></body>")
                              .arg(FServer.OtherHostUrl())));
    const int before = FServer.RequestHeaders().size();
    TWWWSettings site = Site(QStringLiteral("/private/cross.html"));
    site.UseBasicAuth = true;
    site.UserName = QStringLiteral("ann");
    site.Password = QStringLiteral("secret");
    site.Cookies = QStringList{QStringLiteral("session=opened")};
    site.CheckEntireWebSite = false;
    site.MaxHopCount = 1;
    site.SameWebSite = false;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(FPrompts, 0);
    QCOMPARE(SavedImagePaths(*collector),
             QStringList({"/private/photo.jpg", "/tootherhost", "127.0.0.2/pics/abs.png", "127.0.0.2/pics/red.jpg"}));
    QTRY_VERIFY(FServer.RequestHeaders().filter(QStringLiteral("/pics/abs.png")).size() > 0);
    const QStringList lines = FServer.RequestHeaders().mid(before);
    const QStringList own = lines.filter(QRegularExpression(QStringLiteral("^127\\.0\\.0\\.1 ")));
    const QStringList other = lines.filter(QRegularExpression(QStringLiteral("^127\\.0\\.0\\.2 ")));
    QVERIFY(!own.isEmpty() && other.size() >= 4);
    for (const QString& line : own)
        QVERIFY2(line.contains(QStringLiteral("auth=Basic ")) && line.contains(QStringLiteral("cookie=session=opened")),
                 qPrintable(line));
    for (const QString& line : other)
        QVERIFY2(line.contains(QStringLiteral("auth=- cookie=-")), qPrintable(line));
}

void TestSpiderThread::userInfoLeavesTheStartAddress()
{
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/private/typed.html"),
                          QStringLiteral("<body><img src=\"photo.jpg\"><img src=\"%1/pics/green.png\"></body>")
                              .arg(FServer.OtherHostUrl())));
    const int before = FServer.RequestHeaders().size();
    TWWWSettings site = Site(QStringLiteral("http://ann:secret@127.0.0.1:%1/private/typed.html").arg(FServer.Port()));
    site.CheckEntireWebSite = false;
    site.SameWebSite = false;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(FPrompts, 0);
    QCOMPARE(SavedImagePaths(*collector), QStringList({"/private/photo.jpg", "127.0.0.2/pics/green.png"}));
    for (const TWebCollector::TSavedPicture& picture : collector->Saved())
        QVERIFY2(!picture.PageUrl.contains(QStringLiteral("secret")), qPrintable(picture.PageUrl));
    QVERIFY(!collector->Settings().StartURL.contains(QStringLiteral("secret")));
    QTRY_VERIFY(FServer.RequestHeaders().filter(QStringLiteral("/pics/green.png")).size() > 0);
    const QStringList lines = FServer.RequestHeaders().mid(before);
    for (const QString& line : lines) {
        QVERIFY2(!line.contains(QStringLiteral("secret")) && !line.contains(QStringLiteral("ann:")), qPrintable(line));
        if (line.startsWith(QLatin1String("127.0.0.2 ")))
            QVERIFY2(line.contains(QStringLiteral("auth=-")), qPrintable(line));
    }
}

void TestSpiderThread::upperCaseHostIsCrawled()
{
    TWWWSettings lower = Site(QStringLiteral("http://localhost:%1/index.html").arg(FServer.Port()));
    lower.CheckEntireWebSite = false;
    lower.MaxHopCount = 1;
    TWebCollector* collector = Collector(lower);
    RUN_CRAWL(collector);
    const QStringList expected = SavedImagePaths(*collector);
    QVERIFY(expected.size() > 5);
    init();
    TWWWSettings upper = lower;
    upper.StartURL = QStringLiteral("http://LOCALHOST:%1/index.html").arg(FServer.Port());
    collector = Collector(upper);
    RUN_CRAWL(collector);
    QCOMPARE(SavedImagePaths(*collector), expected);
}

void TestSpiderThread::scriptsDoNotCutThePage()
{
    // Thousands of "<" that open nothing: comparisons in a script, a style rule, a comment.
    const QString script = QStringLiteral("<script>var n = 0; %1</script>")
                               .arg(QStringLiteral("if (n<i) n++; if (a<b && c<d) n--;\n").repeated(2000));
    const QString style = QStringLiteral("<style>%1</style>").arg(QStringLiteral("p<em{}").repeated(3000));
    const QString comment = QStringLiteral("<!-- %1 -->").arg(QStringLiteral("<div>").repeated(3000));
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/scripted.html"),
                          QStringLiteral("<body>%1%2%3<img src=\"pics/red.jpg\"></body>").arg(script, style, comment)));
    TWWWSettings site = Site(QStringLiteral("/scripted.html"));
    site.CheckEntireWebSite = false;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(SavedImagePaths(*collector), QStringList{QStringLiteral("/pics/red.jpg")});
}

void TestSpiderThread::pageOnDiskIsCutAtWhatIsParsed()
{
    const QString body = QStringLiteral("<body><img src=\"pics/green.png\">")
        + QStringLiteral("<p>padding padding padding</p>\n").repeated(200000) + QStringLiteral("</body>");
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/bulky.html"), body));
    QVERIFY(QFileInfo(FServer.Root() + QStringLiteral("/bulky.html")).size() > THtmlDocument::MaxBytes);
    TWWWSettings site = Site(QStringLiteral("/bulky.html"));
    site.CheckEntireWebSite = false;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(SavedImagePaths(*collector), QStringList{QStringLiteral("/pics/green.png")});
    QVERIFY(collector->CrawlState()->IsPageVisited(site.StartURL));
    const QFileInfo page(FFolder->filePath(QStringLiteral("bulky.html")));
    QVERIFY(page.exists());
    QVERIFY(page.size() <= THtmlDocument::MaxBytes);
}

void TestSpiderThread::repeatedLinksAreQueuedOnce()
{
    QString links;
    for (int i = 0; i < 60000; ++i)
        links += QStringLiteral("<a href=\"rep/p%1.html\">x</a>").arg(i % 3);
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/repeated.html"), QStringLiteral("<body>%1</body>").arg(links)));
    for (int i = 0; i < 3; ++i)
        QVERIFY(WriteTestPage(FServer, QStringLiteral("/rep/p%1.html").arg(i),
                              QStringLiteral("<body><img src=\"/pics/one.png\"></body>")));
    TWWWSettings site = Site(QStringLiteral("/repeated.html"));
    site.CheckEntireWebSite = false;
    site.MaxHopCount = 1;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(collector->CrawlState()->Counts().VisitedPages, 4);
    QCOMPARE(SavedImagePaths(*collector), QStringList{QStringLiteral("/pics/one.png")});
}

void TestSpiderThread::maxPagesEndsTheCrawl()
{
    // An endless chain, as a generated site would be: every page links the next.
    for (int i = 0; i < 30; ++i)
        QVERIFY(WriteTestPage(FServer, QStringLiteral("/chain/p%1.html").arg(i),
                              QStringLiteral("<body><a href=\"p%1.html\">next</a></body>").arg(i + 1)));
    TWWWSettings site = Site(QStringLiteral("/chain/p0.html"));
    site.MaxPages = 5;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(collector->CrawlState()->Counts().VisitedPages, 5);
    QVERIFY(!collector->CrawlState()->IsPageVisited(FServer.BaseUrl() + QStringLiteral("/chain/p5.html")));
}

void TestSpiderThread::failedDownloadPassGivesTheEntryUp()
{
    // The answer to the credential request of a picture fails: the picture is given up, not asked
    // for again and again.
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/topprivate.html"),
                          QStringLiteral("<body><img src=\"private/photo.jpg\"><img src=\"pics/red.jpg\"></body>")));
    FCache = std::make_unique<TCredentialCache>([this](TAuthenticationInfo&) -> bool {
        ++FPrompts;
        throw std::runtime_error("no prompt");
    });
    TWWWSettings site = Site(QStringLiteral("/topprivate.html"));
    site.CheckEntireWebSite = false;
    TWebCollector* collector = Collector(site);
    RUN_CRAWL(collector);
    QCOMPARE(SavedImagePaths(*collector), QStringList{QStringLiteral("/pics/red.jpg")});
    QVERIFY(collector->CrawlState()->IsFailed(FServer.BaseUrl() + QStringLiteral("/private/photo.jpg")));
    QCOMPARE(FPrompts, 1);
}

void TestSpiderThread::startErrorNamesTheCause_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing page") << "/missing.html" << "HTTP status 404";
    QTest::newRow("refused connection") << "http://127.0.0.1:1/index.html" << "connect";
}

void TestSpiderThread::startErrorNamesTheCause()
{
    QFETCH(QString, start);
    QFETCH(QString, cause);
    TWebCollector* collector = Collector(Site(start));
    RUN_CRAWL(collector);
    QVERIFY2(collector->CrawlState()->StartError().contains(cause, Qt::CaseInsensitive),
             qPrintable(collector->CrawlState()->StartError()));
}

QTEST_GUILESS_MAIN(TestSpiderThread)
#include "tst_spiderthread.moc"
