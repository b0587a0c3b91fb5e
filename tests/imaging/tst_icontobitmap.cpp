/*
 * Checks IconToBitmap on QImage and QPixmap targets. Whatever size the target had, it comes back
 * 16 x 16 with the icon drawn from its top-left corner. Larger icons are scaled down, smaller ones
 * keep their size with a transparent rest, and a null target is accepted.
 */
#include "imaging/icontobitmap.h"

#include <QtTest>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

using namespace orv;

namespace {

// An icon with one image of the given side: red, with a blue top-left pixel.
QIcon MarkedIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(qRgb(255, 0, 0));
    // The tests read this blue pixel at (0, 0) to see that the icon was drawn from the corner.
    image.setPixel(0, 0, qRgb(0, 0, 255));
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

class TestIconToBitmap : public QObject {
    Q_OBJECT

private slots:
    void SizesTheBitmapAndDrawsTheIconAtItsTopLeft()
    {
        QImage bitmap(100, 50, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        // The green 100 x 50 image must be replaced, not painted over at its old size.
        IconToBitmap(MarkedIcon(16), &bitmap);
        QCOMPARE(bitmap.size(), QSize(16, 16));
        QCOMPARE(bitmap.pixel(0, 0), qRgb(0, 0, 255));
        QCOMPARE(bitmap.pixel(15, 15), qRgb(255, 0, 0));
    }

    void ALargerIconIsShownAtSixteenPixels()
    {
        QImage bitmap;
        IconToBitmap(MarkedIcon(48), &bitmap);
        QCOMPARE(bitmap.size(), QSize(16, 16));
        // At a third of its size the single blue pixel is scaled away, so the middle reads red.
        QCOMPARE(bitmap.pixel(8, 8), qRgb(255, 0, 0));
        QCOMPARE(bitmap.pixel(15, 15), qRgb(255, 0, 0));
    }

    void ASmallerIconLeavesTheRestTransparent()
    {
        QPixmap bitmap(40, 40);
        bitmap.fill(Qt::green);
        IconToBitmap(MarkedIcon(8), &bitmap);
        QCOMPARE(bitmap.size(), QSize(16, 16));
        const QImage image = bitmap.toImage();
        QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(7, 7), qRgb(255, 0, 0));
        QCOMPARE(qAlpha(image.pixel(12, 12)), 0);
    }

    void NothingHappensWithoutABitmap()
    {
        // The casts pick the QImage and QPixmap overloads; the test passes if neither call
        // crashes.
        IconToBitmap(MarkedIcon(16), static_cast<QImage*>(nullptr));
        IconToBitmap(MarkedIcon(16), static_cast<QPixmap*>(nullptr));
    }
};

// QTEST_MAIN makes a GUI application, which QPixmap needs.
QTEST_MAIN(TestIconToBitmap)
#include "tst_icontobitmap.moc"
