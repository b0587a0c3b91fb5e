/*
 * Tests the JPEG metadata writers and readers: IPTC writes, EXIF edits through
 * RewriteJpegMetadata, repair of an EXIF thumbnail whose proportions disagree with the picture,
 * and CarryJpegMetadata copying a source's blocks into a freshly encoded JPEG. The recurring check
 * is that the compressed picture stays byte-identical. That picture is everything from the first
 * scan marker on, found by CompressedPicture walking the segment headers. Files are made with
 * SavePicture or from camera fixtures in a temporary folder, and some tests also compare the exiv2
 * tool's listing before and after. Failure paths use a PNG under a .jpg name, a file-size limit
 * and hand-built damaged EXIF payloads.
 */
#include "core/nativefilename.h"
#include "imaging/imageio.h"
#include "imaging/metadata/exifthumbnail.h"
#include "imaging/metadata/jpegmetadata.h"
#include "support/camerafixture.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <sys/resource.h>
#include <unistd.h>

using namespace orv;

namespace {

// Red rises left to right and green top to bottom while blue stays fixed; with integer division,
// tint red 200 over width 64 gives 100 at x = 32 and only 196 at the last column.
QImage Gradient(int width, int height, QRgb tint)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(qRed(tint) * x / width, qGreen(tint) * y / height, qBlue(tint)));
    return image;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An unreadable file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything from the first scan on: the compressed picture, which metadata edits must not touch.
QByteArray CompressedPicture(const QByteArray& jpeg)
{
    // Starts past the two-byte start-of-image marker.
    qsizetype at = 2;
    // Four bytes are needed to read a marker and its length.
    while (at + 4 <= jpeg.size()) {
        const uchar marker = uchar(jpeg[at + 1]);
        // 0xDA is the start-of-scan marker; everything after it is the compressed picture.
        if (marker == 0xDA)
            return jpeg.mid(at);
        // The big-endian length counts itself but not the two marker bytes, so a segment of length
        // 16 at offset 2 moves the position to 20.
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    }
    // No scan found gives an empty array.
    return {};
}

// What the exiv2 tool lists of the file's metadata, the thumbnail's own entries left out (they
// describe the thumbnail that is replaced); empty when the tool is missing.
QStringList ExivListing(const QString& path)
{
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"), {QStringLiteral("-pa"), path});
    // A tool that cannot start or finish yields an empty listing.
    if (!exiv2.waitForFinished())
        return {};
    QStringList fields;
    for (const QString& line : QString::fromUtf8(exiv2.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.isEmpty() && !line.startsWith(QLatin1String("Exif.Thumbnail.")))
            fields << line.simplified();
    return fields;
}

// A failed header read only warns and returns default parameters, so the caller's comparison fails
// instead of the helper.
TIOParams Header(const QString& path)
{
    TIOParams params;
    const TImageStatus status = ReadPictureHeader(path, params);
    if (!status)
        qWarning() << status.ErrorText();
    return params;
}

} // namespace

class TestJpegMetadata : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

    // Returns an empty path when saving fails, so later reads find nothing.
    QString SaveJpeg(const QString& name, const QImage& image)
    {
        const QString path = FFolder.filePath(name);
        if (!SavePicture(path, TPicture{image, {}}))
            return {};
        return path;
    }

private slots:
    void IptcWriteKeepsThePicture()
    {
        const QString path = SaveJpeg("iptc.jpg", Gradient(64, 48, qRgb(200, 100, 50)));
        const QByteArray before = ReadAll(path);
        // The list holds a repeated record number with two values, an empty value and a value
        // given as raw bytes; each must round-trip.
        const QList<TIptcItem> items = {
            {2, 5, "Harbour at dawn"}, {2, 25, "boats"}, {2, 25, "sea"}, {2, 55, "20240131"},
            {2, 120, QByteArray()},    {2, 116, "\xC2\xA9 Kestrine"}};
        const TImageStatus written = WriteIptc(path, items);
        QVERIFY2(written, qPrintable(written.ErrorText()));

        const QByteArray after = ReadAll(path);
        // The file must change, but only outside the compressed picture.
        QVERIFY(after != before);
        QCOMPARE(CompressedPicture(after), CompressedPicture(before));
        TPicture loaded;
        QVERIFY(LoadPicture(path, 0, loaded));
        for (const TIptcItem& item : items)
            QVERIFY2(loaded.Params.Iptc.contains(item), item.Data.constData());
        // A value written once must be read back once, not doubled.
        QCOMPARE(loaded.Params.Iptc.count(TIptcItem{2, 25, "boats"}), 1);
    }

    void IptcWriteReplacesTheOldList()
    {
        const QString path = SaveJpeg("replace.jpg", Gradient(32, 32, qRgb(0, 0, 255)));
        QVERIFY(WriteIptc(path, {{2, 5, "first"}}));
        QVERIFY(WriteIptc(path, {{2, 5, "second"}}));
        TPicture loaded;
        QVERIFY(LoadPicture(path, 0, loaded));
        QVERIFY(loaded.Params.Iptc.contains(TIptcItem{2, 5, "second"}));
        // A second write replaces the earlier list instead of adding to it.
        QVERIFY(!loaded.Params.Iptc.contains(TIptcItem{2, 5, "first"}));
    }

    void MetadataWritesRefuseOtherFilesAndKeepThem()
    {
        const QString path = FFolder.filePath("not-a-jpeg.jpg");
        // PNG data under a .jpg name: the writer judges the content, not the extension.
        QVERIFY(SavePicture(FFolder.filePath("picture.png"), TPicture{Gradient(8, 8, qRgb(9, 9, 9)), {}}));
        QVERIFY(QFile::copy(FFolder.filePath("picture.png"), path));
        const QByteArray before = ReadAll(path);
        QVERIFY(!WriteIptc(path, {{2, 5, "x"}}));
        // A refused write leaves the file byte-identical.
        QCOMPARE(ReadAll(path), before);
    }

    void ExifFieldsAreRead()
    {
        const QString path = SaveJpeg("exif.jpg", Gradient(40, 30, qRgb(10, 200, 10)));
        // The callback edits exiv2's in-memory model, and RewriteJpegMetadata writes it back to
        // the file.
        QVERIFY(RewriteJpegMetadata(path, [](Exiv2::Image& image) {
            image.exifData()["Exif.Image.Make"] = std::string("Kestrine Optics");
            image.exifData()["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 250);
        }));
        TPicture loaded;
        QVERIFY(LoadPicture(path, 0, loaded));
        QCOMPARE(loaded.Params.Exif.value("Exif.Image.Make"), QStringLiteral("Kestrine Optics"));
        // Rationals are read back as text in the form "1/250".
        QCOMPARE(loaded.Params.Exif.value("Exif.Photo.ExposureTime"), QStringLiteral("1/250"));
        // No IPTC was written, so none is read.
        QVERIFY(loaded.Params.Iptc.isEmpty());
    }

    void ExifThumbnailIsRepairedWhenItsProportionsAreOff_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("rewritten");
        // A landscape thumbnail on a portrait picture must be replaced with a 120 x 160 one; on a
        // landscape picture it stays.
        QTest::newRow("portrait picture, landscape thumbnail") << QSize(120, 160) << true;
        QTest::newRow("landscape picture, landscape thumbnail") << QSize(160, 120) << false;
    }

    void ExifThumbnailIsRepairedWhenItsProportionsAreOff()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, rewritten);
        const QString path = SaveJpeg("thumb.jpg", Gradient(picture.width(), picture.height(), qRgb(250, 250, 0)));
        // Both rows get the same 160 x 120 thumbnail; only the picture's shape differs.
        QVERIFY(WriteExifThumbnail(path, Gradient(160, 120, qRgb(0, 0, 250))));
        QCOMPARE(Header(path).ExifThumbnailSize, QSize(160, 120));
        const QByteArray before = ReadAll(path);

        // The flag starts opposite to the expected result, so the test proves it is set in both
        // directions.
        bool changed = !rewritten;
        const TImageStatus status = RefreshExifThumbnail(path, &changed);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(changed, rewritten);
        const QByteArray after = ReadAll(path);
        // An unchanged verdict must mean an untouched file.
        QCOMPARE(after == before, !rewritten);
        QCOMPARE(CompressedPicture(after), CompressedPicture(before));
        const TIOParams params = Header(path);
        QVERIFY(ExifThumbnailFits(params));
        QCOMPARE(params.ExifThumbnailSize, rewritten ? QSize(120, 160) : QSize(160, 120));

        // Once repaired, a second check leaves the file alone.
        QVERIFY(RefreshExifThumbnail(path, &changed));
        QVERIFY(!changed);
        QCOMPARE(ReadAll(path), after);
    }

    void ExifRepairKeepsEveryOtherFieldAndThePixels()
    {
        // Skipped rather than failed when the tool is missing.
        if (QStandardPaths::findExecutable(QStringLiteral("exiv2")).isEmpty())
            QSKIP("the exiv2 tool is not installed (scripts/install-deps.sh)");
        const QString path = SaveJpeg("camera.jpg", Gradient(90, 160, qRgb(200, 120, 40)));
        QVERIFY(RewriteJpegMetadata(path, [](Exiv2::Image& image) {
            Exiv2::ExifData& exif = image.exifData();
            exif["Exif.Image.Make"] = std::string("Kestrine Optics");
            exif["Exif.Image.Model"] = std::string("K-7");
            exif["Exif.Image.Artist"] = std::string("R. Vell");
            exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:01:31 07:45:00");
            exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 250);
            exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string("N");
            image.iptcData()["Iptc.Application2.Caption"] = std::string("Harbour at dawn");
            // The existing thumbnail is erased so that the one written next is the only one.
            Exiv2::ExifThumb(exif).erase();
        }));
        QVERIFY(WriteExifThumbnail(path, Gradient(160, 120, qRgb(0, 0, 250))));
        const QStringList fieldsBefore = ExivListing(path);
        QVERIFY(fieldsBefore.contains("Exif.Image.Model Ascii 4 K-7"));
        QVERIFY(fieldsBefore.contains("Iptc.Application2.Caption String 15 Harbour at dawn"));
        const QByteArray before = ReadAll(path);

        bool changed = false;
        const TImageStatus status = RefreshExifThumbnail(path, &changed);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QVERIFY(changed);
        // The new thumbnail takes the picture's own 90 x 160 proportions.
        QCOMPARE(Header(path).ExifThumbnailSize, QSize(90, 160));
        // Every field outside the thumbnail's own entries must survive the repair.
        QCOMPARE(ExivListing(path), fieldsBefore);
        QCOMPARE(CompressedPicture(ReadAll(path)), CompressedPicture(before));
    }

    void AFailedExifRepairKeepsTheFile()
    {
        const QString path = SaveJpeg("full-disk.jpg", Gradient(300, 400, qRgb(20, 220, 90)));
        QVERIFY(WriteExifThumbnail(path, Gradient(160, 120, qRgb(0, 0, 250))));
        const QByteArray before = ReadAll(path);
        const QStringList filesBefore = QDir(FFolder.path()).entryList(QDir::Files);
        // The new file cannot be written in full, as on a full disk.
        auto limit = std::make_unique<TFileSizeLimit>(rlim_t(before.size() / 2));
        const TImageStatus status = RefreshExifThumbnail(path);
        limit.reset();
        QVERIFY(!status);
        QVERIFY(!status.ErrorText().isEmpty());
        QCOMPARE(ReadAll(path), before);
        // A failed repair leaves the original intact and no extra file behind.
        QCOMPARE(QDir(FFolder.path()).entryList(QDir::Files), filesBefore);
    }

    void AJpegWhoseNameIsNotTextIsRepaired()
    {
        // The name is built from raw bytes that are not valid UTF-8, so the file is made under a
        // plain name and renamed at the system level.
        const QString path = FFolder.path() + QLatin1Char('/') + DecodeFileName("r\xE9p\xFF.jpg");
        const QString made = SaveJpeg("made.jpg", Gradient(60, 100, qRgb(90, 20, 200)));
        QVERIFY(WriteExifThumbnail(made, Gradient(160, 120, qRgb(0, 0, 250))));
        QCOMPARE(::rename(QFile::encodeName(made).constData(), EncodeFileName(path).constData()), 0);
        bool changed = false;
        const TImageStatus status = RefreshExifThumbnail(path, &changed);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QVERIFY(changed);
        QVERIFY(ExifThumbnailFits(Header(path)));
        QCOMPARE(::unlink(EncodeFileName(path).constData()), 0);
    }

    void FilesWithoutExifAreLeftAlone()
    {
        const QString path = SaveJpeg("plain.jpg", Gradient(50, 20, qRgb(1, 2, 3)));
        // A picture saved with empty parameters carries no EXIF thumbnail.
        QVERIFY(Header(path).ExifThumbnailSize.isEmpty());
        // Starts true so the test proves the flag is cleared.
        bool changed = true;
        QVERIFY(RefreshExifThumbnail(path, &changed));
        QVERIFY(!changed);
    }

    // A camera photo read upright, edited and encoded anew carries everything the camera wrote
    // but its orientation: EXIF (orientation 1, the new size, a thumbnail of the new pixels),
    // IPTC, XMP, the ICC profile in its chunks and order, and the comment.
    void EncodedPicturesCarryEveryBlock()
    {
        const QImage scene = Scene(240, 320);
        const QString source = FFolder.filePath("camera.jpg");
        QFile file(source);
        // A camera fixture tagged 8, written as it is.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(CameraJpeg(scene, 8)) > 0);
        file.close();
        QVERIFY(WriteIptc(source, {{2, 120, "Harbour at dawn"}}));

        TPicture read;
        QVERIFY(LoadPicture(source, 0, read));
        // The loader returns the upright view, the scene's 240 x 320.
        QCOMPARE(read.Image.size(), scene.size());
        QByteArray jpeg = EncodeJpeg(read.Image, 90);
        // Copies the source's blocks into the bare encoded JPEG, told the new pixel size.
        QVERIFY(CarryJpegMetadata(source, read.Image.size(), jpeg));

        const TCameraMetadata carried = ReadCameraMetadata(jpeg);
        QCOMPARE(carried.Orientation, 1);
        QCOMPARE(carried.PixelDimensions, scene.size());
        QCOMPARE(carried.Make, QStringLiteral("Kestrine Optics"));
        // The XMP must match the fixture's own XMP for orientation 1.
        QVERIFY(carried.Xmp == CameraXmp(1));
        QCOMPARE(carried.IccChunks, 2);
        QVERIFY(carried.Icc == CameraIcc());
        QVERIFY(carried.Comment.startsWith(CameraComment())); // Exiv2 ends it with a NUL when it rewrites a file
        QImage thumbnail;
        QVERIFY(thumbnail.loadFromData(carried.Thumbnail, "JPEG"));
        // The thumbnail keeps the new pixels' 3:4 portrait proportion.
        QCOMPARE(thumbnail.size(), QSize(120, 160));
        QVERIFY(qBlue(thumbnail.pixel(5, 5)) > 150 && qBlue(thumbnail.pixel(114, 154)) < 100); // the mark at the top left
        TIOParams params;
        QVERIFY(ReadJpegMetadata(jpeg, params));
        // The IPTC list is carried as written, no more and no less.
        QCOMPARE(params.Iptc, (QList<TIptcItem>{{2, 120, "Harbour at dawn"}}));
    }

    // Metadata written in place (IPTC, EXIF thumbnails) leaves the other blocks as they were.
    void MetadataWritesKeepXmpIccAndComment()
    {
        const QString path = FFolder.filePath("kept.jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(CameraJpeg(Scene(64, 48), 6)) > 0);
        file.close();
        QVERIFY(WriteIptc(path, {{2, 120, "Caption"}}));
        QVERIFY(WriteExifThumbnail(path, Scene(48, 64)));
        const TCameraMetadata kept = ReadCameraMetadata(ReadAll(path));
        // In-place writes keep the tag of 6, unlike re-encoding, which sets 1.
        QCOMPARE(kept.Orientation, 6);
        QVERIFY(kept.Xmp == CameraXmp(6));
        QVERIFY(kept.Icc == CameraIcc());
        QVERIFY(kept.Comment.startsWith(CameraComment()));
    }

    void DamagedExifBlocksGiveNoThumbnail_data()
    {
        QTest::addColumn<QByteArray>("payload");
        const QByteArray header("Exif\0\0II*\0\x08\0\0\0", 14);
        // Each row must give no thumbnail rather than reading past the block or following a loop
        // forever.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << header;
        QTest::newRow("directory past the end") << QByteArray("Exif\0\0II*\0\xFF\xFF\0\0", 14);
        // IFD0 with no entries pointing at itself as the next directory.
        QTest::newRow("directory loop") << header + QByteArray("\0\0\x08\0\0\0", 6);
        // IFD1 whose thumbnail offset and length run past the block.
        QTest::newRow("thumbnail past the end")
            << header + QByteArray("\0\0\x0E\0\0\0", 6)
                   + QByteArray("\x02\0\x01\x02\x04\0\x01\0\0\0\x40\0\0\0\x02\x02\x04\0\x01\0\0\0\x00\x10\0\0\0\0\0\0", 30);
    }

    void DamagedExifBlocksGiveNoThumbnail()
    {
        QFETCH(QByteArray, payload);
        QVERIFY(FindExifThumbnail(payload).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestJpegMetadata)
#include "tst_jpegmetadata.moc"
