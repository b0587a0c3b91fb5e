/*
 * Tests the JPEG codec by encoding pictures with it, and with libjpeg directly, into memory. The
 * results are decoded through the general loader or through the codec's header, reduced and
 * screen-size reads. The helpers at the top build the inputs: synthetic photos and noise, an
 * inverted CMYK file, progressive files with other sampling and restart settings, and the block
 * means that a one-eighth decode should approach. ScanDataOffset finds where the pixel data
 * starts, so files can be cut right after their headers. The tests cover quality estimation, grey
 * and CMYK input, the progressive and dpi flags, the choice of reduced sizes, cut and absurd
 * files, and EXIF orientation.
 */
#include "imaging/codecs/jpegcodec.h"
#include "imaging/imageio.h"
#include "support/camerafixture.h"

#include <QtTest>
#include <QBuffer>

#include <cmath>
#include <cstdio>
#include <jpeglib.h>

using namespace orv;

namespace {

// Smooth colour ramps and waves: what a photo looks like to the encoder.
QImage PhotoLike(int width, int height)
{
    // Red ramps across, green ramps down, and blue is a wave between 28 and 228 from the product
    // of a sine and a cosine.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, int(128 + 100 * std::sin(x / 7.0) * std::cos(y / 9.0))));
    return image;
}

QImage Noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed makes the linear congruential sequence, and so the noise, the same on every
    // run; the top 24 bits of each step become the colour.
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525 + 1013904223;
            image.setPixel(x, y, seed >> 8);
        }
    return image;
}

// Writes straight through TJpegCodec. A failed write gives an empty array, which makes the later
// size comparisons or decodes fail.
QByteArray Encode(const QImage& image, int quality = 90, bool progressive = false, double dpi = 0)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TPicture picture{image, {}};
    picture.Params.JpegQuality = quality;
    picture.Params.JpegProgressive = progressive;
    picture.Params.DpiX = picture.Params.DpiY = dpi;
    const TImageStatus status = TJpegCodec().Write(buffer, ".jpg", picture, {});
    return status ? buffer.data() : QByteArray();
}

TImageStatus Decode(const QByteArray& bytes, TPicture& picture)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Decoding goes through LoadPicture with a .jpg name, so the general loader is exercised;
    // DecodeReduced and Header below call the codec directly.
    return LoadPicture(buffer, "picture.jpg", 0, picture);
}

TImageStatus DecodeReduced(const QByteArray& bytes, int minSide, TPicture& picture)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return TJpegCodec().ReadReduced(buffer, minSide, picture);
}

TIOParams Header(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TIOParams params;
    const TImageStatus status = TJpegCodec().ReadHeader(buffer, params);
    // On failure the warning shows why, and the default parameters come back, so the calling
    // test's comparison fails on them.
    if (!status)
        qWarning() << status.ErrorText();
    return params;
}

// The offset just past the SOS segment header, where the entropy-coded data begins.
qsizetype ScanDataOffset(const QByteArray& jpeg)
{
    // Starts past the two-byte start-of-image marker. Each segment is two marker bytes plus a
    // big-endian length that counts itself, so an APP0 segment of length 16 at offset 2 moves the
    // cursor to 20.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        at += 2 + length;
        // 0xDA is the start-of-scan marker; a file with none, or one cut before it, gives -1.
        if (marker == 0xDA)
            return at;
    }
    return -1;
}

// A CMYK JPEG as Adobe programs write it (inverted: 255 is no ink), made with libjpeg itself.
QByteArray AdobeCmykJpeg(int width, int height, const uchar inks[4])
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // With libjpeg's standard error manager, an error here ends the program instead of returning.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and fills in data and size when compression
    // finishes; the bytes are copied into a QByteArray and then freed.
    jpeg_mem_dest(&info, &data, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    // The input colour space must be set before jpeg_set_defaults, which picks the file's colour
    // space and tables from it.
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c)
            row[size_t(x) * 4 + c] = JSAMPLE(255 - inks[c]);
    // Every row has the same uniform colour, so one buffer serves all scan lines.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    free(data);
    return bytes;
}

// The mean of each 8 x 8 block: what a decode at 1/8 shows.
QImage BlockMeans(const QImage& image)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    // Rounded up, so partial blocks at the right and bottom edges get a pixel of their own: 803 x
    // 601 gives 101 x 76.
    QImage means((source.width() + 7) / 8, (source.height() + 7) / 8, QImage::Format_RGB32);
    for (int by = 0; by < means.height(); ++by)
        for (int bx = 0; bx < means.width(); ++bx) {
            int sums[3] = {}, count = 0;
            for (int y = by * 8; y < std::min(by * 8 + 8, source.height()); ++y)
                for (int x = bx * 8; x < std::min(bx * 8 + 8, source.width()); ++x, ++count) {
                    const QRgb p = source.pixel(x, y);
                    sums[0] += qRed(p);
                    sums[1] += qGreen(p);
                    sums[2] += qBlue(p);
                }
            // count is the number of pixels actually in the block, so the 3 x 1 corner block of an
            // 803 x 601 picture is averaged over 3.
            means.setPixel(bx, by, qRgb(sums[0] / count, sums[1] / count, sums[2] / count));
        }
    return means;
}

// A progressive JPEG made with libjpeg itself, with the sampling and restart interval that our
// writer never uses.
QByteArray ProgressiveJpeg(const QImage& image, bool grey, int sampling, unsigned restartInterval)
{
    // Grey pictures are given as one byte per pixel. Colour ones are given as Format_RGB32 scan
    // lines, read as four bytes a pixel with the fourth ignored.
    const QImage source = grey ? image.convertToFormat(QImage::Format_Grayscale8) : image.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &data, &size);
    info.image_width = JDIMENSION(source.width());
    info.image_height = JDIMENSION(source.height());
    info.input_components = grey ? 1 : 4;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    // Only the first component's factors change. At 2 the other components have half its
    // resolution, the 4:2:0 rows; at 1 all are at full resolution, 4:4:4.
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = sampling;
    // Counted in MCUs; 0 writes no restart markers.
    info.restart_interval = restartInterval;
    // jpeg_simple_progression replaces the single baseline scan with libjpeg's standard sequence
    // of progressive scans.
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // JSAMPROW is not const, so the image's read-only scan line is cast; libjpeg only reads
        // it.
        JSAMPROW rows[1] = {const_cast<JSAMPROW>(source.constScanLine(int(info.next_scanline)))};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    free(data);
    return bytes;
}

} // namespace

class TestJpegCodec : public QObject {
    Q_OBJECT

private slots:
    void RoundTripAtQuality90IsClose_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(96, 64);
        // Large enough for memory of its own, in huge pages.
        QTest::newRow("large") << QSize(2000, 1200);
    }

    void RoundTripAtQuality90IsClose()
    {
        QFETCH(QSize, size);
        const QImage image = PhotoLike(size.width(), size.height());
        TPicture loaded;
        QVERIFY(Decode(Encode(image, 90), loaded));
        QCOMPARE(loaded.Image.size(), image.size());
        QCOMPARE(loaded.Params.Format, QStringLiteral("JPEG"));
        QVERIFY2(Psnr(image, loaded.Image) > 36, qPrintable(QString::number(Psnr(image, loaded.Image))));
        // Encode defaults to baseline, so the decoded parameters must not claim progressive.
        QVERIFY(!loaded.Params.JpegProgressive);
        // The pixels are the picture's own: a copy that changes leaves them alone.
        QImage copy = loaded.Image;
        copy.fill(Qt::black);
        QVERIFY2(Psnr(image, loaded.Image) > 36, qPrintable(QString::number(Psnr(image, loaded.Image))));
    }

    void QualityIsEstimatedFromTheTables_data()
    {
        QTest::addColumn<int>("quality");
        for (int quality : {10, 25, 60, 80, 90, 97, 99, 100})
            QTest::addRow("q%d", quality) << quality;
    }

    void QualityIsEstimatedFromTheTables()
    {
        QFETCH(int, quality);
        // libjpeg's own tables give their quality back exactly, for a save at the same quality.
        const TIOParams params = Header(Encode(PhotoLike(16, 16), quality));
        // Both the quality to save with next and the source quality read from the tables must
        // equal the saved quality, across the whole range from 10 to 100.
        QCOMPARE(params.JpegQuality, quality);
        QCOMPARE(params.JpegSourceQuality, quality);
    }

    void GreyPicturesAreWrittenWithOneComponent()
    {
        const QImage grey = PhotoLike(40, 30).convertToFormat(QImage::Format_Grayscale8);
        const QByteArray bytes = Encode(grey);
        // A single 8-bit component; a colour file reports 24, as HeaderReadNeedsNoPixelData
        // checks.
        QCOMPARE(Header(bytes).BitsPerPixel, 8);
        TPicture loaded;
        QVERIFY(Decode(bytes, loaded));
        QCOMPARE(loaded.Image.format(), QImage::Format_Grayscale8);
        QVERIFY(Psnr(grey, loaded.Image) > 32);
    }

    void QualityChangesTheSize()
    {
        const QImage image = Noise(64, 64);
        // Noise has no smooth areas for the encoder to use, so quality alone sets the size:
        // quality 30 must take less than half the bytes of quality 95.
        QVERIFY(Encode(image, 30).size() * 2 < Encode(image, 95).size());
    }

    void ProgressiveAndDpiRoundTrip_data()
    {
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<double>("dpi");
        QTest::newRow("baseline, no dpi") << false << 0.0;
        QTest::newRow("progressive, 300 dpi") << true << 300.0;
    }

    void ProgressiveAndDpiRoundTrip()
    {
        QFETCH(bool, progressive);
        QFETCH(double, dpi);
        const QByteArray bytes = Encode(PhotoLike(64, 48), 85, progressive, dpi);
        QCOMPARE(Header(bytes).JpegProgressive, progressive);
        TPicture loaded;
        QVERIFY(Decode(bytes, loaded));
        QCOMPARE(loaded.Params.JpegProgressive, progressive);
        // With dpi 0 the density read back must also be 0.
        QCOMPARE(loaded.Params.DpiX, dpi);
        QVERIFY(Psnr(PhotoLike(64, 48), loaded.Image) > 30);
    }

    void AdobeCmykIsReadAsRgb()
    {
        const uchar red[4] = {0, 255, 255, 0};
        TPicture loaded;
        QVERIFY(Decode(AdobeCmykJpeg(16, 16, red), loaded));
        // Red needs the inversion undone; read as plain ink amounts, the stored samples 255, 0, 0,
        // 255 would give full cyan and black.
        const QRgb pixel = loaded.Image.pixel(8, 8);
        QVERIFY2(qRed(pixel) > 245 && qGreen(pixel) < 10 && qBlue(pixel) < 10, qPrintable(QString::number(pixel, 16)));
    }

    void ReducedReadKeepsMinSideAndProportions_data()
    {
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<int>("minSide");
        for (bool progressive : {false, true})
            for (int minSide : {1, 70, 150, 300, 2000})
                QTest::addRow("%s, %d", progressive ? "progressive" : "baseline", minSide) << progressive << minSide;
    }

    void ReducedReadKeepsMinSideAndProportions()
    {
        QFETCH(bool, progressive);
        QFETCH(int, minSide);
        const QImage image = PhotoLike(800, 600);
        TPicture reduced;
        QVERIFY(DecodeReduced(Encode(image, 90, progressive), minSide, reduced));
        const QSize size = reduced.Image.size();
        // The image must reach minSide on both sides, or the full side where minSide exceeds it:
        // 2000 asks for more than 800 x 600, so the full size passes.
        QVERIFY2(size.width() >= std::min(minSide, 800) && size.height() >= std::min(minSide, 600),
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        QVERIFY(std::abs(double(size.width()) / size.height() - 800.0 / 600) < 0.01);
        // For any minSide up to 300 a half-size decode (400 x 300) already suffices, so the read
        // must not return more than that.
        if (minSide <= 300)
            QVERIFY(size.width() <= 400);
        QCOMPARE(QSize(reduced.Params.Width, reduced.Params.Height), QSize(800, 600));
        // The early stop after the first scans must still give the picture, not grey.
        const QImage expected = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(Psnr(expected, reduced.Image) > 24, qPrintable(QString::number(Psnr(expected, reduced.Image))));
    }

    void ScreenSizeReadIsTheSmallestScaleThatFillsTheView_data()
    {
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("expected"); // empty: the full picture is to be read instead
        QTest::addColumn<bool>("progressive");
        for (bool progressive : {false, true}) {
            const char* kind = progressive ? "progressive" : "baseline";
            // The expected size is the smallest of 1/8, 1/4 and 1/2 of 1600 x 1200 that covers the
            // picture fitted into the view. A 700 x 900 view fits it to 700 x 525, which 400 x 300
            // misses, so the half, 800 x 600, is expected.
            QTest::addRow("%s, an eighth", kind) << QSize(150, 100) << QSize(200, 150) << progressive;
            QTest::addRow("%s, a quarter", kind) << QSize(400, 300) << QSize(400, 300) << progressive;
            QTest::addRow("%s, a half", kind) << QSize(700, 900) << QSize(800, 600) << progressive;
            // A 1000 x 700 view fits the picture to 933 x 700, beyond a half, so no reduced size
            // helps and an empty image is expected.
            QTest::addRow("%s, too little to gain", kind) << QSize(1000, 700) << QSize() << progressive;
            QTest::addRow("%s, larger view", kind) << QSize(3000, 3000) << QSize() << progressive;
        }
    }

    void ScreenSizeReadIsTheSmallestScaleThatFillsTheView()
    {
        QFETCH(QSize, view);
        QFETCH(QSize, expected);
        QFETCH(bool, progressive);
        const QImage image = PhotoLike(1600, 1200);
        QBuffer buffer;
        buffer.setData(Encode(image, 90, progressive));
        buffer.open(QIODevice::ReadOnly);
        TPicture picture;
        QVERIFY(TJpegCodec().ReadScreenSize(buffer, view, picture));
        QCOMPARE(QSize(picture.Params.Width, picture.Params.Height), QSize(1600, 1200));
        // The parameters carry the full size even when no image is produced.
        QCOMPARE(picture.Image.size(), expected.isEmpty() ? QSize(0, 0) : expected);
        if (expected.isEmpty())
            return;
        const QImage scaled = image.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(Psnr(scaled, picture.Image) > 28, qPrintable(QString::number(Psnr(scaled, picture.Image))));
    }

    void CutFilesShowThePartThatDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<int>("decodedRows"); // from the top, at least
        const QByteArray whole = Encode(PhotoLike(200, 160), 90);
        const QByteArray progressive = Encode(PhotoLike(200, 160), 90, true);
        const QString incomplete = QStringLiteral("The JPEG picture is incomplete.");
        QTest::newRow("whole") << whole << QString() << false << 160;
        // Cutting at 60% of the bytes must still decode at least the top 64 rows and mark the
        // picture damaged.
        QTest::newRow("cut in the scan data") << whole.left(whole.size() * 6 / 10) << QString() << true << 64;
        // The earlier progressive scans already cover every row, so a cut late in the file leaves
        // all 160 rows close to the source, while the picture is still marked damaged.
        QTest::newRow("cut in a later progressive scan") << progressive.left(progressive.size() * 8 / 10) << QString()
                                                         << true << 160;
        // With no scan data, or with less than a header, nothing is drawn and the load fails with
        // the incomplete message.
        QTest::newRow("cut after the scan header") << whole.left(ScanDataOffset(whole)) << incomplete << true << 0;
        QTest::newRow("cut in the header") << whole.left(40) << incomplete << true << 0;
        QTest::newRow("empty") << QByteArray() << incomplete << true << 0;
    }

    void CutFilesShowThePartThatDecodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QFETCH(bool, damaged);
        QFETCH(int, decodedRows);
        TPicture loaded;
        const TImageStatus status = Decode(bytes, loaded);
        // Success gives an empty error text, so this one comparison checks both the outcome and
        // the message.
        QCOMPARE(status.ErrorText(), error);
        if (!error.isEmpty()) {
            QVERIFY(loaded.Image.isNull());
            return;
        }
        QCOMPARE(loaded.Image.size(), QSize(200, 160));
        QCOMPARE(loaded.Params.Damaged, damaged);
        const QRect top(0, 0, 200, decodedRows);
        // Only the rows that must have decoded are compared with the source.
        const double psnr = Psnr(PhotoLike(200, 160).copy(top), loaded.Image.copy(top));
        QVERIFY2(psnr > 28, qPrintable(QString::number(psnr)));
        if (decodedRows < 160) {
            // libjpeg leaves the rest grey.
            const QRgb last = loaded.Image.pixel(100, 159);
            // Row 159 is the bottom row, which each cut case with a partial decode leaves
            // undecoded; its red and green must be near mid-grey 128.
            QVERIFY2(std::abs(qRed(last) - 128) < 8 && std::abs(qGreen(last) - 128) < 8, qPrintable(QString::number(last, 16)));
        }
    }

    void ProgressiveThumbnailsLookLikeTheFullPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("minimumPsnr");
        const QImage image = PhotoLike(803, 601);
        // Half-resolution colour is averaged over 16 x 16 pixels, so its blocks differ more.
        QTest::newRow("4:2:0") << ProgressiveJpeg(image, false, 2, 0) << 22.0;
        QTest::newRow("4:4:4") << ProgressiveJpeg(image, false, 1, 0) << 30.0;
        QTest::newRow("grey") << ProgressiveJpeg(image, true, 1, 0) << 30.0;
        QTest::newRow("restart every 7 MCUs") << ProgressiveJpeg(image, false, 2, 7) << 22.0;
    }

    void ProgressiveThumbnailsLookLikeTheFullPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, minimumPsnr);
        TPicture full;
        QVERIFY(Decode(bytes, full));
        TPicture reduced;
        const TImageStatus status = DecodeReduced(bytes, 60, reduced);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        // A minimum side of 60 on 803 x 601 takes the eighth scale, rounded up to 101 x 76 as in
        // BlockMeans.
        QCOMPARE(reduced.Image.size(), QSize(101, 76));
        // The thumbnail is compared with the block means of the full decode rather than with a
        // rescale of the source.
        const double psnr = Psnr(BlockMeans(full.Image), reduced.Image);
        QVERIFY2(psnr > minimumPsnr, qPrintable(QString::number(psnr)));
    }

    void CutProgressiveFilesGiveAThumbnailOrAnError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        const QByteArray whole = ProgressiveJpeg(PhotoLike(400, 300), false, 2, 0);
        const qsizetype firstScan = ScanDataOffset(whole);
        // A later cut keeps the first scans, so 400 x 300 at a minimum side of 30 gives the eighth
        // scale: 50 x 38, with the height rounded up.
        QTest::newRow("cut in a later scan") << whole.left(whole.size() * 6 / 10) << true;
        // A cut 40 bytes into the first scan's data, or right at its start, leaves no complete
        // scan, and the reduced read must fail with the incomplete message.
        QTest::newRow("cut in the first scan") << whole.left(firstScan + 40) << false;
        QTest::newRow("cut after the first scan header") << whole.left(firstScan) << false;
    }

    void CutProgressiveFilesGiveAThumbnailOrAnError()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        TPicture reduced;
        const TImageStatus status = DecodeReduced(bytes, 30, reduced);
        QCOMPARE(bool(status), readable);
        if (readable)
            QCOMPARE(reduced.Image.size(), QSize(50, 38));
        else
            QCOMPARE(status.ErrorText(), QStringLiteral("The JPEG picture is incomplete."));
    }

    void AbsurdHeadersAreRefusedBeforeDecoding_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("65535 x 65535") << 65535 << 65535;
        QTest::newRow("30000 x 30000") << 30000 << 30000;
        QTest::newRow("no height") << 100 << 0;
    }

    void AbsurdHeadersAreRefusedBeforeDecoding()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        // A real header with its dimensions changed, followed by no data at all.
        QByteArray bytes = Encode(PhotoLike(16, 16));
        // Cut right where the scan data would start, so nothing but the header can be judged.
        bytes.truncate(ScanDataOffset(bytes));
        // The baseline frame marker. After its two marker bytes come two length bytes and one
        // precision byte, then the height and the width, big-endian.
        const qsizetype sof = bytes.indexOf("\xFF\xC0");
        QVERIFY(sof > 0);
        bytes[sof + 5] = char(height >> 8);
        bytes[sof + 6] = char(height & 0xFF);
        bytes[sof + 7] = char(width >> 8);
        bytes[sof + 8] = char(width & 0xFF);
        TPicture loaded;
        const TImageStatus status = Decode(bytes, loaded);
        QVERIFY(!status);
        // Any message but the incomplete one shows the header was refused before the missing scan
        // data was reached.
        QVERIFY(status.ErrorText() != QStringLiteral("The JPEG picture is incomplete."));
        QVERIFY(loaded.Image.isNull());
        // The reduced read must refuse the same header.
        QVERIFY(!DecodeReduced(bytes, 100, loaded));
    }

    void CameraPicturesAreReadUpright_data()
    {
        QTest::addColumn<int>("orientation");
        // EXIF defines orientations 1 to 8; each gets its own row.
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("orientation %d", orientation) << orientation;
    }

    // Header, full decode, both reduced decodes (from the EXIF thumbnail and from the pixels) and
    // the screen-size decode all give the scene as it was taken.
    void CameraPicturesAreReadUpright()
    {
        QFETCH(int, orientation);
        const QImage scene = Scene(320, 240);
        const QByteArray bytes = CameraJpeg(scene, orientation);
        const TIOParams header = Header(bytes);
        // The header reports the upright size and the stored orientation, plus the size of the
        // embedded thumbnail.
        QCOMPARE(QSize(header.Width, header.Height), QSize(320, 240));
        QCOMPARE(header.Orientation, orientation);
        QCOMPARE(header.ExifThumbnailSize, QSize(160, 120));
        const auto likeScene = [&](const QImage& image) {
            // Closeness to the scene, scaled to the decoded size, as PSNR.
            return Psnr(scene.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), image);
        };
        TPicture full;
        QVERIFY(Decode(bytes, full));
        QCOMPARE(full.Image.size(), QSize(320, 240));
        QCOMPARE(full.Params.Orientation, orientation);
        QVERIFY2(likeScene(full.Image) > 25, "full");
        for (const int minSide : {100, 200}) {
            TPicture reduced;
            QVERIFY(DecodeReduced(bytes, minSide, reduced));
            QCOMPARE(QSize(reduced.Params.Width, reduced.Params.Height), QSize(320, 240));
            // Wider than high, as the 320 x 240 scene is.
            QVERIFY(reduced.Image.width() > reduced.Image.height());
            QVERIFY2(likeScene(reduced.Image) > 25, minSide == 100 ? "from the EXIF thumbnail" : "reduced");
        }
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TPicture screen;
        QVERIFY(TJpegCodec().ReadScreenSize(buffer, QSize(80, 60), screen));
        // 80 x 60 is exactly a quarter of 320 x 240.
        QCOMPARE(screen.Image.size(), QSize(80, 60));
        QVERIFY2(likeScene(screen.Image) > 25, "screen size");
    }

    void HeaderReadNeedsNoPixelData()
    {
        QByteArray bytes = Encode(PhotoLike(120, 80));
        // Everything from the scan data on is removed, so the size and bit depth must come from
        // the header segments alone.
        bytes.truncate(ScanDataOffset(bytes));
        const TIOParams params = Header(bytes);
        QCOMPARE(QSize(params.Width, params.Height), QSize(120, 80));
        // Three 8-bit components give 24.
        QCOMPARE(params.BitsPerPixel, 24);
    }
};

QTEST_GUILESS_MAIN(TestJpegCodec)
#include "tst_jpegcodec.moc"
