/*
 * Checks CopySelection, which crops a picture to the bounds of a greyscale mask's selected pixels.
 * Inside those bounds it paints unselected pixels white and blends partly selected ones toward
 * white. It gives a null image when the mask is null, all zero or of another size.
 */
#include "imaging/effects/selectioncopy.h"
#include "support/testpictures.h"

#include <QtTest>

using namespace orv;

class TestSelectionCopy : public QObject
{
    Q_OBJECT

private slots:
    void boundsWithUnselectedWhite();
    void partlySelectedBlends();
    void nothingSelectedGivesNothing_data();
    void nothingSelectedGivesNothing();
};

void TestSelectionCopy::boundsWithUnselectedWhite()
{
    const QImage picture = Ramp(40, 30);
    QImage mask(40, 30, QImage::Format_Grayscale8);
    mask.fill(0);
    // An L shape: its bounds are 10..19 by 5..14, the corner (15..19, 10..14) left out.
    for (int y = 5; y < 15; ++y)
        for (int x = 10; x < 20; ++x)
            if (x < 15 || y < 10)
                mask.scanLine(y)[x] = 255;
    const QImage part = CopySelection(picture, mask);
    QCOMPARE(part.size(), QSize(10, 10));
    QCOMPARE(part.pixel(0, 0), picture.pixel(10, 5));
    QCOMPARE(part.pixel(9, 0), picture.pixel(19, 5));
    // Part (4, 9) is picture (14, 14), still in the selected strip x < 15. Part (9, 9) is picture
    // (19, 14), in the left-out corner, so it is white.
    QCOMPARE(part.pixel(4, 9), picture.pixel(14, 14));
    QCOMPARE(part.pixel(9, 9), qRgb(255, 255, 255));
}

void TestSelectionCopy::partlySelectedBlends()
{
    QImage mask(2, 1, QImage::Format_Grayscale8);
    mask.scanLine(0)[0] = 255;
    mask.scanLine(0)[1] = 128;
    const QImage part = CopySelection(Flat(2, 1, qRgb(0, 0, 0)), mask);
    QCOMPARE(part.pixel(0, 0), qRgb(0, 0, 0));
    // Mask 128 over black gives 127: the pixel keeps 128/255 of black and takes 127/255 of white,
    // and 255 × 127 / 255 = 127.
    QCOMPARE(part.pixel(1, 0), qRgb(127, 127, 127));
}

void TestSelectionCopy::nothingSelectedGivesNothing_data()
{
    QTest::addColumn<QImage>("mask");
    QImage empty(8, 8, QImage::Format_Grayscale8);
    empty.fill(0);
    QImage otherSize(4, 4, QImage::Format_Grayscale8);
    otherSize.fill(255);
    QTest::newRow("no mask") << QImage();
    // An all-zero mask has no bounds to crop to.
    QTest::newRow("empty mask") << empty;
    QTest::newRow("mask of another size") << otherSize;
}

void TestSelectionCopy::nothingSelectedGivesNothing()
{
    QFETCH(QImage, mask);
    QVERIFY(CopySelection(Flat(8, 8, qRgb(1, 2, 3)), mask).isNull());
}

QTEST_GUILESS_MAIN(TestSelectionCopy)
#include "tst_selectioncopy.moc"
