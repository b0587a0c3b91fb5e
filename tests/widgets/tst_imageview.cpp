/*
 * Drives the image view widget through real, shown windows. It covers auto-shrink and the fit
 * commands, mapping between view and bitmap coordinates, and what gets painted at high zoom and
 * with smooth filters. It also checks that a view at rest stops repainting and that pointer moves
 * are reported. Each slot builds its own borderless view of a known size with MakeView and a
 * synthetic picture from Pattern. It then checks zoom, mapped points, signal arguments or grabbed
 * viewport pixels. QTRY_ checks and a paint counter cover smooth rendering that completes after
 * the first paint.
 */
#include "support/paintcounter.h"
#include "widgets/imageview.h"

#include <QtTest>
#include <QScrollBar>
#include <QSignalSpy>

using namespace orv;

namespace {

// Gives each pixel a colour from its coordinates, so a grabbed pixel can be matched to the picture
// pixel it came from.
QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 53) % 256, (y * 97) % 256, ((x + y) * 31) % 256));
    return image;
}

// A borderless view whose viewport is exactly width x height while no scroll bar shows.
std::unique_ptr<TImageView> MakeView(int width, int height)
{
    auto view = std::make_unique<TImageView>();
    // Hiding the border makes the viewport the full widget size, which the centring and mapping
    // numbers below rely on.
    view->SetBorderVisible(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->resize(width, height);
    view->show();
    return view;
}

} // namespace

class TestImageView : public QObject {
    Q_OBJECT

private slots:
    void AutoShrinkShrinksLargePicturesOnly()
    {
        auto view = MakeView(400, 300);
        view->SetAutoShrink(true);
        QSignalSpy zooms(view.get(), &TImageView::ZoomChanged);
        view->SetImage(Pattern(800, 300));
        // 800 x 300 in a 400 x 300 view needs 400 / 800 = 50 %. ZoomChanged carries the new zoom
        // as its first argument.
        QCOMPARE(view->Zoom(), 50.0);
        QCOMPARE(zooms.last()[0].toDouble(), 50.0);
        view->SetImage(Pattern(100, 100));
        // Auto-shrink does not enlarge: a 100 x 100 picture stays at 100 % and sits at ((400 -
        // 100) / 2, (300 - 100) / 2).
        QCOMPARE(view->Zoom(), 100.0);
        QCOMPARE(view->PictureRect(), QRectF(150, 100, 100, 100)); // centred
        view->SetImage(Pattern(800, 600));
        view->resize(200, 300);
        // For 800 x 600 in 200 x 300 the width limits, 200 / 800 = 25 %, and the resize alone
        // applies it.
        QCOMPARE(view->Zoom(), 25.0); // follows the view's size
    }

    void FitsEnlargeAndFollowOneSide()
    {
        auto view = MakeView(400, 300);
        view->SetImage(Pattern(100, 50));
        view->Fit();
        // Fit may enlarge: 100 x 50 in 400 x 300 takes the smaller ratio, 400 / 100 = 4 against
        // 300 / 50 = 6.
        QCOMPARE(view->Zoom(), 400.0);
        view->FitToHeight();
        // The width then scrolls, so the height fills the view less the horizontal scroll bar.
        QCOMPARE(view->Zoom(), (300.0 - view->horizontalScrollBar()->sizeHint().height()) * 100 / 50);
        view->SetImage(Pattern(100, 1000));
        view->FitToWidth();
        // A tall picture scrolls vertically, so the width left is 400 less that bar. At 100 pixels
        // wide, that width equals the percentage.
        QCOMPARE(view->Zoom(), 400.0 - view->verticalScrollBar()->sizeHint().width());
    }

    void ViewAndBitmapPointsMapBothWays()
    {
        auto view = MakeView(400, 300);
        view->SetImage(Pattern(1000, 1000));
        view->SetZoom(50);
        view->horizontalScrollBar()->setValue(30);
        view->verticalScrollBar()->setValue(70);
        // At 50 % each view pixel is two bitmap pixels, so scroll offsets 30 and 70 put the view's
        // corner at bitmap (60, 140).
        QCOMPARE(view->ViewToBitmap(QPointF(0, 0)), QPointF(60, 140));
        QCOMPARE(view->BitmapToView(QPointF(60, 140)), QPointF(0, 0));
        // A round trip returns fractional points exactly.
        QCOMPARE(view->ViewToBitmap(view->BitmapToView(QPointF(333.5, 12.25))), QPointF(333.5, 12.25));
        // Zooming keeps the picture point at the view's centre.
        const QPointF centre = view->ViewToBitmap(QPointF(200, 150));
        view->SetZoom(200);
        QVERIFY((view->ViewToBitmap(QPointF(200, 150)) - centre).manhattanLength() < 1);
        // A picture smaller than the view has its corner inside it: negative bitmap position of (0, 0).
        view->SetZoom(10);
        QVERIFY(view->ViewToBitmap(QPointF(0, 0)).x() < 0 && view->ViewToBitmap(QPointF(0, 0)).y() < 0);
    }

    void DrawsBlocksAndBackground()
    {
        auto view = MakeView(100, 100);
        view->SetBackgroundColor(Qt::black);
        view->SetZoomFilter(TResampleFilter::NearestNeighbor);
        const QImage picture = Pattern(4, 2);
        view->SetImage(picture);
        view->SetZoom(1000); // 40 x 20 blocks of 10 pixels, centred at (30, 40)
        const QImage shot = view->viewport()->grab().toImage();
        // (5, 5) lies outside the 40 x 20 picture, so it shows the black background.
        QCOMPARE(QColor(shot.pixel(5, 5)), QColor(Qt::black));
        // View (45, 45) is 15 and 5 pixels into the picture, which is block (1, 0); view (69, 59)
        // is the last pixel of block (3, 1).
        QCOMPARE(shot.pixel(30 + 15, 40 + 5), picture.pixel(1, 0));
        QCOMPARE(shot.pixel(30 + 39, 40 + 19), picture.pixel(3, 1));
    }

    void SmoothFiltersDrawTheResampledPart()
    {
        auto view = MakeView(120, 90);
        view->SetZoomFilter(TResampleFilter::Lanczos3);
        const QImage picture = Pattern(200, 150);
        view->SetImage(picture);
        view->SetZoom(250);
        view->horizontalScrollBar()->setValue(100);
        view->verticalScrollBar()->setValue(60);
        const auto shot = [&view] { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        // At 250 % the 200 x 150 picture becomes 500 x 375, and viewport pixels match that image
        // shifted by the scroll values (100, 60).
        const QImage whole = Resample(picture, QSize(500, 375), TResampleFilter::Lanczos3);
        // The first paint draws at once the fast way and asks for the smooth tile off the UI thread.
        shot();
        // QTRY_ polls until smooth pixels replace the fast ones, first at the near corner, then at
        // the far corner.
        QTRY_COMPARE(shot().pixel(0, 0), whole.pixel(100, 60));
        const QPoint last(view->viewport()->width() - 1, view->viewport()->height() - 1);
        QTRY_COMPARE(shot().pixel(last), whole.pixel(last + QPoint(100, 60)));
        // Once the far corner is smooth, the near corner must still hold its smooth value.
        QCOMPARE(shot().pixel(0, 0), whole.pixel(100, 60));
    }

    void IdleViewDoesNoWork_data()
    {
        QTest::addColumn<QSize>("viewSize");
        QTest::addColumn<double>("zoom"); // 0: shrunk to fit
        QTest::addColumn<int>("filter");
        // 800 x 600 fitted to 700 x 490 gives 490 / 600, about 81.67 %.
        QTest::newRow("fitted at 81.67 %") << QSize(700, 490) << 0.0 << int(TResampleFilter::FastLinear);
        QTest::newRow("fitted, named kernel") << QSize(700, 490) << 0.0 << int(TResampleFilter::Lanczos3);
        QTest::newRow("33.3 %") << QSize(640, 480) << 33.3 << int(TResampleFilter::FastLinear);
        QTest::newRow("33.3 %, bicubic") << QSize(640, 480) << 33.3 << int(TResampleFilter::Bicubic);
        QTest::newRow("scrolled at 123.4 %") << QSize(500, 400) << 123.4 << int(TResampleFilter::Bilinear);
    }

    void IdleViewDoesNoWork()
    {
        QFETCH(QSize, viewSize);
        QFETCH(double, zoom);
        QFETCH(int, filter);
        auto view = MakeView(viewSize.width(), viewSize.height());
        view->SetZoomFilter(TResampleFilter(filter));
        // A zoom of 0 selects auto-shrink. The fixed-zoom rows scroll to the far corner, so the
        // picture's edge is in view.
        view->SetAutoShrink(zoom == 0);
        view->SetImage(Pattern(800, 600));
        if (zoom != 0) {
            view->SetZoom(zoom);
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        }
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The counter attaches to the viewport once the window is exposed. ComesToRest needs
        // painting to stop and StaysAtRest needs it not to resume; Paints gives the count in the
        // failure messages.
        TPaintCounter counter(view->viewport());
        QVERIFY2(counter.ComesToRest(), qPrintable(QStringLiteral("%1 paints, still painting").arg(counter.Paints)));
        QVERIFY2(counter.StaysAtRest(), qPrintable(QStringLiteral("%1 paints, painting again").arg(counter.Paints)));
        if (zoom == 0) {
            // At rest the whole smooth rendering shows, its part pixel at the end included.
            const QSize scaled(654, 490);
            const QImage smooth = ResampleRegion(Pattern(800, 600), QRectF(QPointF(0, 0), QSizeF(scaled) * (100 / view->Zoom())),
                                                 scaled, TResampleFilter(filter));
            const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The fitted picture is centred horizontally, so grabbed pixels are offset by its left
            // edge.
            const int left = int(view->PictureRect().left());
            for (const QPoint& at : {QPoint(0, 0), QPoint(301, 207), QPoint(653, 489)})
                QCOMPARE(shot.pixel(at + QPoint(left, 0)), smooth.pixel(at));
        }
    }

    void ReportsPointerMoves()
    {
        auto view = MakeView(200, 200);
        view->SetImage(Pattern(50, 50));
        QSignalSpy moves(view.get(), &TImageView::ViewMouseMoved);
        QTest::mouseMove(view->viewport(), QPoint(20, 30));
        QTRY_VERIFY(!moves.isEmpty());
        // ViewMouseMoved's first argument is the pointer position in viewport coordinates.
        QCOMPARE(moves.last()[0].toPoint(), QPoint(20, 30));
    }
};

QTEST_MAIN(TestImageView)
#include "tst_imageview.moc"
