/*
 * Tests MagicWandMask, which returns a Grayscale8 mask of the pixels chosen from a seed point by
 * colour tolerance. Most cases seed at (1, 1) in WandFixture and compare the set of non-zero mask
 * pixels with Square, the 5 x 5 red block, with listed pixels taken out or added. Modes are passed
 * as integers cast to TWandMode; the row names show 0 filling enclosed holes, 1 taking only the
 * connected matching pixels and 2 adding matching pixels anywhere. Further cases cover
 * 4-connectivity, seeds outside the image and alpha being ignored.
 */
#include "imaging/effects/magicwand.h"
#include "support/testpictures.h"

#include <QtTest>

using namespace orv;

// A red square with a blue hole, one slightly different red pixel inside it, and a red island
// apart from it, on grey.
static QImage WandFixture()
{
    QImage image = Flat(12, 8, qRgb(100, 100, 100));
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x)
            image.setPixel(x, y, qRgb(200, 0, 0));
    image.setPixel(3, 3, qRgb(0, 0, 255));     // the hole
    image.setPixel(4, 2, qRgb(210, 10, 5));    // within 15 of the seed's red, not within 5
    image.setPixel(9, 1, qRgb(200, 0, 0));     // the island
    // The island's second pixel differs from the seed by 5 in red and in green, which separates
    // tolerances 5 and 4.
    image.setPixel(9, 2, qRgb(195, 5, 0));
    return image;
}

// Any non-zero byte counts as selected.
static QSet<QPoint> SelectedPixels(const QImage& mask)
{
    QSet<QPoint> pixels;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.constScanLine(y)[x] != 0)
                pixels.insert(QPoint(x, y));
    return pixels;
}

static QSet<QPoint> Square(QList<QPoint> without = {}, QList<QPoint> with = {})
{
    QSet<QPoint> pixels;
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x)
            pixels.insert(QPoint(x, y));
    for (const QPoint& p : without)
        pixels.remove(p);
    for (const QPoint& p : with)
        pixels.insert(p);
    return pixels;
}

class TestMagicWand : public QObject {
    Q_OBJECT

private slots:
    void SelectsByToleranceAndMode_data()
    {
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<QPoint>>("without");
        QTest::addColumn<QList<QPoint>>("with");
        const QPoint hole(3, 3), odd(4, 2);
        const QList<QPoint> island{QPoint(9, 1), QPoint(9, 2)};
        QTest::newRow("inclusive fills the hole") << 15 << 0 << QList<QPoint>{} << QList<QPoint>{};
        QTest::newRow("exclusive leaves the hole") << 15 << 1 << QList<QPoint>{hole} << QList<QPoint>{};
        QTest::newRow("global takes the island") << 15 << 2 << QList<QPoint>{hole} << island;
        // At tolerance 5 the odd red, 10 away in red and green, is no longer taken.
        QTest::newRow("tolerance 5 leaves the odd red") << 5 << 1 << QList<QPoint>{hole, odd} << QList<QPoint>{};
        QTest::newRow("tolerance 5, global: the whole island") << 5 << 2 << QList<QPoint>{hole, odd}
                                                               << QList<QPoint>{QPoint(9, 1), QPoint(9, 2)};
        // At 4 the pixel at (9, 2) drops out, while at 5 it was taken, so a difference equal to
        // the tolerance still matches.
        QTest::newRow("tolerance 4, global") << 4 << 2 << QList<QPoint>{hole, odd} << QList<QPoint>{QPoint(9, 1)};
        // At tolerance 0 the odd red is enclosed by selected red, so inclusive mode fills it like
        // the blue hole and the whole square is selected.
        QTest::newRow("tolerance 0, inclusive: the odd red is a hole") << 0 << 0 << QList<QPoint>{} << QList<QPoint>{};
    }

    void SelectsByToleranceAndMode()
    {
        QFETCH(int, tolerance);
        QFETCH(int, mode);
        QFETCH(QList<QPoint>, without);
        QFETCH(QList<QPoint>, with);
        const QImage mask = MagicWandMask(WandFixture(), QPoint(1, 1), tolerance, TWandMode(mode));
        QCOMPARE(mask.size(), QSize(12, 8));
        QCOMPARE(mask.format(), QImage::Format_Grayscale8);
        QCOMPARE(SelectedPixels(mask), Square(without, with));
    }

    void ConnectedRegionsAreFourConnected()
    {
        QImage image = Flat(4, 4, qRgb(0, 0, 0));
        image.setPixel(0, 0, qRgb(255, 255, 255));
        image.setPixel(1, 1, qRgb(255, 255, 255)); // touches only at a corner
        // The white pixel touching only at a corner is not reached, even though its colour
        // matches.
        QCOMPARE(SelectedPixels(MagicWandMask(image, QPoint(0, 0), 10, TWandMode::Exclusive)), QSet<QPoint>{QPoint(0, 0)});
    }

    void SeedOutsideThePictureSelectsNothing()
    {
        // x = 12 equals the width, so it lies outside; an outside seed or an empty image gives a
        // null mask.
        QVERIFY(MagicWandMask(WandFixture(), QPoint(12, 0), 15, TWandMode::Inclusive).isNull());
        QVERIFY(MagicWandMask(WandFixture(), QPoint(-1, 3), 15, TWandMode::Global).isNull());
        QVERIFY(MagicWandMask(QImage(), QPoint(0, 0), 15, TWandMode::Global).isNull());
    }

    void AlphaPlaysNoPart()
    {
        QImage image(3, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(10, 20, 30, 255));
        image.setPixel(1, 0, qRgba(10, 20, 30, 0));
        image.setPixel(2, 0, qRgba(90, 20, 30, 255));
        // The fully transparent pixel has the seed's RGB and is taken at tolerance 0, while the
        // pixel differing in red is not.
        QCOMPARE(SelectedPixels(MagicWandMask(image, QPoint(0, 0), 0, TWandMode::Exclusive)),
                 (QSet<QPoint>{QPoint(0, 0), QPoint(1, 0)}));
    }
};

QTEST_GUILESS_MAIN(TestMagicWand)
#include "tst_magicwand.moc"
