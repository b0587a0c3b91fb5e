/*
 * Checks MakeThumbnail, which fits a picture inside a square of the given size without enlarging
 * it and reports the original's dimensions. It uses a JPEG's embedded EXIF thumbnail only when
 * that thumbnail is large enough and has the picture's proportions, and it flags cut files that
 * partly decode as damaged. Save writes the pictures into one temporary folder. Colours are
 * compared with IsNear's tolerance because scaling and JPEG shift them a little. The last test
 * runs many thumbnails in a thread pool and requires the same images that one thread makes.
 */
#include "support/testpictures.h"
#include "imaging/imageio.h"
#include "imaging/metadata/exifthumbnail.h"
#include "imaging/thumbnailer.h"

#include <QtTest>
#include <QThreadPool>

using namespace orv;

namespace {


bool IsNear(QRgb a, QRgb b)
{
    // Each channel may differ by at most 11.
    return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 && std::abs(qBlue(a) - qBlue(b)) < 12;
}

} // namespace

class TestThumbnailer : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

    QString Save(const QString& name, const QImage& image, bool progressive = false)
    {
        const QString path = FFolder.filePath(name);
        TPicture picture{image, {}};
        picture.Params.JpegProgressive = progressive;
        return SavePicture(path, picture) ? path : QString();
    }

private slots:
    void ThumbnailsFitAndNeverGrow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QSize>("expected");
        // 1600 × 1200 in a 150 square is 150 × 112.5, rounded to 113. Pictures already inside the
        // square keep their size.
        QTest::newRow("landscape jpeg") << "a.jpg" << QSize(1600, 1200) << false << QSize(150, 113);
        QTest::newRow("portrait progressive jpeg") << "b.jpg" << QSize(900, 1200) << true << QSize(113, 150);
        QTest::newRow("small jpeg") << "c.jpg" << QSize(100, 60) << false << QSize(100, 60);
        QTest::newRow("png") << "d.png" << QSize(600, 300) << false << QSize(150, 75);
        QTest::newRow("small bmp") << "e.bmp" << QSize(40, 90) << false << QSize(40, 90);
    }

    void ThumbnailsFitAndNeverGrow()
    {
        QFETCH(QString, name);
        QFETCH(QSize, picture);
        QFETCH(bool, progressive);
        QFETCH(QSize, expected);
        const QString path = Save(name, Ramp(picture.width(), picture.height()), progressive);
        TPicture thumbnail;
        const TImageStatus status = MakeThumbnail(path, 150, thumbnail);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(thumbnail.Image.size(), expected);
        // The thumbnail's params carry the original size, not the thumbnail's own.
        QCOMPARE(QSize(thumbnail.Params.Width, thumbnail.Params.Height), picture);
        // Same picture, only smaller: every pixel keeps its colour, even from a progressive file's
        // first scan alone.
        const QImage small = Ramp(picture.width(), picture.height()).scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                QVERIFY2(IsNear(thumbnail.Image.pixel(x, y), small.pixel(x, y)), qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
    }

    void ExifThumbnailServesWhenLargeEnough_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("fromExif");
        // A 320 × 240 EXIF thumbnail covers a 150 cell but not a 400 one, which must be made from
        // the picture.
        QTest::newRow("150 from a 320 x 240 thumbnail") << 150 << true;
        QTest::newRow("400 needs the picture") << 400 << false;
    }

    void ExifThumbnailServesWhenLargeEnough()
    {
        QFETCH(int, size);
        QFETCH(bool, fromExif);
        // The embedded thumbnail is red and the picture blue, so the result tells which was used.
        const QString path = Save("camera.jpg", Flat(1600, 1200, qRgb(0, 0, 255)));
        QVERIFY(WriteExifThumbnail(path, Flat(320, 240, qRgb(255, 0, 0))));
        TPicture thumbnail;
        QVERIFY(MakeThumbnail(path, size, thumbnail));
        QCOMPARE(thumbnail.Image.width(), size);
        QCOMPARE(IsNear(thumbnail.Image.pixel(10, 10), qRgb(255, 0, 0)), fromExif);
    }

    void ExifThumbnailOfOtherProportionsIsIgnored()
    {
        const QString path = Save("rotated.jpg", Flat(1200, 1600, qRgb(0, 0, 255)));
        QVERIFY(WriteExifThumbnail(path, Flat(320, 240, qRgb(255, 0, 0))));
        TPicture thumbnail;
        QVERIFY(MakeThumbnail(path, 150, thumbnail));
        // The embedded thumbnail is landscape while the picture is a 1200 × 1600 portrait, so the
        // blue picture is used, fitted to 113 × 150.
        QCOMPARE(thumbnail.Image.size(), QSize(113, 150));
        QVERIFY(IsNear(thumbnail.Image.pixel(10, 10), qRgb(0, 0, 255)));
    }

    void BrokenFilesGiveAnError()
    {
        const QString path = Save("broken.jpg", Ramp(400, 300));
        QFile file(path);
        QVERIFY(file.resize(200)); // inside the tables, before any picture data
        TPicture thumbnail;
        QVERIFY(!MakeThumbnail(path, 150, thumbnail));
        // A missing file fails too.
        QVERIFY(!MakeThumbnail(FFolder.filePath("missing.jpg"), 150, thumbnail));
    }

    void CutPhotosGiveThePartThatDecodes()
    {
        const QString path = Save("cut.jpg", Ramp(400, 300));
        QFile file(path);
        QVERIFY(file.resize(file.size() / 2));
        TPicture thumbnail;
        QVERIFY(MakeThumbnail(path, 150, thumbnail));
        QVERIFY(thumbnail.Params.Damaged);
        // Half a file still gives a thumbnail of the full 150 × 113 size, flagged as damaged.
        QCOMPARE(thumbnail.Image.size(), QSize(150, 113));
        // Thumbnail (75, 5) maps to picture (200, 13): 75 × 400 / 150 = 200 and 5 × 300 / 113 ≈
        // 13. That point lies in the top rows that survive the cut.
        QVERIFY(IsNear(thumbnail.Image.pixel(75, 5), Ramp(400, 300).pixel(200, 13)));
    }

    void APoolMakesTheSameThumbnailsAsOneThread()
    {
        QStringList paths;
        // Twelve sizes, with every third file progressive (0, 3, 6, 9), so the pool gets both
        // kinds of JPEG.
        for (int i = 0; i < 12; ++i)
            paths << Save(QStringLiteral("pool%1.jpg").arg(i), Ramp(600 + i * 40, 400 + i * 10), i % 3 == 0);
        QList<QImage> expected;
        for (const QString& path : paths) {
            TPicture thumbnail;
            QVERIFY(MakeThumbnail(path, 120, thumbnail));
            expected << thumbnail.Image;
        }
        constexpr int Rounds = 3;
        // Each task writes only its own slot. A task that fails leaves a null image, which then
        // fails the comparison.
        QList<QImage> results(paths.size() * Rounds);
        QThreadPool pool;
        // Four threads run 36 tasks, each file three times, so several threads can work on the
        // same file at once.
        pool.setMaxThreadCount(4);
        for (int i = 0; i < results.size(); ++i)
            pool.start([&, i] {
                TPicture thumbnail;
                if (MakeThumbnail(paths[i % paths.size()], 120, thumbnail))
                    results[i] = thumbnail.Image;
            });
        pool.waitForDone();
        for (int i = 0; i < results.size(); ++i)
            QCOMPARE(results[i], expected[i % paths.size()]);
    }
};

QTEST_GUILESS_MAIN(TestThumbnailer)
#include "tst_thumbnailer.moc"
