/*
 * Checks the filmstrip's layout and drawing helpers with fixed numbers, without creating any
 * widget. The helpers cover the strip's height and thumbnail size from the panel height, and which
 * cached thumbnails a size change discards. They also cover the scroll bar's range and position in
 * thumbnail steps, and the view offsets that the quick buttons and scroll-into-view give. The last
 * group is the film holes' phase, hover shading and redraw check. Most cases are data-driven: each
 * _data slot adds named rows, and its partner slot reads them with QFETCH and checks results with
 * QTEST.
 */
#include "widgets/filmstriproutines.h"

#include <QtTest>

using namespace orv;

namespace {

// Reference colours for pixels read back from the film-hole strip: black frame, white holes, and
// grey holes over the hovered cell.
const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Grey = qRgb(128, 128, 128);

} // namespace

class TestFilmstripRoutines : public QObject {
    Q_OBJECT

private slots:
    void LayoutFollowsThePanelHeight_data()
    {
        QTest::addColumn<int>("panelHeight");
        QTest::addColumn<int>("barHeight");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("thumbSize");
        QTest::addColumn<int>("step");
        // In every row the height is the panel less the bar less 24, and the thumbnail is that
        // height less 4: 158 - 16 - 24 = 118, then 118 - 4 = 114.
        QTest::newRow("158 with a 16-pixel bar") << 158 << 16 << 118 << 114 << 29;
        QTest::newRow("tall") << 300 << 17 << 259 << 255 << 64;
        // Here 42 - 16 - 24 = 2 gives a negative thumbnail size of -2, yet the expected step is
        // still 1.
        QTest::newRow("squeezed: the step stays usable") << 42 << 16 << 2 << -2 << 1;
    }
    void LayoutFollowsThePanelHeight()
    {
        QFETCH(int, panelHeight);
        QFETCH(int, barHeight);
        const TFilmstripLayout layout = LayoutFilmstrip(panelHeight, barHeight);
        QTEST(layout.Height, "height");
        QTEST(layout.ThumbSize, "thumbSize");
        QTEST(layout.Step, "step");
    }

    void SizeChangesDiscardOnlyWhatWouldLookWrong_data()
    {
        QTest::addColumn<int>("newSize");
        QTest::addColumn<int>("lastSize");
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("discard");
        QTest::addColumn<int>("largestAfter");
        // Shrinking by up to 200 pixels keeps the cache: 500 to 300 is exactly 200, while 500 to
        // 299 is 201 and drops everything.
        QTest::newRow("shrink by 200 keeps") << 300 << 500 << 500 << int(TThumbnailDiscard::None) << 500;
        QTest::newRow("shrink by 201 discards all") << 299 << 500 << 500 << int(TThumbnailDiscard::All) << 299;
        // A new size far under the largest so far also discards everything, even though this
        // change shrank by only 50; after a full discard the largest becomes the new size.
        QTest::newRow("far below the largest so far") << 150 << 200 << 400 << int(TThumbnailDiscard::All) << 150;
        // Growth discards only the smaller thumbnails. The largest rises only when the new size
        // passes it: 600 beats 500, but 450 leaves 500.
        QTest::newRow("growth past the largest") << 600 << 500 << 500 << int(TThumbnailDiscard::Smaller) << 600;
        QTest::newRow("growth below the largest") << 450 << 400 << 500 << int(TThumbnailDiscard::Smaller) << 500;
        QTest::newRow("small shrink") << 400 << 450 << 500 << int(TThumbnailDiscard::None) << 500;
    }
    void SizeChangesDiscardOnlyWhatWouldLookWrong()
    {
        QFETCH(int, newSize);
        QFETCH(int, lastSize);
        QFETCH(int, largest);
        QFETCH(int, discard);
        QCOMPARE(int(ThumbnailDiscardFor(newSize, lastSize, largest)), discard);
        // ThumbnailDiscardFor updates largest through its reference, so the variable is compared
        // with largestAfter after the call.
        QTEST(largest, "largestAfter");
    }

    void ScrollRange_data()
    {
        QTest::addColumn<int>("maxViewX");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("barHeight");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("maximum");
        // Arrows of 16 and a thumb of at least 8; minimum 0.
        QTest::newRow("everything fits") << 0 << 29 << 16 << false << 0 << 0 << 0;
        // 1000 pixels in steps of 29 need 35 steps (1000 / 29 rounded up). The page size is 8, the
        // least thumb, and the maximum is steps plus page size, 43.
        QTest::newRow("thumb raised to its least height") << 1000 << 29 << 16 << true << 35 << 8 << 43;
        // A 200-pixel bar with 4 steps gets a page size of 33, still keeping maximum = steps +
        // page size = 37.
        QTest::newRow("tall bar, few steps") << 100 << 29 << 200 << true << 4 << 33 << 37;
        QTest::newRow("one pixel to scroll") << 1 << 29 << 200 << true << 1 << 84 << 85;
    }
    void ScrollRange()
    {
        QFETCH(int, maxViewX);
        QFETCH(int, step);
        QFETCH(int, barHeight);
        const TScrollRange range = UpdateScrollRange(maxViewX, step, TScrollBarMetrics{barHeight, 16, 8, 0});
        QTEST(range.Enabled, "enabled");
        QTEST(range.Steps, "steps");
        QTEST(range.PageSize, "pageSize");
        QTEST(range.Maximum, "maximum");
        // An enabled range must also give a last position one past its step count.
        if (range.Enabled)
            QCOMPARE(range.LastPosition, range.Steps + 1);
    }

    void ScrollPosition_data()
    {
        QTest::addColumn<int>("viewX");
        QTest::addColumn<int>("maxViewX");
        QTest::addColumn<int>("position");
        QTest::newRow("start") << 0 << 1000 << 0;
        // 60 pixels at 29 per step falls between steps 2 and 3 and gives 2.
        QTest::newRow("between steps") << 60 << 1000 << 2;
        // Being at the end, or having nothing to scroll, gives the maximum passed in, 43, not a
        // computed step.
        QTest::newRow("at the end: the maximum") << 1000 << 1000 << 43;
        QTest::newRow("nothing to scroll") << 0 << 0 << 43;
    }
    void ScrollPosition()
    {
        QFETCH(int, viewX);
        QFETCH(int, maxViewX);
        QTEST(UpdateScrollPosition(viewX, maxViewX, 29, 43), "position");
    }

    void QuickButtonsMoveByTheViewLessOneThumbnail()
    {
        // The buttons move by the view width less one thumbnail, 600 - 114 = 486: back from 500 to
        // 14, forward to 986.
        QCOMPARE(QuickScrollViewX(500, 114, 600, false), 14);
        QCOMPARE(QuickScrollViewX(500, 114, 600, true), 986);
    }

    void ScrollIntoViewAligns_data()
    {
        // Thumbnails of 100 in a filmstrip 500 wide scrolled to 200: cells from 200 to 596 fit.
        QTest::addColumn<int>("cellX");
        QTest::addColumn<bool>("alignLeft");
        QTest::addColumn<int>("viewX");
        QTest::newRow("visible stays") << 300 << true << 200;
        QTest::newRow("last that fits stays") << 596 << false << 200;
        // A cell off the left is aligned four pixels before it, so 150 gives 146. With alignLeft,
        // a cell off the right is treated the same way, so 600 gives 596.
        QTest::newRow("off the left: left edge") << 150 << false << 146;
        // Without alignLeft, a cell past 596 moves the view only by its overshoot: 600 gives 204
        // and 597 gives 201.
        QTest::newRow("off the right: right edge") << 600 << false << 204;
        QTest::newRow("off the right aligned left") << 600 << true << 596;
        QTest::newRow("partly off the right") << 597 << false << 201;
    }
    void ScrollIntoViewAligns()
    {
        QFETCH(int, cellX);
        QFETCH(bool, alignLeft);
        QTEST(ScrollIntoView(cellX, 200, 500, 100, alignLeft), "viewX");
    }

    void HolesMoveWithTheScroll()
    {
        // The phase repeats every 10 pixels of scroll: 23 gives -3 and 40 gives 0, so scrolls of
        // 23 and 33 draw the same strip.
        QCOMPARE(FilmHolePhase(23), -3);
        QCOMPARE(FilmHolePhase(40), 0);
        // No hovered cell is passed, so only black and white appear; the strip is 100 wide and 12
        // tall.
        const QImage strip = DrawFilmHoles(100, 23, std::nullopt, 114);
        QCOMPARE(strip.size(), QSize(100, 12));
        // The hole before spans -11..-6, off the strip; the next from -1 to 4 (exclusive).
        QCOMPARE(strip.pixel(0, 5), White);
        QCOMPARE(strip.pixel(3, 5), White);
        // Frame pixels between holes are black; the following hole starts at 9, giving a pitch of
        // 10.
        QCOMPARE(strip.pixel(4, 5), Black);
        QCOMPARE(strip.pixel(5, 5), Black);
        QCOMPARE(strip.pixel(8, 5), Black);
        QCOMPARE(strip.pixel(9, 5), White);
        // Rows 1 and 9 are frame, while rows 2 and 8 still lie inside the hole.
        QCOMPARE(strip.pixel(1, 1), Black);
        QCOMPARE(strip.pixel(1, 2), White);
        QCOMPARE(strip.pixel(1, 8), White);
        QCOMPARE(strip.pixel(1, 9), Black);
        // Rounded corners.
        QCOMPARE(strip.pixel(9, 2), Black);
        QCOMPARE(strip.pixel(13, 8), Black);
        // Ten pixels further the picture is the same.
        QCOMPARE(DrawFilmHoles(100, 33, std::nullopt, 114), strip);
    }

    void HolesOverTheHoveredCellAreGrey()
    {
        // Thumbnails of 114 scrolled by 23; the second cell (content x 122) sits at 99.
        const int cell = FilmHoleCell(122, 23, 114);
        // FilmHoleCell turns content x into strip x by subtracting the scroll: 122 - 23 = 99.
        QCOMPARE(cell, 99);
        const QImage strip = DrawFilmHoles(300, 23, cell, 114);
        // Holes from x 100 to 210 lie over the cell spanning 99 to 213 and turn grey; those at 90
        // and 220 lie outside it and stay white.
        QCOMPARE(strip.pixel(90, 5), White);
        QCOMPARE(strip.pixel(100, 5), Grey);
        QCOMPARE(strip.pixel(210, 5), Grey);
        QCOMPARE(strip.pixel(220, 5), White);
        // Without a hovered cell, the same hole stays white.
        QCOMPARE(DrawFilmHoles(300, 23, FilmHoleCell(std::nullopt, 23, 114), 114).pixel(100, 5), White);
    }

    void RedrawOnlyWhenSomethingMoved()
    {
        // The mark remembers the last drawn phase and cell; FilmHolesChanged compares against it
        // and stores the new values.
        TFilmHoleMark mark;
        // A fresh mark reports a change. The same values again report none, but passing true
        // reports a change anyway.
        QVERIFY(FilmHolesChanged(mark, -3, 99, false));
        QVERIFY(!FilmHolesChanged(mark, -3, 99, false));
        QVERIFY(FilmHolesChanged(mark, -3, 99, true));
        // A new phase alone, or a new cell alone, is enough to report a change.
        QVERIFY(FilmHolesChanged(mark, -4, 99, false));
        QVERIFY(FilmHolesChanged(mark, -4, -236, false));
        QVERIFY(!FilmHolesChanged(mark, -4, -236, false));
    }
};

QTEST_MAIN(TestFilmstripRoutines)
#include "tst_filmstriproutines.moc"
