/*
 * Unit tests for the crawl state's page and picture queues, run without a GUI. Pages are queued
 * with a referrer and a hop count, taken with PeekPage and ended with MarkPageVisited,
 * MarkPageFailed or MovePageToImages. Pictures are queued with AddImage, taken with PeekImage or,
 * for several downloaders, ClaimImage, and ended with MarkImageDone, MarkImageFailed or
 * ReleaseImage. The tests pin which lookups ignore letter case and which do not.
 */
#include "web/crawlstate.h"

#include <QtTest>

using namespace orv;

class TestCrawlState : public QObject
{
    Q_OBJECT

private slots:
    void addPageKeepsTheSmallerHopCount_data();
    void addPageKeepsTheSmallerHopCount();
    void pageQueueIsFirstInFirstOut();
    void visitedPagesIgnoreLetterCase();
    void failedPageIsRemembered();
    void movePageToImagesUsesReferrerAsPage();
    void addImageSkipsQueuedCopyOnly();
    void doneImageIsPurgedFromQueue();
    void markImageDoneKeepsOneDoneEntry();
    void markImageFailedRecordsAddress();
    void claimedPicturesGoToOneDownloaderEach();
    void releasedPictureIsClaimedAgainFirst();
};

void TestCrawlState::addPageKeepsTheSmallerHopCount_data()
{
    QTest::addColumn<int>("again");
    QTest::addColumn<int>("expected");
    QTest::newRow("smaller") << 1 << 1;
    QTest::newRow("larger") << 5 << 3;
}

void TestCrawlState::addPageKeepsTheSmallerHopCount()
{
    QFETCH(int, again);
    QFETCH(int, expected);
    TCrawlState state;
    // Adding the same address again leaves one queue entry, with the smaller of the two hop counts
    // and the first referrer.
    state.AddPage(QStringLiteral("http://h/a.html"), QStringLiteral("http://h/"), 3);
    state.AddPage(QStringLiteral("http://h/a.html"), QStringLiteral("http://h/other"), again);
    const auto head = state.PeekPage();
    QVERIFY(head);
    QCOMPARE(head->Hops, expected);
    QCOMPARE(head->Referrer, QStringLiteral("http://h/"));
    // Once it is marked visited the single entry is gone, so the duplicate was never queued as an
    // entry of its own.
    state.MarkPageVisited(*head);
    QVERIFY(!state.PeekPage());
}

void TestCrawlState::pageQueueIsFirstInFirstOut()
{
    TCrawlState state;
    state.AddPage(QStringLiteral("http://h/A.html"), QString(), 0);
    state.AddPage(QStringLiteral("http://h/a.html"), QString(), 0);   // differs in case: a page of its own
    state.AddPage(QStringLiteral("http://h/b.html"), QString(), 0);
    QStringList order;
    while (const auto head = state.PeekPage()) {
        order << head->URL;
        state.MarkPageVisited(*head);
    }
    // Queue order is insertion order, and the queue compares addresses with case, though
    // IsPageVisited does not.
    QCOMPARE(order, QStringList({"http://h/A.html", "http://h/a.html", "http://h/b.html"}));
}

void TestCrawlState::visitedPagesIgnoreLetterCase()
{
    TCrawlState state;
    state.AddPage(QStringLiteral("http://h/Page.html"), QString(), 0);
    state.MarkPageVisited(*state.PeekPage());
    // Scheme, host and path all compare without case.
    QVERIFY(state.IsPageVisited(QStringLiteral("HTTP://H/page.HTML")));
    QVERIFY(!state.IsPageVisited(QStringLiteral("http://h/other.html")));
}

void TestCrawlState::failedPageIsRemembered()
{
    TCrawlState state;
    state.AddPage(QStringLiteral("http://h/Missing.html"), QString(), 0);
    state.MarkPageFailed(*state.PeekPage());
    QVERIFY(!state.PeekPage());
    QVERIFY(state.IsFailed(QStringLiteral("http://h/missing.html")));
    // A failed page counts as failed but not as visited.
    QVERIFY(!state.IsPageVisited(QStringLiteral("http://h/missing.html")));
}

void TestCrawlState::movePageToImagesUsesReferrerAsPage()
{
    TCrawlState state;
    state.AddPage(QStringLiteral("http://h/big.jpg"), QStringLiteral("http://h/index.html"), 1);
    state.MovePageToImages(*state.PeekPage());
    QVERIFY(!state.PeekPage());
    const auto image = state.PeekImage();
    QVERIFY(image);
    QCOMPARE(image->URL, QStringLiteral("http://h/big.jpg"));
    // The page's referrer becomes the picture's page, and the link is left empty.
    QCOMPARE(image->PageUrl, QStringLiteral("http://h/index.html"));
    QVERIFY(image->LinkUrl.isEmpty());
}

void TestCrawlState::addImageSkipsQueuedCopyOnly()
{
    TCrawlState state;
    const QString url = QStringLiteral("http://h/a.jpg");
    state.AddImage(url, QStringLiteral("p1"), QString());
    state.AddImage(url, QStringLiteral("p2"), QString());
    // The second add, from another page, finds the queued copy and adds nothing.
    QCOMPARE(state.Counts().QueuedImages, 1);
    state.MarkImageDone(*state.PeekImage());
    QVERIFY(state.IsImageKnown(url));
    // The done pictures are not consulted: it is queued again.
    state.AddImage(url, QStringLiteral("p3"), QString());
    QCOMPARE(state.Counts().QueuedImages, 1);
    // IsImageKnown compares with case, unlike the failed and visited lookups.
    QVERIFY(!state.IsImageKnown(QStringLiteral("http://h/A.jpg")));
}

void TestCrawlState::doneImageIsPurgedFromQueue()
{
    TCrawlState state;
    const QString url = QStringLiteral("http://h/a.jpg");
    state.AddImage(url, QString(), QString());
    state.MarkImageDone(*state.PeekImage());
    state.AddImage(url, QString(), QString());
    state.AddImage(QStringLiteral("http://h/b.jpg"), QString(), QString());
    // With true, IsImageDone also drops queued copies of a done address; with false it only
    // answers.
    QVERIFY(!state.IsImageDone(QStringLiteral("http://h/b.jpg"), true));
    QVERIFY(state.IsImageDone(url, false));
    QCOMPARE(state.Counts().QueuedImages, 2);
    QVERIFY(state.IsImageDone(url, true));
    // The queued copy of a.jpg was dropped by the true call, so b.jpg is now first.
    QCOMPARE(state.PeekImage()->URL, QStringLiteral("http://h/b.jpg"));
    QCOMPARE(state.Counts().QueuedImages, 1);
}

void TestCrawlState::markImageDoneKeepsOneDoneEntry()
{
    TCrawlState state;
    const QString url = QStringLiteral("http://h/a.jpg");
    for (int i = 0; i < 2; ++i) {
        state.AddImage(url, QString(), QString());
        state.MarkImageDone(*state.PeekImage());
    }
    // The second MarkImageDone finds a.jpg already done and keeps a single done entry.
    QCOMPARE(state.Counts().DoneImages, 1);
    QCOMPARE(state.Counts().QueuedImages, 0);
}

void TestCrawlState::markImageFailedRecordsAddress()
{
    TCrawlState state;
    state.AddImage(QStringLiteral("http://h/Bad.jpg"), QString(), QString());
    state.MarkImageFailed(*state.PeekImage());
    QVERIFY(!state.PeekImage());
    QVERIFY(state.IsFailed(QStringLiteral("http://h/bad.jpg")));
    state.AddFailedAddress(QStringLiteral("http://h/other.jpg"));
    // AddFailedAddress records an address without queueing it, and IsFailed ignores case for both
    // kinds of entry.
    QVERIFY(state.IsFailed(QStringLiteral("http://h/OTHER.jpg")));
}

void TestCrawlState::claimedPicturesGoToOneDownloaderEach()
{
    TCrawlState state;
    const QString done = QStringLiteral("http://h/done.jpg");
    state.AddImage(done, QString(), QString());
    // done.jpg is marked done before it is queued again, so the claims below pass over it.
    state.MarkImageDone(*state.ClaimImage());
    state.AddImage(done, QString(), QString());   // found again as a page
    state.AddImage(QStringLiteral("http://h/a.jpg"), QString(), QString());
    state.AddImage(QStringLiteral("http://h/b.jpg"), QString(), QString());
    const auto first = state.ClaimImage();
    const auto second = state.ClaimImage();
    QVERIFY(first && second);
    QCOMPARE(first->URL, QStringLiteral("http://h/a.jpg"));
    QCOMPARE(second->URL, QStringLiteral("http://h/b.jpg"));
    // Claims skip the done copy and hand out each queued picture once; with none left unclaimed,
    // nothing comes back.
    QVERIFY(!state.ClaimImage());
    // Claimed ones stay known and queued until they are marked.
    QVERIFY(state.IsImageKnown(first->URL));
    state.AddImage(first->URL, QString(), QString());
    // a.jpg is not queued twice; the two still-claimed pictures make up the count of 2, so the
    // skipped done.jpg is no longer queued.
    QCOMPARE(state.Counts().QueuedImages, 2);
    state.MarkImageDone(*second);
    state.MarkImageFailed(*first);
    QCOMPARE(state.Counts().QueuedImages, 0);
    // The two done entries are done.jpg and b.jpg; the failed a.jpg leaves the queue without being
    // counted as done.
    QCOMPARE(state.Counts().DoneImages, 2);
    QVERIFY(state.IsFailed(first->URL));
}

void TestCrawlState::releasedPictureIsClaimedAgainFirst()
{
    TCrawlState state;
    state.AddImage(QStringLiteral("http://h/a.jpg"), QString(), QString());
    state.AddImage(QStringLiteral("http://h/b.jpg"), QString(), QString());
    const auto claimed = state.ClaimImage();
    state.ReleaseImage(*claimed);
    // A released picture returns to the front, ahead of b.jpg.
    QCOMPARE(state.ClaimImage()->URL, QStringLiteral("http://h/a.jpg"));
    // A marked picture is not released into the queue again.
    state.MarkImageDone(*claimed);
    state.ReleaseImage(*claimed);
    // Released after being marked done, a.jpg stays out of the queue, so b.jpg is next and then
    // nothing.
    QCOMPARE(state.ClaimImage()->URL, QStringLiteral("http://h/b.jpg"));
    QVERIFY(!state.ClaimImage());
}

QTEST_GUILESS_MAIN(TestCrawlState)
#include "tst_crawlstate.moc"
