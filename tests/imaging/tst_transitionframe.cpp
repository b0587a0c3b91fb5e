#include "imaging/transitions/transitionframe.h"

#include <QtTest>

using namespace orv;

namespace {

// Two pictures that differ everywhere, with patterns so that moved and wiped frames differ too.
// Odd sizes catch rounding at the edges.
QImage Pattern(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed * 90) % 200 + 20, (y * 5 + seed * 40) % 200 + 30, seed ? 230 : 25));
    return image;
}

int CountPixels(const QImage& frame, const QImage& picture)
{
    int same = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            same += frame.pixel(x, y) == picture.pixel(x, y);
    return same;
}

} // namespace

class TestTransitionFrame : public QObject {
    Q_OBJECT

    const QImage FOld = Pattern(61, 47, 0);
    const QImage FNew = Pattern(61, 47, 1);

private slots:
    void EveryEffectStartsAtTheOldAndEndsAtTheNewPicture_data()
    {
        QTest::addColumn<int>("effect");
        // What the middle frame holds: pixels of both pictures unchanged (a wipe or a move);
        // neither picture anywhere (a blend, a fade); part of the old picture with the new one
        // scaled or moved over it, or the old one scaled over the new; both moved (a push);
        // only the new one (no transition).
        QTest::addColumn<QString>("middle");
        const char* kinds[LastTransitionEffect + 1] = {
            "new",    "blend", "blend",  "blend", "blend",  "both", "both",   "both", "both",   "both",
            "both",   "both",  "both",   "both",  "both",   "both", "both",   "over", "pushed", "over",
            "pushed", "over",  "pushed", "over",  "pushed", "both", "both",   "both", "both",   "over",
            "under", "over", "over",  "over",  "over",  "over",  "both",  "both",  "over"};
        for (int effect = 0; effect <= LastTransitionEffect; ++effect)
            QTest::addRow("%d %s", effect, qPrintable(TransitionEffectName(effect))) << effect << kinds[effect];
    }

    void EveryEffectStartsAtTheOldAndEndsAtTheNewPicture()
    {
        QFETCH(int, effect);
        QFETCH(QString, middle);
        QCOMPARE(TransitionFrame(effect, FOld, FNew, 0), FOld);
        QCOMPARE(TransitionFrame(effect, FOld, FNew, 1), FNew);
        QCOMPARE(TransitionFrame(effect, FOld, FNew, -0.5), FOld);
        QCOMPARE(TransitionFrame(effect, FOld, FNew, 1.5), FNew);

        const QImage half = TransitionFrame(effect, FOld, FNew, 0.5);
        QCOMPARE(half.size(), FNew.size());
        const int all = FNew.width() * FNew.height();
        const int fromOld = CountPixels(half, FOld), fromNew = CountPixels(half, FNew);
        if (middle == "new") {
            QCOMPARE(fromNew, all);
        } else if (middle == "blend") {
            QCOMPARE(fromOld, 0);
            QCOMPARE(fromNew, 0);
        } else if (middle == "pushed") {
            QVERIFY(fromOld < all && fromNew < all);
        } else {
            const QString counts = QString("old %1 new %2 of %3").arg(fromOld).arg(fromNew).arg(all);
            QVERIFY2(middle == "under" || fromOld > all / 20, qPrintable(counts));
            QVERIFY2(middle == "over" || fromNew > all / 20, qPrintable(counts));
            QVERIFY2(fromOld < all && fromNew < all, qPrintable(counts));
            // It goes one way: a quarter of the way shows more of what leaves than three quarters.
            const QImage& leaving = middle == "under" ? FNew : FOld;
            const int early = CountPixels(TransitionFrame(effect, FOld, FNew, 0.25), leaving);
            const int late = CountPixels(TransitionFrame(effect, FOld, FNew, 0.75), leaving);
            QVERIFY(middle == "under" ? early < late : early > late);
        }
    }

    void WipesAndMovesPlaceThePicturesWhereTheirNameSays_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<QPoint>("newPoint");  // shows the new picture at this point at half time
        QTest::addColumn<QPoint>("newSource"); // taken from this point of the new picture
        QTest::addColumn<QPoint>("oldPoint");  // and the old picture's own pixel here
        QTest::newRow("Left to Right #1") << 5 << QPoint(5, 20) << QPoint(5, 20) << QPoint(55, 20);
        QTest::newRow("Right Left #1") << 7 << QPoint(55, 20) << QPoint(55, 20) << QPoint(5, 20);
        QTest::newRow("Up Down #1") << 9 << QPoint(30, 3) << QPoint(30, 3) << QPoint(30, 44);
        QTest::newRow("Down Up #1") << 11 << QPoint(30, 44) << QPoint(30, 44) << QPoint(30, 3);
        QTest::newRow("From Bottom Right") << 16 << QPoint(55, 44) << QPoint(55, 44) << QPoint(5, 3);
        // Half of 61 is 31 when rounded: the new picture's right half slides in at the left.
        QTest::newRow("Move Left Right #1") << 17 << QPoint(0, 20) << QPoint(30, 20) << QPoint(50, 20);
        QTest::newRow("Move Down Up #1") << 23 << QPoint(10, 46) << QPoint(10, 23) << QPoint(10, 5);
        QTest::newRow("Center #1") << 27 << QPoint(30, 23) << QPoint(30, 23) << QPoint(1, 1);
    }

    void WipesAndMovesPlaceThePicturesWhereTheirNameSays()
    {
        QFETCH(int, effect);
        QFETCH(QPoint, newPoint);
        QFETCH(QPoint, newSource);
        QFETCH(QPoint, oldPoint);
        const QImage half = TransitionFrame(effect, FOld, FNew, 0.5);
        QCOMPARE(half.pixel(newPoint), FNew.pixel(newSource));
        QCOMPARE(half.pixel(oldPoint), FOld.pixel(oldPoint));
    }

    void PushedPictureMovesWithTheNewOne()
    {
        const QImage half = TransitionFrame(18, FOld, FNew, 0.5); // Move Left Right #2
        QCOMPARE(half.pixel(40, 10), FOld.pixel(40 - 31, 10));
    }

    void RandomPointsAreTheSameForTheSameProgress()
    {
        QCOMPARE(TransitionFrame(25, FOld, FNew, 0.4), TransitionFrame(25, FOld, FNew, 0.4));
    }

    void ARunningTransitionDrawsIntoOneBuffer()
    {
        QImage frame;
        RenderTransitionFrame(1, FOld, FNew, 0.1, frame);
        const uchar* buffer = frame.constBits();
        for (int effect = 0; effect <= LastTransitionEffect; ++effect)
            for (double progress : {0.0, 0.3, 0.7, 1.0}) {
                RenderTransitionFrame(effect, FOld, FNew, progress, frame);
                QCOMPARE(frame.constBits(), buffer);
            }
    }

    void PicturesOfOtherFormatsAndSizesStillMakeFrames()
    {
        const QImage small = FOld.copy(0, 0, 20, 10).convertToFormat(QImage::Format_RGB888);
        const QImage frame = TransitionFrame(5, small, FNew.convertToFormat(QImage::Format_ARGB32), 0.0);
        QCOMPARE(frame.size(), FNew.size());
        QCOMPARE(frame.pixel(3, 3), FOld.pixel(3, 3));
        QCOMPARE(qGray(frame.pixel(40, 30)), 0); // outside the smaller old picture: black
        QVERIFY(TransitionFrame(5, FOld, QImage(), 0.5).isNull());
    }

    void UnknownEffectsCutAtOnce()
    {
        QCOMPARE(TransitionFrame(39, FOld, FNew, 0.5), FNew);
        QCOMPARE(TransitionFrame(-1, FOld, FNew, 0.5), FNew);
        QVERIFY(TransitionEffectName(39).isEmpty());
        QCOMPARE(TransitionEffectName(38), QStringLiteral("Expand From Corner"));
    }
};

QTEST_GUILESS_MAIN(TestTransitionFrame)
#include "tst_transitionframe.moc"
