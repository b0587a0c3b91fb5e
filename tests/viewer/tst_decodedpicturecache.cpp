/*
 * Checks the cache of decoded pictures: its byte budget with least-recently-used eviction, its key
 * of path plus file size and modification time, its reaction to low system memory, and dropping
 * the entries of one folder. Every test replaces the memory probe with a lambda, mostly one
 * reporting 2^40 bytes so only the budget limits the cache; the low-memory test instead lowers a
 * captured variable below MemoryReserve. Costs count four bytes per pixel, including any fitted
 * rendering stored with the picture.
 */
#include "support/testpictures.h"
#include "viewer/decodedpicturecache.h"

#include <QtTest>

using namespace orv;

namespace {

// A flat picture with empty metadata and no fitted rendering, so its cost is width * height * 4.
TDecodedPicture PictureOf(int width, int height, QRgb color = qRgb(1, 2, 3))
{
    return TDecodedPicture{TPicture{Flat(width, height, color), {}}, {}};
}

// The modification time is fixed, so two stamps differ only by size unless a test shifts the time.
TFileStamp Stamp(qint64 size)
{
    return {size, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)};
}

// 40000 bytes, the cost of one 100 by 100 picture.
constexpr qint64 OneHundredPixels = 100 * 100 * 4;

} // namespace

class TestDecodedPictureCache : public QObject {
    Q_OBJECT

private slots:
    void EvictsTheLeastRecentlyUsedByBytes()
    {
        TDecodedPictureCache cache(3 * OneHundredPixels);
        cache.SetAvailableMemory([] { return qint64(1) << 40; });
        QVERIFY(cache.Insert("/f/a.jpg", Stamp(1), PictureOf(100, 100)));
        QVERIFY(cache.Insert("/f/b.jpg", Stamp(1), PictureOf(100, 100)));
        QVERIFY(cache.Insert("/f/c.jpg", Stamp(1), PictureOf(100, 100)));
        QCOMPARE(cache.UsedBytes(), 3 * OneHundredPixels);
        QVERIFY(cache.Find("/f/a.jpg", Stamp(1))); // a is now the most recent
        // 100 by 200 costs two units, so fitting it into three evicts the two least recent, b and
        // c, while a stays because Find refreshed it.
        QVERIFY(cache.Insert("/f/d.jpg", Stamp(1), PictureOf(100, 200))); // two pictures' worth
        QCOMPARE(cache.UsedBytes(), 3 * OneHundredPixels);
        QVERIFY(cache.Contains("/f/a.jpg", Stamp(1)));
        QVERIFY(!cache.Contains("/f/b.jpg", Stamp(1)));
        QVERIFY(!cache.Contains("/f/c.jpg", Stamp(1)));
        QVERIFY(cache.Contains("/f/d.jpg", Stamp(1)));
    }

    void KeepsNothingLargerThanItsBudget()
    {
        TDecodedPictureCache cache(OneHundredPixels);
        cache.SetAvailableMemory([] { return qint64(1) << 40; });
        QVERIFY(cache.Insert("/f/a.jpg", Stamp(1), PictureOf(100, 100)));
        // 101 by 100 is 40400 bytes, more than the whole budget, so Insert refuses it and leaves a
        // in place.
        QVERIFY(!cache.Insert("/f/big.jpg", Stamp(1), PictureOf(101, 100)));
        QVERIFY(cache.Contains("/f/a.jpg", Stamp(1)));
        QCOMPARE(cache.UsedBytes(), OneHundredPixels);
        // A budget one byte below the stored picture evicts it at once.
        cache.SetBudget(OneHundredPixels - 1);
        QCOMPARE(cache.Count(), 0);
        QCOMPARE(cache.UsedBytes(), 0);
    }

    void TheFittedRenderingCountsToo()
    {
        TDecodedPictureCache cache(2 * OneHundredPixels);
        cache.SetAvailableMemory([] { return qint64(1) << 40; });
        TDecodedPicture decoded = PictureOf(100, 100);
        decoded.Fitted = TImageView::RenderFitted(decoded.Picture.Image, QSize(50, 50), TResampleFilter::FastLinear);
        QCOMPARE(decoded.Fitted.Tile.size(), QSize(50, 50));
        QVERIFY(cache.Insert("/f/a.jpg", Stamp(1), decoded));
        // 40000 + 50 * 50 * 4 = 50000 bytes; adding b would make 90000, over the 80000 budget, so
        // a goes.
        QCOMPARE(cache.UsedBytes(), OneHundredPixels + 50 * 50 * 4);
        QVERIFY(cache.Insert("/f/b.jpg", Stamp(1), PictureOf(100, 100)));
        QVERIFY(!cache.Contains("/f/a.jpg", Stamp(1)));
        QCOMPARE(cache.UsedBytes(), OneHundredPixels);
    }

    void AChangedFileIsNotFound_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("secondsLater");
        QTest::newRow("size changed") << qint64(2) << 0;
        QTest::newRow("modified later") << qint64(1) << 1;
    }

    void AChangedFileIsNotFound()
    {
        QFETCH(qint64, size);
        QFETCH(int, secondsLater);
        TDecodedPictureCache cache;
        cache.SetAvailableMemory([] { return qint64(1) << 40; });
        QVERIFY(cache.Insert("/f/a.jpg", Stamp(1), PictureOf(10, 10)));
        TFileStamp changed = Stamp(size);
        // Either the size or the time now differs from the stored stamp.
        changed.Modified = changed.Modified.addSecs(secondsLater);
        QVERIFY(!cache.Find("/f/a.jpg", changed));
        QCOMPARE(cache.Count(), 0); // the stale decode is gone for good
        QCOMPARE(cache.UsedBytes(), 0);
    }

    void MemoryRunningShortEmptiesIt()
    {
        qint64 available = qint64(1) << 40;
        TDecodedPictureCache cache;
        cache.SetAvailableMemory([&] { return available; });
        QVERIFY(cache.Insert("/f/a.jpg", Stamp(1), PictureOf(10, 10)));
        // Reported free memory just below the reserve makes the next insert fail and empties the
        // cache.
        available = TDecodedPictureCache::MemoryReserve - 1;
        QVERIFY(!cache.Insert("/f/b.jpg", Stamp(1), PictureOf(10, 10)));
        QCOMPARE(cache.Count(), 0);
        QCOMPARE(cache.UsedBytes(), 0);
    }

    void AClosedFolderLeavesOnlyItsOwnPictures()
    {
        TDecodedPictureCache cache;
        cache.SetAvailableMemory([] { return qint64(1) << 40; });
        // Names are bytes: one that is not valid UTF-8 is kept and dropped like any other.
        const QString odd = "/f/" + QString(QChar(0xDC00 + 0xE9)) + ".jpg";
        QVERIFY(cache.Insert(odd, Stamp(1), PictureOf(10, 10)));
        QVERIFY(cache.Insert("/f/sub/a.jpg", Stamp(1), PictureOf(10, 10)));
        QVERIFY(cache.Insert("/F/a.jpg", Stamp(1), PictureOf(10, 10))); // another folder by case
        QVERIFY(cache.Contains(odd, Stamp(1)));
        // Only entries directly in /f go; the subfolder's entry and the one under /F, compared
        // case-sensitively, remain, 2 * 400 = 800 bytes.
        cache.DropFolder("/f");
        QVERIFY(!cache.Contains(odd, Stamp(1)));
        QVERIFY(cache.Contains("/f/sub/a.jpg", Stamp(1)));
        QVERIFY(cache.Contains("/F/a.jpg", Stamp(1)));
        QCOMPARE(cache.UsedBytes(), 2 * 10 * 10 * 4);
    }
};

QTEST_GUILESS_MAIN(TestDecodedPictureCache)
#include "tst_decodedpicturecache.moc"
