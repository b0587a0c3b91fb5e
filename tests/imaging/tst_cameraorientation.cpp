#include "core/filereplace.h"
#include "core/nativefilename.h"
#include "imaging/imageio.h"
#include "imaging/metadata/exifthumbnail.h"
#include "imaging/thumbnailcache.h"
#include "imaging/thumbnailer.h"
#include "support/camerafixture.h"

#include <QImageReader>
#include <QtTest>

using namespace orv;

// Camera portraits stored on their side show upright wherever a picture is shown small or
// measured: our thumbnails (from the EXIF thumbnail and from the pixels), the desktop's
// thumbnail cache, and the header read that the Details column and File Properties use.
class TestCameraOrientation : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    const QImage FScene = Scene(240, 320);

    QString WritePhoto(const QByteArray& name, int orientation)
    {
        const QString path = DecodeFileName(EncodeFileName(FDir.path()) + '/' + name);
        return ReplaceFileContents(path, CameraJpeg(FScene, orientation)) ? path : QString();
    }

private slots:
    void ThumbnailsAreUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("expected");
        for (const int orientation : {1, 3, 6, 8}) {
            // From the EXIF thumbnail, and from the pixels.
            QTest::addRow("orientation %d, 100", orientation) << orientation << 100 << QSize(75, 100);
            QTest::addRow("orientation %d, 250", orientation) << orientation << 250 << QSize(188, 250);
        }
    }

    void ThumbnailsAreUpright()
    {
        QFETCH(int, orientation);
        QFETCH(int, size);
        QFETCH(QSize, expected);
        const QString path = WritePhoto("photo.jpg", orientation);
        TIOParams header;
        QVERIFY(ReadPictureHeader(path, header));
        QCOMPARE(QSize(header.Width, header.Height), FScene.size());
        QVERIFY(ExifThumbnailFits(header)); // nothing to repair
        TPicture thumbnail;
        QVERIFY(MakeThumbnail(path, size, thumbnail));
        QCOMPARE(thumbnail.Image.size(), expected);
        QCOMPARE(QSize(thumbnail.Params.Width, thumbnail.Params.Height), FScene.size());
        QVERIFY2(LikeScene(FScene, thumbnail.Image) > 24, qPrintable(QString::number(LikeScene(FScene, thumbnail.Image))));
    }

    void CacheEntriesAreUpright()
    {
        const QString path = WritePhoto("cach\xE9.jpg", 6);
        const TThumbnailCache cache(FDir.filePath(QStringLiteral("thumbnails")));
        TPicture thumbnail;
        QVERIFY(cache.Thumbnail(path, 128, thumbnail));
        QImageReader entry(cache.EntryPath(path, 128));
        const QImage stored = entry.read();
        QCOMPARE(stored.size(), QSize(96, 128));
        QCOMPARE(stored.text(QStringLiteral("Thumb::Image::Width")), QStringLiteral("240"));
        QCOMPARE(stored.text(QStringLiteral("Thumb::Image::Height")), QStringLiteral("320"));
        QVERIFY(LikeScene(FScene, stored) > 24);
    }

    // A thumbnail made anew for a tagged photo is stored as the photo's pixels are: read back
    // through the tag, it is upright.
    void RepairedExifThumbnailsFollowTheTag()
    {
        const QString path = WritePhoto("repair.jpg", 6);
        QVERIFY(WriteExifThumbnail(path, Scene(50, 50))); // square: does not fit
        TIOParams before;
        QVERIFY(ReadPictureHeader(path, before));
        QVERIFY(!ExifThumbnailFits(before));
        bool rewritten = false;
        const TImageStatus refreshed = RefreshExifThumbnail(path, &rewritten);
        QVERIFY2(refreshed, qPrintable(refreshed.ErrorText()));
        QVERIFY(rewritten);
        TIOParams after;
        QVERIFY(ReadPictureHeader(path, after));
        QCOMPARE(after.Orientation, 6);
        QCOMPARE(after.ExifThumbnailSize, QSize(120, 160));
        TPicture thumbnail;
        QVERIFY(LoadReducedPicture(path, 100, thumbnail)); // served by the EXIF thumbnail
        QCOMPARE(thumbnail.Image.size(), QSize(120, 160));
        QVERIFY(LikeScene(FScene, thumbnail.Image) > 24);
    }
};

QTEST_GUILESS_MAIN(TestCameraOrientation)
#include "tst_cameraorientation.moc"
