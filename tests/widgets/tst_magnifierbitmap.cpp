/*
 * Checks MagnifierBitmap, which copies the area around a viewport point of an image view, enlarged
 * by a factor, into a bitmap. The bitmap takes the picture's pixels where the picture lies and the
 * background colour beyond it, with alpha kept. init shows a 400 x 300 borderless view with a
 * magenta background and a 100 x 80 gradient picture.
 */
#include "widgets/imageview.h"
#include "widgets/magnifierbitmap.h"

#include <QtTest>

using namespace orv;

class TestMagnifierBitmap : public QObject {
    Q_OBJECT

    std::unique_ptr<TImageView> FViewer;

private slots:
    void init()
    {
        FViewer = std::make_unique<TImageView>();
        FViewer->SetBorderVisible(false);
        FViewer->resize(400, 300);
        FViewer->show();
        FViewer->SetBackgroundColor(Qt::magenta);
        QImage picture(100, 80, QImage::Format_RGB32);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
                picture.setPixel(x, y, qRgb(x * 2, y * 3, 50));
        FViewer->SetImage(picture); // at 100 %, centred: its corner at (150, 110)
    }

    void InsideThePictureCopiesItsPixels()
    {
        const QImage bitmap = MagnifierBitmap(*FViewer, QPoint(200, 150), QSize(250, 250), 2);
        // A 250-pixel magnifier at factor 2 covers 125 viewer pixels. Centre (200, 150) is picture
        // pixel (200 - 150, 150 - 110) = (50, 40).
        QCOMPARE(bitmap.size(), QSize(126, 126)); // 125 viewer pixels, corners inclusive
        QCOMPARE(bitmap.pixel(62, 62), FViewer->Image().pixel(50, 40));
    }

    void PastThePictureShowsTheBackground()
    {
        // Centred on the picture's top-left corner: three quarters lie outside it.
        const QImage bitmap = MagnifierBitmap(*FViewer, QPoint(150, 110), QSize(40, 40), 2);
        QCOMPARE(bitmap.size(), QSize(21, 21));
        QCOMPARE(QColor(bitmap.pixel(0, 0)), QColor(Qt::magenta));
        QCOMPARE(bitmap.pixel(10, 10), FViewer->Image().pixel(0, 0));
        // Bitmap pixel 10 lands on the picture's corner, so pixel 20 is 10 pixels into the
        // picture.
        QCOMPARE(bitmap.pixel(20, 20), FViewer->Image().pixel(10, 10));
    }

    void AlphaTravelsAlong()
    {
        QImage transparent(50, 50, QImage::Format_ARGB32);
        transparent.fill(qRgba(10, 20, 30, 40));
        FViewer->SetImage(transparent);
        const QImage bitmap = MagnifierBitmap(*FViewer, QPoint(200, 150), QSize(20, 20), 2);
        // An ARGB picture yields a bitmap with alpha, here keeping the value 40.
        QVERIFY(bitmap.hasAlphaChannel());
        QCOMPARE(qAlpha(bitmap.pixel(5, 5)), 40);
    }
};

QTEST_MAIN(TestMagnifierBitmap)
#include "tst_magnifierbitmap.moc"
