/*
 * Tests image effects, skew detection and picture compression with Qt Test data-driven slots. Each
 * row of a `_data` slot carries an input picture and a `TEffect` callable. `ExactResults` compares
 * every pixel with an expected picture, while `Properties` runs a `TCheck` predicate instead. The
 * helpers in the anonymous namespace build small pictures whose pixel values are known: counted
 * per coordinate, given row by row, 1-bit, grey from a function, or seeded noise. Separate slots
 * draw tilted lines for `DetectSkew` and `Orient`, and round-trip pictures through
 * `TCompressedImage`.
 */
#include "imaging/compressedimage.h"
#include "imaging/effects/adjusteffects.h"
#include "imaging/effects/coloreffects.h"
#include "imaging/effects/deskew.h"
#include "imaging/effects/distorteffects.h"
#include "imaging/effects/edgeeffects.h"
#include "imaging/effects/filtereffects.h"
#include "imaging/effects/geometryeffects.h"
#include "imaging/effects/selectioneffect.h"
#include "imaging/effects/shadoweffects.h"
#include "support/testpictures.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

using namespace orv;

// Registering both callable types lets `addColumn` and `QFETCH` carry them through a `QVariant`;
// without it the data columns would not compile.
Q_DECLARE_METATYPE(orv::TEffect)
using TCheck = std::function<bool(const QImage& result)>;
Q_DECLARE_METATYPE(TCheck)

namespace {

// Pixel values counted from (x, y): every moved pixel can be told apart.
QImage Numbered(int width, int height)
{
    // `RGB32` keeps `pixel()` equal to `qRgb` values, so `ExactResults` can compare them straight.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 10, 7));
    return image;
}

QImage FromRows(const QList<QList<QRgb>>& rows)
{
    // All rows must have the width of the first; a shorter row would be read past its end.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x]);
    return image;
}

QImage Mono(int width, int height, const QList<QPoint>& black)
{
    // Index 0 is white and index 1 black, so `fill(0)` clears to white and `setPixel(p, 1)` marks
    // black.
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (const QPoint& p : black)
        image.setPixel(p, 1);
    return image;
}

QImage Gray(int width, int height, const std::function<int(int x, int y)>& value)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = value(x, y);
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

QImage Noise(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    // A fixed seed of 7 makes every run produce the same noise, so a failing row can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        // Every byte of the line is written, padding included, so the round trip also sees bytes
        // outside the visible pixels.
        for (int i = 0; i < image.bytesPerLine(); ++i)
            line[i] = uchar(random.bounded(256));
    }
    if (format == QImage::Format_RGB32) // the padding byte of RGB32 is 0xff by definition
        image = image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
    return image;
}

bool AllPixels(const QImage& image, const std::function<bool(QRgb)>& test)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!test(image.pixel(x, y)))
                return false;
    return true;
}

// All three channels differ, so a swap of channels or a one-channel slip changes the colour.
const QRgb Sky = qRgb(10, 120, 200);

} // namespace

class TestEffects : public QObject {
    Q_OBJECT

private slots:
    // Effects whose arithmetic is exact, against the picture they must give.
    void ExactResults_data()
    {
        QTest::addColumn<QImage>("input");
        QTest::addColumn<TEffect>("effect");
        QTest::addColumn<QImage>("expected");

        const QImage numbered = Numbered(3, 2);
        // Builds the expected turn of the 3 x 2 `numbered` picture by moving each source pixel.
        // For one quarter (counter-clockwise), (0,0) lands at (0,2) and (2,0) at (0,0). Two
        // quarters keep 3 x 2; the others give 2 x 3.
        const auto turned = [&](int quarters) {
            QImage image(quarters == 2 ? QSize(3, 2) : QSize(2, 3), QImage::Format_RGB32);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    const QPoint to = quarters == 1   ? QPoint(y, 2 - x)
                                      : quarters == 2 ? QPoint(2 - x, 1 - y)
                                                      : QPoint(1 - y, x);
                    image.setPixel(to, numbered.pixel(x, y));
                }
            return image;
        };
        QTest::newRow("rotate 90 counter-clockwise") << numbered << TEffect([](const QImage& i) { return Rotate(i, 90); })
                                                     << turned(1);
        QTest::newRow("rotate 180") << numbered << TEffect([](const QImage& i) { return Rotate(i, 180); }) << turned(2);
        QTest::newRow("rotate 90 clockwise") << numbered << TEffect([](const QImage& i) { return Rotate(i, -90); })
                                             << turned(3);
        QTest::newRow("rotate 360") << numbered << TEffect([](const QImage& i) { return Rotate(i, 360); }) << numbered;
        // A clockwise turn of 10 x 3 sends (x, y) to (2 - y, x): (0,0) goes to (2,0), (9,2) to
        // (0,9) and (4,1) to (1,4). This checks that 1-bit pictures keep their bit order.
        QTest::newRow("rotate 1 bit clockwise")
            << Mono(10, 3, {{0, 0}, {9, 2}, {4, 1}}) << TEffect([](const QImage& i) { return Rotate(i, -90); })
            << Mono(3, 10, {{2, 0}, {0, 9}, {1, 4}});
        QTest::newRow("rotate 1 bit counter-clockwise")
            << Mono(10, 3, {{0, 0}, {9, 2}}) << TEffect([](const QImage& i) { return Rotate(i, 90); })
            << Mono(3, 10, {{0, 9}, {2, 0}});
        QTest::newRow("flip horizontal") << FromRows({{1, 2, 3}}) << TEffect([](const QImage& i) { return Flip(i, false); })
                                         << FromRows({{3, 2, 1}});
        QTest::newRow("flip vertical") << FromRows({{1}, {2}}) << TEffect([](const QImage& i) { return Flip(i, true); })
                                       << FromRows({{2}, {1}});
        // The crop rectangle reaches past the 3 x 2 picture, so the result is clipped to the 2 x 1
        // part that exists.
        QTest::newRow("crop") << numbered << TEffect([](const QImage& i) { return Crop(i, QRect(1, 1, 5, 5)); })
                              << numbered.copy(1, 1, 2, 1);
        QTest::newRow("resize to 0 changes nothing") << numbered << TEffect([](const QImage& i) { return Resize(i, 0, 5, 9); })
                                                     << numbered;
        QTest::newRow("negative") << FromRows({{qRgb(10, 20, 30), qRgb(255, 0, 128)}}) << TEffect(Negative)
                                  << FromRows({{qRgb(245, 235, 225), qRgb(0, 255, 127)}});
        QImage translucent(1, 1, QImage::Format_ARGB32);
        translucent.setPixel(0, 0, qRgba(10, 20, 30, 40));
        QImage translucentNegative = translucent;
        translucentNegative.setPixel(0, 0, qRgba(245, 235, 225, 40));
        QTest::newRow("negative keeps alpha") << translucent << TEffect(Negative) << translucentNegative;
        // The expected greys follow the 0.299 / 0.587 / 0.114 weights: 255 × 0.587 ≈ 150 and 255 ×
        // 0.114 ≈ 29. An equal-channel grey such as 9 must stay as it is.
        QTest::newRow("gray") << FromRows({{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)}})
                              << TEffect(ConvertToGray)
                              << FromRows({{qRgb(76, 76, 76), qRgb(150, 150, 150), qRgb(29, 29, 29), qRgb(9, 9, 9)}});
        // Two levels, 50 in columns 0 to 2 and 200 elsewhere, must split so that only the dark
        // columns turn black (index 1).
        QTest::newRow("1 bit by Otsu") << Gray(8, 2, [](int x, int) { return x < 3 ? 50 : 200; })
                                       << TEffect([](const QImage& i) { return ConvertTo1Bit(i); })
                                       << Mono(8, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}});
        // Values 99, 100 and 101 against a threshold of 100: only 99 becomes black, so a value
        // equal to the threshold stays white.
        QTest::newRow("1 bit by threshold") << Gray(3, 1, [](int x, int) { return 99 + x; })
                                            << TEffect([](const QImage& i) { return ConvertTo1Bit(i, 100); })
                                            << Mono(3, 1, {{0, 0}});
        QImage indexed(2, 1, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50)});
        indexed.setPixel(0, 0, 1);
        indexed.setPixel(1, 0, 0);
        QTest::newRow("24 bit") << indexed << TEffect(ConvertTo24Bit)
                                << FromRows({{qRgb(200, 100, 50), qRgb(1, 2, 3)}});
        QTest::newRow("auto-equalize two levels")
            << Gray(4, 4, [](int x, int) { return x < 2 ? 60 : 180; }) << TEffect(AutoEqualize)
            << Gray(4, 4, [](int x, int) { return x < 2 ? 0 : 255; });
        QTest::newRow("emboss of a flat picture") << Flat(5, 5, Sky) << TEffect(Emboss) << Flat(5, 5, qRgb(128, 128, 128));
        // A 250 dot under a radius-2 blur spreads evenly over the 5 x 5 square: 250 / 25 = 10 per
        // pixel, with nothing outside.
        QTest::newRow("plain blur of a dot")
            << Gray(9, 9, [](int x, int y) { return x == 4 && y == 4 ? 250 : 0; })
            << TEffect([](const QImage& i) { return Blur(i, 2); })
            << Gray(9, 9, [](int x, int y) { return std::abs(x - 4) <= 2 && std::abs(y - 4) <= 2 ? 10 : 0; });
        QTest::newRow("gaussian blur of a flat picture") << Flat(20, 20, Sky)
                                                         << TEffect([](const QImage& i) { return GaussianBlur(i, 5); })
                                                         << Flat(20, 20, Sky);
        // With 8-pixel cells on a 12-wide ramp of x × 10, the first cell averages 0..70 to 35. The
        // second cell, cut to 4 columns, averages 80..110 to 95.
        QTest::newRow("mosaic") << Gray(12, 9, [](int x, int) { return x * 10; })
                                << TEffect([](const QImage& i) { return Mosaic(i, 8); })
                                << Gray(12, 9, [](int x, int) { return x < 8 ? 35 : 95; });
        // The expected red of a reddish pixel is the mean of its green and blue: (40 + 60) / 2 =
        // 50, and 0 for pure red. The third pixel, with less dominant red, is left unchanged.
        QTest::newRow("red eyes") << FromRows({{qRgb(255, 0, 0), qRgb(200, 40, 60), qRgb(200, 150, 120)}})
                                  << TEffect(RemoveRedEyes)
                                  << FromRows({{qRgb(0, 0, 0), qRgb(50, 40, 60), qRgb(200, 150, 120)}});
        // A single black pixel is removed under these arguments, while the next row, with other
        // arguments, must leave the same speck in place.
        QTest::newRow("reduce noise removes a speck") << Mono(9, 9, {{4, 4}})
                                                      << TEffect([](const QImage& i) { return ReduceNoise(i, 2, 0); })
                                                      << Mono(9, 9, {});
        QTest::newRow("reduce noise for white specks keeps black ones")
            << Mono(9, 9, {{4, 4}}) << TEffect([](const QImage& i) { return ReduceNoise(i, 1, 2); }) << Mono(9, 9, {{4, 4}});
        // Each of these effects must give back a flat picture unchanged. An odd 31 x 21 size makes
        // sure no even split or centre hides a shift.
        for (const auto& [name, effect] : std::initializer_list<std::pair<const char*, TEffect>>{
                 {"spray", [](const QImage& i) { return Spray(i, 16); }},
                 {"fish eye", [](const QImage& i) { return FishEye(i, 1); }},
                 {"vortex", [](const QImage& i) { return VortexTwist(i, 2); }},
                 {"lens", [](const QImage& i) { return Lens(i, 2); }},
                 {"wave", [](const QImage& i) { return Wave(i, 5, 10, 0); }},
                 {"sharpen", [](const QImage& i) { return Sharpen(i, 100, 2); }},
                 {"sketch", ConvertToSketch},
                 {"user filter", [](const QImage& i) { return UserFilter(i, {0, 0, 0, 0, 2, 0, 0, 0, 0}, 2, 0); }},
                 {"morph", [](const QImage& i) { return Morph(i, TMorphFilter::Close, 2); }}}) {
            // Sketch is fed white so that its input and expected picture are the same flat image.
            const QImage flat = Flat(31, 21, qstrcmp(name, "sketch") == 0 ? qRgb(255, 255, 255) : Sky);
            QTest::addRow("%s of a flat picture", name) << flat << effect << flat;
        }
        // Gamma 2 lifts 64 to 128: sqrt(64 / 255) × 255 ≈ 127.7, rounded to 128; 0 stays 0.
        QTest::newRow("gamma") << Gray(2, 1, [](int x, int) { return x * 64; })
                               << TEffect([](const QImage& i) { return GammaCorrection(i, 2); })
                               << Gray(2, 1, [](int x, int) { return x * 128; });
        // Brightness 100 drives both 0 and 100 to full white.
        QTest::newRow("brightness") << Gray(2, 1, [](int x, int) { return x * 100; })
                                    << TEffect([](const QImage& i) { return AdjustContrast(i, 0, 100); })
                                    << Gray(2, 1, [](int, int) { return 255; });
        // 250 + 10 overflows a channel and must clamp at 255, while 100 ± 10 give 110 and 90.
        QTest::newRow("rgb") << Flat(2, 2, qRgb(100, 100, 250))
                             << TEffect([](const QImage& i) { return AdjustRgb(i, 10, -10, 10); })
                             << Flat(2, 2, qRgb(110, 90, 255));
        QTest::newRow("hsv value -100") << Flat(2, 2, Sky) << TEffect([](const QImage& i) { return AdjustHsv(i, 0, 0, -100); })
                                        << Flat(2, 2, qRgb(0, 0, 0));
        QTest::newRow("hsl lightness 100") << Flat(2, 2, Sky)
                                           << TEffect([](const QImage& i) { return AdjustHsl(i, 0, 0, 100); })
                                           << Flat(2, 2, qRgb(255, 255, 255));
        // Mapping 50..150 onto 0..255 sends 50, 100 and 150 to 0, 128 and 255. `min` clamps the
        // 256 that `128 * x` gives for x = 2.
        QTest::newRow("equalize range") << Gray(3, 1, [](int x, int) { return 50 + 50 * x; })
                                        << TEffect([](const QImage& i) { return EqualizeRange(i, 50, 150); })
                                        << Gray(3, 1, [](int x, int) { return std::min(255, 128 * x); });
        QTest::newRow("orient on 6 pixels") << Numbered(6, 20) << TEffect([](const QImage& i) { return Orient(i); })
                                            << Numbered(6, 20);
    }

    void ExactResults()
    {
        QFETCH(QImage, input);
        QFETCH(TEffect, effect);
        QFETCH(QImage, expected);
        // Format and size are compared before pixels, so the pixel loop never reads outside
        // `result`.
        const QImage result = effect(input);
        QCOMPARE(result.format(), expected.format());
        QCOMPARE(result.size(), expected.size());
        // The first differing pixel fails the test, and the message shows both values as 8-digit
        // hex.
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (result.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is %3, not %4")
                                         .arg(x).arg(y).arg(result.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16)));
    }

    // Effects whose result is checked by what must hold of it.
    void Properties_data()
    {
        QTest::addColumn<QImage>("input");
        QTest::addColumn<TEffect>("effect");
        QTest::addColumn<TCheck>("check");

        QTest::newRow("every resample filter keeps a flat colour")
            << Flat(40, 30, Sky) << TEffect([](const QImage& i) {
                   // Twelve 17-pixel slots side by side, one per resample code 0 to 11, together
                   // cover all 204 columns. The check therefore sees every filter's output.
                   QImage all(12 * 17, 13, QImage::Format_RGB32);
                   QPainter painter(&all);
                   for (int code = 0; code <= 11; ++code)
                       painter.drawImage(code * 17, 0, Resize(i, 17, 13, code));
                   return all;
               })
            << TCheck([](const QImage& r) { return AllPixels(r, [](QRgb p) { return p == Sky; }); });
        QTest::newRow("free rotation grows the canvas and fills the corners")
            << Flat(100, 50, Sky) << TEffect([](const QImage& i) { return Rotate(i, 30, true, Qt::white); })
            << TCheck([](const QImage& r) {
                   // A 100 x 50 picture turned by 30° needs 100·cos30 + 50·sin30 ≈ 111.6 by
                   // 100·sin30 + 50·cos30 ≈ 93.3. The check allows one pixel either way around 112
                   // x 93. The corner must be the white fill and the centre the picture.
                   return std::abs(r.width() - 112) <= 1 && std::abs(r.height() - 93) <= 1
                       && r.pixel(0, 0) == qRgb(255, 255, 255) && r.pixel(r.width() / 2, r.height() / 2) == Sky;
               });
        QTest::newRow("soft shadow") << Flat(20, 10, Sky) << TEffect([](const QImage& i) { return SoftShadow(i); })
                                     << TCheck([](const QImage& r) {
                                            // The result grows by 10 in each direction. (20,10)
                                            // lies outside a 20 x 10 picture at the origin, so the
                                            // picture must sit at an offset. (22,12) must be dense
                                            // black shadow, and the far corner (29,0) nearly
                                            // transparent.
                                            return r.size() == QSize(30, 20) && r.pixel(1, 1) == Sky
                                                && r.pixel(20, 10) == Sky && qAlpha(r.pixel(22, 12)) > 100
                                                && qRed(r.pixel(22, 12)) == 0 && qAlpha(r.pixel(29, 0)) < 30;
                                        });
        QTest::newRow("fish eye keeps the centre and the corners")
            << Numbered(21, 21) << TEffect([](const QImage& i) { return FishEye(i, 1); })
            << TCheck([](const QImage& r) {
                   const QImage n = Numbered(21, 21);
                   return r.pixel(10, 10) == n.pixel(10, 10) && r.pixel(0, 0) == n.pixel(0, 0)
                       && r.pixel(20, 20) == n.pixel(20, 20) && r.pixel(15, 10) != n.pixel(15, 10);
               });
        QTest::newRow("spray is the same each time") << Numbered(30, 30)
                                                     << TEffect([](const QImage& i) { return Spray(i, 16); })
                                                     << TCheck([](const QImage& r) {
                                                            // Running `Spray` again on the same input must give
                                                            // the same picture, and that picture must differ
                                                            // from its input.
                                                            return r == Spray(Numbered(30, 30), 16) && r != Numbered(30, 30);
                                                        });
        QTest::newRow("sketch draws the outline of a square")
            << Gray(40, 40, [](int x, int y) { return x >= 10 && x < 30 && y >= 10 && y < 30 ? 0 : 255; })
            << TEffect(ConvertToSketch) << TCheck([](const QImage& r) {
                   int edges = 0;
                   // The square spans 10..29, so rows 9, 10, 29 and 30 hold 80 candidate edge
                   // pixels. At least 30 must be black, while the inside and the background stay
                   // white.
                   for (int i = 10; i < 30; ++i)
                       for (const QPoint p : {QPoint(i, 9), QPoint(i, 10), QPoint(i, 29), QPoint(i, 30)})
                           edges += r.pixel(p) == qRgb(0, 0, 0);
                   return r.format() == QImage::Format_RGB32 && edges >= 30 && r.pixel(20, 20) == qRgb(255, 255, 255)
                       && r.pixel(2, 2) == qRgb(255, 255, 255);
               });
        QTest::newRow("selection limits the effect to its shape")
            << Flat(10, 10, Sky) << TEffect([](const QImage& i) {
                   QImage mask(10, 10, QImage::Format_Grayscale8);
                   mask.fill(0);
                   // The temporary `QPainter` ends at the end of this statement, so the mask is
                   // complete before `ApplyInSelection` reads it.
                   QPainter(&mask).fillRect(2, 3, 4, 5, Qt::white);
                   return ApplyInSelection(i, mask, Negative);
               })
            << TCheck([](const QImage& r) {
                   for (int y = 0; y < 10; ++y)
                       for (int x = 0; x < 10; ++x) {
                           const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
                           // The negative of Sky (10, 120, 200) is (245, 135, 55). Pixels outside
                           // the 4 x 5 rectangle at (2,3) must keep Sky.
                           if (r.pixel(x, y) != (inside ? qRgb(245, 135, 55) : Sky))
                               return false;
                       }
                   return true;
               });
    }

    void Properties()
    {
        QFETCH(QImage, input);
        QFETCH(TEffect, effect);
        QFETCH(TCheck, check);
        QVERIFY(check(effect(input)));
    }

    void SkewOfTiltedLinesIsFound_data()
    {
        QTest::addColumn<double>("tilt");
        QTest::newRow("5 counter-clockwise") << 5.0;
        QTest::newRow("3.5 clockwise") << -3.5;
        QTest::newRow("level") << 0.0;
    }

    void SkewOfTiltedLinesIsFound()
    {
        QFETCH(double, tilt);
        // Thirteen black bars, 4 pixels thick and 24 apart, on white give `DetectSkew` long
        // straight lines to measure.
        QImage page = Flat(600, 400, qRgb(255, 255, 255));
        QPainter painter(&page);
        for (int y = 40; y < 360; y += 24)
            painter.fillRect(60, y, 480, 4, Qt::black);
        // The painter must end before `page` is rotated, or the bars might not all be drawn into
        // the copy.
        painter.end();
        const QImage tilted = Rotate(page, tilt, true, Qt::white);
        // The skew found has the opposite sign to the applied tilt: a 5° tilt must read within
        // 0.21° of -5.
        QVERIFY2(std::abs(DetectSkew(tilted) + tilt) <= 0.21, qPrintable(QString::number(DetectSkew(tilted))));
        const QImage oriented = Orient(tilted);
        // After `Orient`, the measured skew must be back within 0.21° of level.
        QVERIFY(std::abs(DetectSkew(oriented)) <= 0.21);
    }

    void CompressedPicturesComeBackExactly_data()
    {
        QTest::addColumn<QImage>("image");
        // The odd 301 x 129 size leaves rows that do not fill whole blocks, so the edge handling
        // of the packer is tested.
        QTest::newRow("RGB32 noise, odd size") << Noise(301, 129, QImage::Format_RGB32);
        QTest::newRow("ARGB32 noise") << Noise(64, 200, QImage::Format_ARGB32);
        QTest::newRow("grey") << Noise(33, 17, QImage::Format_Grayscale8);
        QTest::newRow("1 bit") << Mono(37, 5, {{1, 1}, {36, 4}});
        QTest::newRow("ramp") << Ramp(1000, 70);
        QImage indexed = Noise(20, 20, QImage::Format_Indexed8);
        QList<QRgb> table;
        // The table gives each of the 256 possible noise indexes its own entry, so every byte of
        // the noise is a valid pixel.
        for (int i = 0; i < 256; ++i)
            table << qRgb(i, 255 - i, i / 2);
        indexed.setColorTable(table);
        QTest::newRow("indexed") << indexed;
    }

    void CompressedPicturesComeBackExactly()
    {
        QFETCH(QImage, image);
        const TCompressedImage packed(image);
        // `QImage` equality compares pixels; the separate format check makes sure the original
        // format comes back too.
        QCOMPARE(packed.Image(), image);
        QCOMPARE(packed.Image().format(), image.format());
    }

    void SmoothPicturesCompressWell()
    {
        const QImage ramp = Ramp(2000, 1000);
        // A smooth ramp must pack to under 2% of its raw size, for example below 40 000 bytes for
        // 2 000 000.
        QVERIFY(TCompressedImage(ramp).CompressedBytes() < ramp.sizeInBytes() / 50);
    }
};

QTEST_GUILESS_MAIN(TestEffects)
#include "tst_effects.moc"
