/*
 * Tests the PNG codec through Decode and Encode, which run LoadPicture and TPngCodec::Write on
 * in-memory buffers. Pictures the codec writes must read back with the same ARGB32 pixels and the
 * right alpha flag, and grey must stay grey. Files written by libpng directly cover 16-bit,
 * grey-with-alpha and interlaced variants, and each pixel is checked against Sample. The header
 * read must work on a file cut before its pixel data. Cut, oversized or corrupted files must be
 * refused and leave no image.
 */
#include "imaging/codecs/pngcodec.h"
#include "imaging/imageio.h"

#include <QtTest>
#include <QBuffer>

#include <png.h>
#include <zlib.h>

using namespace orv;

namespace {

QImage Pattern(QImage::Format format)
{
    // All values stay within 0..255 on the 23 x 11 grid: red reaches 22 * 11 = 242, green 10 * 23
    // = 230, and alpha falls from 255 to 35, so nothing wraps.
    QImage image(23, 11, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 11, y * 23, (x * y * 7) % 256, 255 - x * 10));
    return image.convertToFormat(format);
}

QImage PaletteWithTransparency()
{
    QImage image(9, 5, QImage::Format_Indexed8);
    // Entries 0 and 2 are not opaque, so the palette carries transparency, and (x + y) % 5 uses
    // all five entries.
    image.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 0, 0), qRgba(0, 128, 255, 100), qRgb(10, 200, 30), qRgb(255, 255, 255)});
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint((x + y) % 5));
    return image;
}

// Sample c of pixel (x, y) of the files that libpng writes below, 8-bit.
int Sample(int x, int y, int c)
{
    // Mixes all three inputs so that neighbouring pixels and channels differ; for example,
    // Sample(1, 0, 2) is (37 + 106) % 256 = 143.
    return (x * 37 + y * 91 + c * 53) % 256;
}

// A PNG written by libpng itself, for the variants Qt does not write (16-bit, interlaced, ...).
QByteArray LibpngFile(int colorType, int bitDepth, bool interlaced, int width = 13, int height = 9)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands each piece of output to this callback, which appends it to bytes; no flush
    // function is given.
    png_set_write_fn(
        png, &bytes, [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(size));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The channel count follows the colour type, and any other type is taken as RGBA's 4.
    const int channels = colorType == PNG_COLOR_TYPE_GRAY ? 1 : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    png_write_info(png, info);
    // The rows use bit depths 8 and 16, which give 1 or 2 bytes per sample.
    const int bytesPerSample = bitDepth / 8;
    // One contiguous buffer holds all rows without padding, and the pointers below mark each row's
    // start for png_write_image, which also handles the interlace passes.
    std::vector<png_byte> rows(size_t(width * height * channels * bytesPerSample));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                png_byte* at = &rows[size_t(((y * width + x) * channels + c) * bytesPerSample)];
                at[0] = png_byte(Sample(x, y, c));
                if (bytesPerSample == 2)
                    at[1] = at[0]; // v * 257 scales back to v exactly
            }
    std::vector<png_bytep> pointers;
    for (int y = 0; y < height; ++y)
        pointers.push_back(&rows[size_t(y * width * channels * bytesPerSample)]);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

QRgb ExpectedPixel(int x, int y, int colorType)
{
    switch (colorType) {
    // Grey reads back as equal red, green and blue from sample 0, and grey with alpha takes its
    // alpha from sample 1.
    case PNG_COLOR_TYPE_GRAY: return qRgb(Sample(x, y, 0), Sample(x, y, 0), Sample(x, y, 0));
    case PNG_COLOR_TYPE_GRAY_ALPHA: return qRgba(Sample(x, y, 0), Sample(x, y, 0), Sample(x, y, 0), Sample(x, y, 1));
    case PNG_COLOR_TYPE_RGB: return qRgb(Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2));
    default: return qRgba(Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2), Sample(x, y, 3));
    }
}

TImageStatus Decode(const QByteArray& bytes, TPicture& picture)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The buffer is loaded as page 0 under the name picture.png.
    return LoadPicture(buffer, "picture.png", 0, picture);
}

QByteArray Encode(const TPicture& picture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // An empty array means the write failed, and Decode then refuses it.
    return TPngCodec().Write(buffer, ".png", picture, {}) ? buffer.data() : QByteArray();
}

void SetChunkCrc(QByteArray& png, qsizetype chunkStart, int dataLength)
{
    // A chunk is a 4-byte length, a 4-byte type, the data, then a CRC over type and data, stored
    // big-endian after the data. For IHDR at 8 with 13 data bytes, the CRC covers bytes 12 to 28
    // and goes at offset 29.
    const auto* typeAndData = reinterpret_cast<const Bytef*>(png.constData() + chunkStart + 4);
    qToBigEndian<quint32>(quint32(crc32(0, typeAndData, uInt(4 + dataLength))), png.data() + chunkStart + 8 + dataLength);
}

} // namespace

class TestPngCodec : public QObject {
    Q_OBJECT

private slots:
    void SavedPicturesReadBackExactly_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("RGB") << Pattern(QImage::Format_RGB32) << false;
        QTest::newRow("RGBA") << Pattern(QImage::Format_ARGB32) << true;
        QTest::newRow("grey") << Pattern(QImage::Format_Grayscale8) << false;
        QTest::newRow("palette with transparency") << PaletteWithTransparency() << true;
        QTest::newRow("two colours") << Pattern(QImage::Format_RGB32).convertToFormat(QImage::Format_Mono) << false;
    }

    void SavedPicturesReadBackExactly()
    {
        QFETCH(QImage, image);
        QFETCH(bool, alpha);
        TPicture loaded;
        QVERIFY(Decode(Encode(TPicture{image, {}}), loaded));
        QCOMPARE(loaded.Params.HasAlpha, alpha);
        // HasAlpha and the image's own alpha channel must both match the row's flag; the palette
        // row counts as having alpha because two of its entries aren't opaque.
        QCOMPARE(loaded.Image.hasAlphaChannel(), alpha);
        QCOMPARE(loaded.Image.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }

    void GreyIsWrittenAsGrey()
    {
        TPicture loaded;
        QVERIFY(Decode(Encode(TPicture{Pattern(QImage::Format_Grayscale8), {}}), loaded));
        QCOMPARE(loaded.Params.BitsPerPixel, 8);
        QCOMPARE(loaded.Image.format(), QImage::Format_Grayscale8);
    }

    void LibpngVariantsAreRead_data()
    {
        QTest::addColumn<int>("colorType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<bool>("interlaced");
        QTest::newRow("grey 8") << PNG_COLOR_TYPE_GRAY << 8 << false;
        QTest::newRow("grey 16") << PNG_COLOR_TYPE_GRAY << 16 << false;
        QTest::newRow("grey + alpha 8") << PNG_COLOR_TYPE_GRAY_ALPHA << 8 << false;
        QTest::newRow("RGB 16") << PNG_COLOR_TYPE_RGB << 16 << false;
        QTest::newRow("RGBA 16") << PNG_COLOR_TYPE_RGB_ALPHA << 16 << false;
        QTest::newRow("RGB interlaced") << PNG_COLOR_TYPE_RGB << 8 << true;
        QTest::newRow("RGBA 16 interlaced") << PNG_COLOR_TYPE_RGB_ALPHA << 16 << true;
    }

    void LibpngVariantsAreRead()
    {
        QFETCH(int, colorType);
        QFETCH(int, bitDepth);
        QFETCH(bool, interlaced);
        TPicture loaded;
        const TImageStatus status = Decode(LibpngFile(colorType, bitDepth, interlaced), loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        // libpng wrote a 13 x 9 image, and HasAlpha must follow the alpha bit of the colour type.
        QCOMPARE(loaded.Image.size(), QSize(13, 9));
        QCOMPARE(loaded.Params.HasAlpha, bool(colorType & PNG_COLOR_MASK_ALPHA));
        // Every pixel converted to ARGB32 must equal the samples written, so 16-bit values must
        // scale back exactly.
        const QImage image = loaded.Image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x)
                QCOMPARE(image.pixel(x, y), ExpectedPixel(x, y, colorType));
    }

    void DpiTravelsInPhys()
    {
        TPicture picture{Pattern(QImage::Format_RGB32), {}};
        picture.Params.DpiX = picture.Params.DpiY = 300;
        TPicture loaded;
        QVERIFY(Decode(Encode(picture), loaded));
        // pHYs stores whole pixels per metre: 300 dpi is 11811.02, stored as 11811, which reads
        // back as about 299.9994, hence the tolerance.
        QVERIFY(std::abs(loaded.Params.DpiX - 300) < 0.1);
    }

    void HeaderReadNeedsNoPixelData()
    {
        const QByteArray whole = LibpngFile(PNG_COLOR_TYPE_RGB, 8, false, 40, 30);
        // Cutting just after the IDAT type leaves no pixel bytes, so the size and the 24 bits of
        // 8-bit RGB must come from IHDR alone.
        const qsizetype idat = whole.indexOf("IDAT");
        QBuffer buffer;
        buffer.setData(whole.left(idat + 4));
        buffer.open(QIODevice::ReadOnly);
        TIOParams params;
        QVERIFY(TPngCodec().ReadHeader(buffer, params));
        QCOMPARE(QSize(params.Width, params.Height), QSize(40, 30));
        QCOMPARE(params.BitsPerPixel, 24);
    }

    void BadFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray whole = LibpngFile(PNG_COLOR_TYPE_RGB, 8, false, 64, 64);
        QTest::newRow("cut in the pixel data") << whole.left(whole.size() / 2) << "The PNG picture is incomplete.";
        QTest::newRow("cut in the header") << whole.left(20) << "The PNG picture is incomplete.";
        QByteArray huge = whole;
        // Offsets 16 and 20 are IHDR's width and height, after the 8-byte signature and the
        // chunk's length and type. The CRC is recomputed so that only the size is at fault.
        qToBigEndian<quint32>(100000, huge.data() + 16);
        qToBigEndian<quint32>(100000, huge.data() + 20);
        SetChunkCrc(huge, 8, 13);
        // An empty expected error requires only a refusal, without checking the message text.
        QTest::newRow("100000 x 100000") << huge.left(huge.indexOf("IDAT") + 4) << "";
        QByteArray bigButLegal = whole;
        qToBigEndian<quint32>(30000, bigButLegal.data() + 16);
        qToBigEndian<quint32>(30000, bigButLegal.data() + 20);
        SetChunkCrc(bigButLegal, 8, 13);
        // 30000 x 30000 must be refused with exactly this message naming the size.
        QTest::newRow("30000 x 30000") << bigButLegal.left(bigButLegal.indexOf("IDAT") + 4)
                                       << "The picture is too large to open (30000 x 30000 pixels).";
        QByteArray badCrc = whole;
        // Flipping 0x40 in byte 17 turns the width 64 into 0x00400040, which is 4194368, and the
        // CRC is left stale.
        badCrc[17] = char(badCrc[17] ^ 0x40);
        QTest::newRow("damaged header") << badCrc << "";
    }

    void BadFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        TPicture loaded;
        const TImageStatus status = Decode(bytes, loaded);
        QVERIFY(!status);
        // Only rows with a message check its text; every row must fail and leave the image null.
        if (!error.isEmpty())
            QCOMPARE(status.ErrorText(), error);
        QVERIFY(loaded.Image.isNull());
    }
};

QTEST_GUILESS_MAIN(TestPngCodec)
#include "tst_pngcodec.moc"
