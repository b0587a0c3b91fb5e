/*
 * Checks the scaling calls of imaging/resample.h. Every filter code must keep a flat colour and
 * the requested size, the named kernels must track a gradient when halving, and scaling a region
 * must match the same part of the whole scaled picture. Scaled transparency must keep colour
 * within alpha. Sources are built in code, either as a flat fill or with Gradient.
 */
#include "imaging/resample.h"

#include <QtTest>

using namespace orv;

// Registers the filter enum as a meta type, so QTest::addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(orv::TResampleFilter)

namespace {

// Red rises from 0 to 255 across the width and green down the height; width and height must be at
// least 2, since the divisors are width - 1 and height - 1. For width 64, x = 32 gives 32 * 255 /
// 63 = 129.
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 128));
    return image;
}

} // namespace

class TestResample : public QObject {
    Q_OBJECT

private slots:
    void EveryFilterKeepsFlatColoursAndSize_data()
    {
        QTest::addColumn<TResampleFilter>("filter");
        // ResampleFilterFromCode turns codes 0 to 11 into filters; each filter must scale both
        // down to 13 x 9 and up to 97 x 71.
        for (int code = 0; code <= 11; ++code)
            QTest::addRow("code %d", code) << ResampleFilterFromCode(code);
    }

    void EveryFilterKeepsFlatColoursAndSize()
    {
        QFETCH(TResampleFilter, filter);
        QImage flat(40, 30, QImage::Format_RGB32);
        flat.fill(qRgb(200, 100, 50));
        for (const QSize size : {QSize(13, 9), QSize(97, 71)}) {
            const QImage scaled = Resample(flat, size, filter);
            QCOMPARE(scaled.size(), size);
            QVERIFY(!scaled.hasAlphaChannel());
            // Both corners and a point near the top middle must keep the exact fill colour, so
            // edges gain no darkening or ringing.
            for (const QPoint p : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1), QPoint(size.width() / 2, 3)})
                QCOMPARE(QColor(scaled.pixel(p)), QColor(200, 100, 50));
        }
    }

    void NamedKernelsFollowAGradient()
    {
        const QImage source = Gradient(64, 64);
        for (TResampleFilter filter : {TResampleFilter::Triangle, TResampleFilter::Hermite, TResampleFilter::Bell,
                                       TResampleFilter::BSpline, TResampleFilter::Lanczos3, TResampleFilter::Mitchell}) {
            // The check lets red differ from source column 2x at row 32 by -4 to +8 levels. A
            // halved pixel x spans source columns 2x and 2x+1, whose reds differ by about 4, which
            // is why the expected offset is 2.
            const QImage half = Resample(source, QSize(32, 32), filter);
            // Away from the edges the halved gradient keeps its values within a couple of levels.
            for (int x = 4; x < 28; x += 5)
                QVERIFY2(std::abs(qRed(half.pixel(x, 16)) - qRed(source.pixel(2 * x, 32)) - 2) <= 6,
                         qPrintable(QString("filter %1 at %2").arg(int(filter)).arg(x)));
        }
    }

    void RegionsMatchTheWholePicture()
    {
        // The right half scaled alone equals the right half of the whole picture scaled.
        const QImage source = Gradient(80, 40);
        // Scaling 80 x 40 to 160 x 80 doubles each side. The region at x 40 to 80 scaled to 80 x
        // 80 uses the same factor, so it must equal columns 80 to 159 exactly.
        const QImage whole = Resample(source, QSize(160, 80), TResampleFilter::Lanczos3);
        const QImage part = ResampleRegion(source, QRectF(40, 0, 40, 40), QSize(80, 80), TResampleFilter::Lanczos3);
        QCOMPARE(part, whole.copy(80, 0, 80, 80));
    }

    void TransparencyStaysValid()
    {
        QImage source(20, 20, QImage::Format_ARGB32);
        source.fill(Qt::transparent);
        for (int y = 5; y < 15; ++y)
            for (int x = 5; x < 15; ++x)
                source.setPixel(x, y, qRgba(255, 255, 255, 255));
        const QImage scaled = Resample(source, QSize(50, 50), TResampleFilter::Lanczos3);
        QVERIFY(scaled.hasAlphaChannel());
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                // The square is opaque white on transparent, so any pixel that is not fully opaque
                // must have red no higher than its alpha; the corner stays transparent and the
                // centre opaque.
                const QRgb p = scaled.pixel(x, y); // ringing never gives colour above alpha
                QVERIFY(qRed(p) <= qAlpha(p) || qAlpha(p) == 255);
            }
        QCOMPARE(qAlpha(scaled.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(scaled.pixel(25, 25)), 255);
    }
};

QTEST_GUILESS_MAIN(TestResample)
#include "tst_resample.moc"
