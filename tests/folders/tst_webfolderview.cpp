// The web side of a folder view against the test site on nginx: pictures arrive in the filmstrip
// as they land, with their addresses; pause, continue, stop, and the download folder's end.

#include "web/faultserver.h"
#include "folderviewfixture.h"
#include "web/nginxserver.h"
#include "web/testsite.h"

#include "folders/webfolderview.h"
#include "web/credentialcache.h"
#include "web/downloadthread.h"
#include "web/spiderthread.h"
#include "widgets/thumbnailstrip.h"

#include <QAction>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

using namespace orv;

namespace {

// Takes its argument by value and returns it sorted, leaving the caller's list unchanged.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// The paths of the listed pictures' source addresses, sorted.
QStringList SourcePaths(const TFolderModel& model)
{
    // Only the URL path is kept, so the expectations do not depend on the server's host or port.
    QStringList paths;
    for (int i = 0; i < model.GetCount(); ++i)
        paths << QUrl(model.Entry(i).SourceUrl).path();
    return Sorted(paths);
}

// The start page's own pictures, every type.
TWWWSettings PicturesOfThePageOnly()
{
    // Turning off the whole-site check and allowing zero hops keeps the crawl on the start page.
    TWWWSettings site;
    site.CheckEntireWebSite = false;
    site.MaxHopCount = 0;
    site.FileTypeFilter = 1;
    return site;
}

} // namespace

// Runs web folder views against a local nginx serving the test site and a fault server whose
// stall.jpg stalls. The servers are started once in initTestCase. The credential cache is rebuilt
// in init and dropped in cleanup, so prompt counts never carry from one test to the next.
class TestWebFolderView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theSiteFillsTheFilmstrip();
    void theFirstPictureIsShownAndLaterOnesOnlyAppended();
    void downloadsLeaveNothingInTheThumbnailCache();
    void webCommandsReplaceTheDiskOnes();
    void sourceAndTargetPagesOpenInTheBrowser();
    void basicAuthenticationIsAskedOncePerRealm();
    void pauseHoldsAndContinueFinishes();
    void twoDownloadersFinishTogether();
    void closingMidDownloadEndsWorkersAndFolder();
    void twoViewsOfOneAddressGetTwoFolders();

private:
    // Returns nullptr when Open fails; a missing startPath scheme means a path on FServer.
    TWebFolderView* OpenWeb(TFolderViewFixture& fixture, const QString& startPath, TWWWSettings site = {});
    // Static because it only polls the given view's button.
    static bool WaitUntilDone(TWebFolderView* web);

    // Serves the test site for the whole run.
    TNginxServer FServer;
    // Serves addresses whose downloads stall, so a download can be held in progress.
    TFaultServer FFaults;
    // A pointer so init can replace the cache, with its prompt callback, for each test.
    std::unique_ptr<TCredentialCache> FCache;
    // Counts calls of the credential callback in the current test.
    int FPrompts = 0;
    // Addresses handed to OpenAddress, recorded instead of launching a browser.
    QStringList FOpened;
};

void TestWebFolderView::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip every test; the server's error text is printed
    // with it.
    QVERIFY2(FServer.Start(TestSiteDirectives()), qPrintable(FServer.ErrorText()));
    QVERIFY(WriteTestSite(FServer));
    QVERIFY(FFaults.IsListening());
}

void TestWebFolderView::init()
{
    FPrompts = 0;
    FOpened.clear();
    // The callback answers every prompt with one fixed user and password, counts the call and
    // returns true.
    FCache = std::make_unique<TCredentialCache>([this](TAuthenticationInfo& record) {
        ++FPrompts;
        record.UserName = QStringLiteral("ann");
        record.Password = QStringLiteral("secret");
        return true;
    });
}

void TestWebFolderView::cleanup()
{
    // Ends the cache, and the callback capturing this, along with each test.
    FCache.reset();
}

TWebFolderView* TestWebFolderView::OpenWeb(TFolderViewFixture& fixture, const QString& startPath, TWWWSettings site)
{
    TWebFolderView::TServices services;
    // Both views in a test go through the same FCache, which is what lets a second view reuse
    // cached credentials.
    services.RequestCredentials = [this](TAuthenticationInfo& record) { return FCache->RequestCredentials(record); };
    services.OpenAddress = [this](const QString& address) { FOpened << address; };
    auto* web = new TWebFolderView(*fixture.View, services);
    // An address beginning with "http" is used as it stands; otherwise it is appended to the base,
    // e.g. "/index.html" becomes BaseUrl() + "/index.html".
    site.StartURL = startPath.startsWith(QLatin1String("http")) ? startPath : FServer.BaseUrl() + startPath;
    if (!web->Open(site.StartURL, site, TProxySettings()))
        return nullptr;
    return web;
}

// The downloader ran out of work by itself: its button goes grey.
bool TestWebFolderView::WaitUntilDone(TWebFolderView* web)
{
    // Polls for up to 30000 ms while processing events; false if the button is still enabled then.
    return QTest::qWaitFor([web] { return !web->BtnDownload->isEnabled(); }, 30000);
}

void TestWebFolderView::theSiteFillsTheFilmstrip()
{
    TFolderViewFixture fixture;
    TWebFolderView* web = OpenWeb(fixture, QStringLiteral("/index.html"), PicturesOfThePageOnly());
    QVERIFY(web);
    QVERIFY(WaitUntilDone(web));
    const TFolderModel& model = fixture.View->Model();
    QCOMPARE(SourcePaths(model), Sorted({"/pics/bg.gif", "/pics/big.jpg", "/pics/green.png", "/pics/icon.ico",
                                         "/pics/pic.bmp", "/pics/popup.jpg", "/pics/red.jpg", "/pics/thumb.jpg"}));
    // Every listed picture has a cell in the filmstrip.
    QCOMPARE(fixture.View->ThumbView->Count(), model.GetCount());
    // Every file is in the download folder, and each entry carries the page it was found on.
    for (int i = 0; i < model.GetCount(); ++i) {
        QVERIFY2(QFileInfo(model.Entry(i).FileName).isFile(), qPrintable(model.Entry(i).FileName));
        QVERIFY(model.Entry(i).FileName.startsWith(web->LocalFolder() + QLatin1Char('/')));
        QCOMPARE(model.Entry(i).PageUrl, FServer.BaseUrl() + QStringLiteral("/index.html"));
        QVERIFY(model.Entry(i).FileSize > 0);
    }
    // value(0) gives an empty name when nothing matches, so the next line catches a missing thumb.
    const int thumb = model.IndexOfName(model.Names().filter(QStringLiteral("thumb")).value(0));
    QVERIFY(thumb >= 0);
    // thumb.jpg sits inside a link to big.jpg, and that link target is recorded with the entry.
    QCOMPARE(model.Entry(thumb).LinkUrl, FServer.BaseUrl() + QStringLiteral("/pics/big.jpg"));
    // Captions come from the source address.
    QCOMPARE(model.GetCaption(model.Names()[thumb]), QStringLiteral("thumb.jpg"));
    // The folder's title is the start address.
    QCOMPARE(model.GetTitlePath(), FServer.BaseUrl() + QStringLiteral("/index.html"));
}

void TestWebFolderView::theFirstPictureIsShownAndLaterOnesOnlyAppended()
{
    TFolderViewFixture fixture;
    TWWWSettings site;
    site.CheckEntireWebSite = false;
    TWebFolderView* web = OpenWeb(fixture, QStringLiteral("/index.html"), site);
    QVERIFY(web);
    QVERIFY(WaitUntilDone(web));
    // The fixture host logs each picture shown; exactly one "show " line means only the first
    // arrival was shown.
    const QStringList shown = fixture.Host.Log.filter(QStringLiteral("show "));
    QCOMPARE(shown.size(), 1);
    const TFolderModel& model = fixture.View->Model();
    QVERIFY(model.GetCount() > 1);
    // That first picture is also the only one selected.
    QCOMPARE(model.Selected(), QStringList{model.Names().first()});
    QCOMPARE(shown.first(), QStringLiteral("show ") + model.Names().first());
}

// The downloads go with the view: the desktop's thumbnail cache gets no entries for them, yet
// the strip shows their thumbnails.
void TestWebFolderView::downloadsLeaveNothingInTheThumbnailCache()
{
    QTemporaryDir cacheHome;
    const QByteArray oldCacheHome = qgetenv("XDG_CACHE_HOME");
    // The temporary cache folder is in the environment only while the fixture is built.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    TFolderViewFixture fixture;
    // isNull tells an unset variable from an empty one, so an unset variable is unset again rather
    // than left empty.
    if (oldCacheHome.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", oldCacheHome);
    TWebFolderView* web = OpenWeb(fixture, QStringLiteral("/index.html"), PicturesOfThePageOnly());
    QVERIFY(web);
    QVERIFY(WaitUntilDone(web));
    TThumbnailStrip* strip = fixture.View->ThumbView;
    const int red = fixture.View->Model().IndexOfName(fixture.View->Model().Names().filter(QStringLiteral("red")).value(0));
    QVERIFY(red >= 0);
    // Scrolling to red's cell makes the strip load its thumbnail.
    strip->SetViewX(strip->CellLeft(red));
    QTRY_COMPARE(strip->ThumbnailState(red), TThumbnailStrip::TThumbnailState::Ready);
    // Waiting for no pending loads means any cache write would already have happened.
    QTRY_COMPARE(strip->PendingLoads(), 0);
    QDirIterator entries(cacheHome.path() + QStringLiteral("/thumbnails"), QDir::Files, QDirIterator::Subdirectories);
    // On failure the message names the first cache file found.
    QVERIFY2(!entries.hasNext(), qPrintable(entries.hasNext() ? entries.next() : QString()));
}

void TestWebFolderView::webCommandsReplaceTheDiskOnes()
{
    TFolderViewFixture fixture;
    TWWWSettings site;
    site.CheckEntireWebSite = false;
    TWebFolderView* web = OpenWeb(fixture, QStringLiteral("/index.html"), site);
    QVERIFY(web);
    // Refresh is disabled for a web folder as soon as it opens.
    QVERIFY(!fixture.View->BtnRefresh->isEnabled());
    bool webSortShown = false;
    bool refreshShown = false;
    // findChildren also finds actions created under the menu; the second loop walks the shown
    // actions and one level of submenus. Both loops only set the flags, never clear them.
    for (QAction* item : fixture.View->ThumbMenu->findChildren<QAction*>()) {
        if (item->text() == QLatin1String("Web Address") && item->isVisible())
            webSortShown = true;
        if (item->text().startsWith(QLatin1String("Refresh")) && item->isVisible())
            refreshShown = true;
    }
    for (QAction* item : fixture.View->ThumbMenu->actions()) {
        if (item->menu())
            for (QAction* sub : item->menu()->actions())
                webSortShown = webSortShown || (sub->text() == QLatin1String("Web Address") && sub->isVisible());
        refreshShown = refreshShown || (item->text().startsWith(QLatin1String("Refresh")) && item->isVisible());
    }
    QVERIFY(webSortShown);
    QVERIFY(!refreshShown);
    // The hand-made file below is added only after downloading has ended.
    QVERIFY(WaitUntilDone(web));
    // "Refresh" lists nothing from disk: the downloads stay, a file dropped in by hand stays out.
    const int count = fixture.View->Model().GetCount();
    QVERIFY(count > 0);
    QFile extra(web->LocalFolder() + QStringLiteral("/extra.bmp"));
    QVERIFY(extra.open(QIODevice::WriteOnly) && extra.write(TestPicture(QStringLiteral("bmp"))) > 0);
    extra.close();
    // Syncing with disk must keep the count, so extra.bmp stays out.
    fixture.View->SyncWithDisk();
    QCOMPARE(fixture.View->Model().GetCount(), count);
    QVERIFY(!fixture.View->Tracker().IsActive());
}

void TestWebFolderView::sourceAndTargetPagesOpenInTheBrowser()
{
    TFolderViewFixture fixture;
    TWWWSettings site;
    site.CheckEntireWebSite = false;
    TWebFolderView* web = OpenWeb(fixture, QStringLiteral("/index.html"), site);
    QVERIFY(web);
    QVERIFY(WaitUntilDone(web));
    TFolderModel& model = fixture.View->Model();
    const QString thumb = model.Names().filter(QStringLiteral("thumb")).value(0);
    const QString red = model.Names().filter(QStringLiteral("red")).value(0);
    // red.jpg has a page it was found on, so the referrer command is enabled.
    model.SelectOnly(red);
    QVERIFY(web->BtnReferrerLink->isEnabled());
    QVERIFY(!web->BtnTargetLink->isEnabled()); // red.jpg sits in no link
    // The click records the start page in FOpened rather than opening a browser.
    QTest::mouseClick(web->BtnReferrerLink, Qt::LeftButton);
    QCOMPARE(FOpened, QStringList{FServer.BaseUrl() + QStringLiteral("/index.html")});
    model.SelectOnly(thumb);
    QVERIFY(web->BtnTargetLink->isEnabled());
    // Triggers the target action; the recorded address is the link target, big.jpg.
    web->OpenTarget1->trigger();
    QCOMPARE(FOpened.last(), FServer.BaseUrl() + QStringLiteral("/pics/big.jpg"));
    // Two pictures selected: neither page is opened.
    model.AddToSelection(red);
    // With two pictures selected the referrer action is disabled, and calling OpenSourcePage
    // directly adds nothing, so the count stays at 2.
    QVERIFY(!web->OpenReferrer1->isEnabled());
    web->OpenSourcePage();
    QCOMPARE(FOpened.size(), 2);
}

void TestWebFolderView::basicAuthenticationIsAskedOncePerRealm()
{
    TFolderViewFixture fixture;
    // Default settings; the pages under /private ask for basic authentication.
    TWebFolderView* web = OpenWeb(fixture, QStringLiteral("/private/index.html"));
    QVERIFY(web);
    QVERIFY(WaitUntilDone(web));
    QCOMPARE(FPrompts, 1);
    QCOMPARE(SourcePaths(fixture.View->Model()), QStringList{"/private/photo.jpg"});
    // A second folder of the same realm takes the cached credentials without asking.
    TFolderViewFixture second;
    TWebFolderView* again = OpenWeb(second, QStringLiteral("/private/index.html"));
    QVERIFY(again);
    QVERIFY(WaitUntilDone(again));
    QCOMPARE(FPrompts, 1);
    QCOMPARE(SourcePaths(second.View->Model()), QStringList{"/private/photo.jpg"});
}

void TestWebFolderView::pauseHoldsAndContinueFinishes()
{
    TFolderViewFixture fixture;
    TWWWSettings site;
    site.DownloadDelay = 2; // 0.2 s between items: the crawl is still going when paused
    TWebFolderView* web = OpenWeb(fixture, QStringLiteral("/index.html"), site);
    QVERIFY(web);
    // The first click pauses both workers, checks the button and switches its tooltip to continue.
    QTest::mouseClick(web->BtnDownload, Qt::LeftButton);
    QVERIFY(web->BtnDownload->isChecked());
    QCOMPARE(web->BtnDownload->toolTip(), QStringLiteral("Continue Download"));
    QVERIFY(web->Crawler()->IsPaused());
    QVERIFY(web->Downloader()->IsPaused());
    // The second click resumes; only after that can the downloader run out of work.
    QTest::mouseClick(web->BtnDownload, Qt::LeftButton);
    QVERIFY(!web->BtnDownload->isChecked());
    QCOMPARE(web->BtnDownload->toolTip(), QStringLiteral("Pause Download"));
    QVERIFY(!web->Crawler()->IsPaused());
    QVERIFY(WaitUntilDone(web));
    QVERIFY(fixture.View->Model().GetCount() > 0);
    // The globe comes to rest at its first frame once nothing is fetched.
    QTRY_VERIFY(!web->IsAnimating());
    // Nothing is counted busy once the globe is at rest.
    QCOMPARE(web->BusyCount(), 0);
}

void TestWebFolderView::twoDownloadersFinishTogether()
{
    // One downloader sits on a picture that stalls while the other lists the rest and runs out
    // of work: the crawl is not over until both have ended.
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/stallpair.html"),
                          QStringLiteral("<body><img src=\"%1/stall.jpg\"><img src=\"pics/red.jpg\">"
                                         "<img src=\"pics/green.png\"></body>")
                              .arg(FFaults.BaseUrl())));
    // Held by pointer so the test can destroy the fixture mid-download and watch the threads end.
    auto fixture = std::make_unique<TFolderViewFixture>();
    TWWWSettings site;
    site.CheckEntireWebSite = false;
    TWebFolderView* web = OpenWeb(*fixture, QStringLiteral("/stallpair.html"), site);
    QVERIFY(web);
    // This page is expected to get two downloaders.
    QCOMPARE(web->Downloaders().size(), 2);
    // QTRY because pictures arrive while the crawl runs; stall.jpg never arrives.
    QTRY_COMPARE(SourcePaths(fixture->View->Model()), Sorted({"/pics/green.png", "/pics/red.jpg"}));
    const TFolderModel& model = fixture->View->Model();
    QCOMPARE(model.Selected(), QStringList{model.Names().first()});
    QTRY_VERIFY(std::any_of(web->Downloaders().cbegin(), web->Downloaders().cend(),
                            [](const TDownloadThread* downloader) { return downloader->isFinished(); }));
    QTest::qWait(50); // room for a wrong end report to arrive
    // One downloader has finished, yet the button is still enabled and work is still counted busy:
    // the crawl is not reported as over.
    QVERIFY(web->BtnDownload->isEnabled());
    QVERIFY(web->BusyCount() > 0);
    QVERIFY(web->IsAnimating());
    // Pausing reaches every worker.
    QTest::mouseClick(web->BtnDownload, Qt::LeftButton);
    QVERIFY(web->Crawler()->IsPaused());
    for (const TDownloadThread* downloader : web->Downloaders())
        QVERIFY(downloader->IsPaused());
    // Closing ends the stalled one too, and the folder goes.
    const QString folder = web->LocalFolder();
    // QPointer becomes null when a thread object is deleted, so the wait below never touches a
    // dangling pointer.
    QList<QPointer<TDownloadThread>> downloaders;
    for (TDownloadThread* downloader : web->Downloaders())
        downloaders << downloader;
    // Close is clicked, then the fixture is destroyed; the threads and the folder must then go
    // within 2500 ms.
    QTest::mouseClick(fixture->View->BtnClose, Qt::LeftButton);
    fixture.reset();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(downloaders.cbegin(), downloaders.cend(),
                                         [](const QPointer<TDownloadThread>& d) { return d.isNull(); }),
                             2500);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 2500);
}

void TestWebFolderView::closingMidDownloadEndsWorkersAndFolder()
{
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/stallview.html"),
                          QStringLiteral("<body><img src=\"pics/red.jpg\"><img src=\"%1/stall.jpg\"></body>")
                              .arg(FFaults.BaseUrl())));
    auto fixture = std::make_unique<TFolderViewFixture>();
    // Default settings; the stalled picture keeps a download in progress.
    TWebFolderView* web = OpenWeb(*fixture, QStringLiteral("/stallview.html"));
    QVERIFY(web);
    const QString folder = web->LocalFolder();
    QVERIFY(QFileInfo(folder).isDir());
    QPointer<TSpiderThread> crawler(web->Crawler());
    QPointer<TDownloadThread> downloader(web->Downloader());
    // Waits until the fault server has received the request and the view counts work as busy.
    QTRY_VERIFY(FFaults.RequestCount() > 0 && web->BusyCount() > 0);
    QVERIFY(web->IsAnimating());
    // The user closes the folder while the stalled picture is being written.
    QTest::mouseClick(fixture->View->BtnClose, Qt::LeftButton);
    // Times the close, so the stalled download must be ended within 2500 ms rather than waited
    // out.
    QElapsedTimer clock;
    clock.start();
    fixture.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!crawler && !downloader, 2500);
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 2500);
}

void TestWebFolderView::twoViewsOfOneAddressGetTwoFolders()
{
    TFolderViewFixture first;
    TFolderViewFixture second;
    TWWWSettings site;
    site.CheckEntireWebSite = false;
    TWebFolderView* one = OpenWeb(first, QStringLiteral("/index.html"), site);
    TWebFolderView* two = OpenWeb(second, QStringLiteral("/index.html"), site);
    QVERIFY(one && two);
    // The same address opened twice gets two separate download folders.
    QVERIFY(one->LocalFolder() != two->LocalFolder());
    QVERIFY(WaitUntilDone(one) && WaitUntilDone(two));
    // Both views still list the same pictures.
    QCOMPARE(SourcePaths(first.View->Model()), SourcePaths(second.View->Model()));
}

// QTEST_MAIN makes the application and runs each private slot as a test.
QTEST_MAIN(TestWebFolderView)
#include "tst_webfolderview.moc"
