/*
 * Tests `FftFilter` and `BumpMap` on pictures whose result can be worked out by hand.
 * `MaxDifference` gives the largest per-channel gap between two pictures, ignoring alpha. The
 * filter tests pass a band of percentages: the full band must keep the picture, a zero band must
 * leave only the mean colour, and a band from 1 must remove it. The bump-map tests check that flat
 * areas and alpha are untouched, and that a step is lit or shaded by the light's azimuth.
 */
#include "imaging/effects/bumpmap.h"
#include "imaging/effects/fftfilter.h"
#include "support/testpictures.h"

#include <QPainter>
#include <QtTest>

using namespace orv;

// The FFT band filter and the bump map against pictures whose result is known.
class TestFrequencyEffects : public QObject {
    Q_OBJECT

    static int MaxDifference(const QImage& a, const QImage& b)
    {
        // Walks the size of `a` only, so `b` must be at least as large.
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
            }
        return most;
    }

private slots:
    void FullBandKeepsThePicture()
    {
        const QImage picture = Ramp(37, 21); // odd sizes: no power of two to lean on
        const QImage filtered = FftFilter(picture, 0, 100);
        QCOMPARE(filtered.size(), picture.size());
        QVERIFY(MaxDifference(filtered, picture) <= 1);
    }

    void ZeroBandLeavesTheMeanColour()
    {
        // Half of the 8 x 4 picture is (200, 100, 40) and half black, so the mean is (100, 50, 20)
        // in every pixel.
        QImage picture = Flat(8, 4, qRgb(0, 0, 0));
        QPainter(&picture).fillRect(0, 0, 4, 4, QColor(200, 100, 40)); // half the picture
        const QImage filtered = FftFilter(picture, 0, 0);
        QCOMPARE(MaxDifference(filtered, Flat(8, 4, qRgb(100, 50, 20))), 0);
    }

    void HighBandDropsTheFlatParts()
    {
        const QImage filtered = FftFilter(Flat(16, 16, qRgb(90, 90, 90)), 1, 100);
        QCOMPARE(MaxDifference(filtered, Flat(16, 16, qRgb(0, 0, 0))), 0); // a flat picture is all mean
    }

    void AlphaIsKept()
    {
        QImage picture(6, 6, QImage::Format_ARGB32);
        picture.fill(qRgba(10, 200, 30, 77));
        QCOMPARE(qAlpha(FftFilter(picture, 0, 100).pixel(3, 3)), 77);
        QCOMPARE(qAlpha(BumpMap(picture, 135, 45, 3).pixel(3, 3)), 77);
    }

    void BumpMapKeepsFlatParts()
    {
        const QImage picture = Flat(20, 10, qRgb(120, 60, 200));
        // A flat picture has no slope to light, so the result must equal the input converted to
        // RGB32, with no change of level.
        QCOMPARE(BumpMap(picture, 135, 45, 3), picture.convertToFormat(QImage::Format_RGB32));
    }

    void BumpMapLightsSlopesFacingTheLight_data()
    {
        QTest::addColumn<int>("azimuth");
        QTest::addColumn<bool>("brighter");
        QTest::newRow("light from the left") << 180 << true;
        QTest::newRow("light from the right") << 0 << false;
    }

    void BumpMapLightsSlopesFacingTheLight()
    {
        QFETCH(int, azimuth);
        QFETCH(bool, brighter);
        // Dark on the left, bright on the right: the step faces left.
        QImage picture = Flat(20, 10, qRgb(100, 100, 100));
        QPainter(&picture).fillRect(10, 0, 10, 10, QColor(160, 160, 160));
        // Pixel (9,5) is the last dark pixel before the step at x = 10. Light from 180 must push
        // it above 100, and light from 0 below 100.
        const QImage lit = BumpMap(picture, azimuth, 45, 3);
        QCOMPARE(lit.pixel(2, 5), picture.pixel(2, 5)); // flat ground
        QCOMPARE(qRed(lit.pixel(9, 5)) > 100, brighter);
        QCOMPARE(qRed(lit.pixel(9, 5)) < 100, !brighter);
    }
};

QTEST_GUILESS_MAIN(TestFrequencyEffects)
#include "tst_frequencyeffects.moc"
