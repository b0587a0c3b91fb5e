/*
 * Tests the TIFF codec by writing pictures through it and loading the bytes back, and by loading
 * files built in other ways. Those files are a hand-assembled little-endian TIFF from RawTiff for
 * good and broken headers, libtiff-coded fax strips without their TIFF wrapper, and
 * libtiff-written pages of 12- to 64-bit, signed, floating-point, planar, tiled and compressed
 * samples. Each wide page's samples come from WideEightBits, so WideExpected can state exactly
 * which 8-bit picture the loader must give. The libtiff helpers write into a caller's temporary
 * folder and return empty bytes on failure, which the tests check before loading. Pixel
 * comparisons go through Argb, so only pixel values must match, not image formats.
 */
#include "imaging/codecs/tiffcodec.h"
#include "imaging/imageio.h"

#include "framefixtures.h"

#include <QtTest>
#include <QBuffer>
#include <QtEndian>
#include <QTemporaryDir>

#include <tiffio.h>

using namespace orv;

namespace {

// One 12-byte directory entry; RawTiff always writes a count of 1, so Value holds the value itself
// rather than an offset.
struct TEntry {
    quint16 Tag;
    quint16 Type; // 3 short, 4 long
    quint32 Value;
};

// A little-endian TIFF with one directory of the entries given (sorted by tag), its pixel data
// right behind the directory, and the next-directory offset given.
QByteArray RawTiff(const QList<TEntry>& entries, const QByteArray& data, quint32 nextDirectory = 0,
                   quint32 firstDirectory = 8)
{
    // The little-endian TIFF signature; the first-directory offset follows it, and the default 8
    // puts the directory right after these 8 header bytes.
    QByteArray tiff("II*\0", 4);
    // Every field is byte-swapped to little-endian before appending, so the file matches the "II"
    // signature on any machine.
    const auto put = [&](auto value) {
        value = qToLittleEndian(value);
        tiff += QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
    };
    const auto put32 = [&](quint32 value) { put(value); };
    const auto put16 = [&](quint16 value) { put(value); };
    put32(firstDirectory);
    put16(quint16(entries.size()));
    for (const TEntry& entry : entries) {
        put16(entry.Tag);
        put16(entry.Type);
        put32(1);
        // A short value sits in the first two bytes of the 4-byte field; storing it as a
        // little-endian quint32 puts its low half there, so any value below 65536 reads back
        // correctly.
        put32(entry.Value);
    }
    // 0 ends the page chain; the bad-input rows pass an offset past the end or back to 8 to make a
    // broken or looping chain.
    put32(nextDirectory);
    return tiff + data;
}

// An uncompressed 8-bit grey strip of width x height whose pixels start at dataOffset.
QList<TEntry> GreyEntries(quint32 width, quint32 height, quint32 dataOffset, quint16 bitsPerSample = 8)
{
    // The TIFF tags for width, height, bits per sample, compression, photometric interpretation,
    // strip offset, samples per pixel, rows per strip and strip byte count, in ascending order as
    // TIFF requires; one strip holds every row, and its byte count of width * height is right only
    // for 8 bits.
    return {{256, 4, width}, {257, 4, height}, {258, 3, bitsPerSample}, {259, 3, 1}, {262, 3, 1},
            {273, 4, dataOffset}, {277, 3, 1}, {278, 4, height}, {279, 4, width * height}};
}

// Header 8 + entry count 2 + nine 12-byte entries + next-directory offset 4 = 122, where RawTiff
// appends the pixels for GreyEntries' nine tags.
constexpr quint32 GreyDataOffset = 8 + 2 + 9 * 12 + 4;

QByteArray WriteToBytes(const QString& ext, const TFrameList& frames)
{
    // An empty option set, so only the picture's own Params and the extension steer the writer.
    return WrittenBytes([&](QIODevice& out) { return TTiffCodec().WriteFrames(out, ext, frames, {}).IsOk(); });
}

TImageStatus LoadTiff(const QByteArray& bytes, const QString& ext, int page, TPicture& picture)
{
    // The name carries the extension because the loader gets nothing else to tell ".fax" or ".g3n"
    // data from ".tif".
    return LoadFromBytes(bytes, "picture" + ext, page, picture);
}

TPicture WithCompression(const QImage& image, TTiffCompression compression)
{
    TPicture picture{image, {}};
    picture.Params.TiffCompression = compression;
    return picture;
}

// Raw fax data as fax programs store it: a page coded by libtiff itself into one strip of a TIFF,
// and that strip's bytes alone.
QByteArray RawFaxData(const QString& folder, const QImage& page, uint32_t group3Options, uint16_t fillOrder)
{
    // The file goes through disk because libtiff opens it by path; the caller's temporary folder
    // removes it afterwards.
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/coded.tif"));
    TIFF* out = TIFFOpen(path.constData(), "w");
    if (!out)
        return {};
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, uint32_t(page.width()));
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, uint32_t(page.height()));
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
    // MINISWHITE makes a set bit black, which matches how the rows below are packed.
    TIFFSetField(out, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_CCITTFAX3));
    TIFFSetField(out, TIFFTAG_GROUP3OPTIONS, group3Options);
    TIFFSetField(out, TIFFTAG_FILLORDER, fillOrder);
    // All rows in one strip, so strip 0 alone holds the whole coded page.
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height()));
    for (int y = 0; y < page.height(); ++y) {
        // One bit a pixel rounded up to whole bytes, e.g. a width of 1728 gives 216 bytes; pixels
        // are packed from the high bit whatever fill order the file asks for.
        QByteArray row((page.width() + 7) / 8, '\0');
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8))); // a set bit is black
        TIFFWriteScanline(out, row.data(), uint32_t(y), 0);
    }
    TIFFClose(out);
    TIFF* in = TIFFOpen(path.constData(), "r");
    if (!in)
        return {};
    // The stored (still coded) size of strip 0, so the raw read returns fax code without any TIFF
    // header or decoding.
    QByteArray strip(qsizetype(TIFFRawStripSize(in, 0)), '\0');
    const tmsize_t read = TIFFReadRawStrip(in, 0, strip.data(), strip.size());
    TIFFClose(in);
    // A short read yields empty bytes, which the test rejects before going on.
    return read == strip.size() ? strip : QByteArray();
}

// A page of wide samples written by libtiff: 6 x 3 pixels whose channel c at (x, y) is
// 17 * ((x + 5y + 7c) mod 16) in 8 bits (so every sample size holds it exactly), stored as the
// sample size and format give it. Floating-point samples span low..high.
struct TWidePage {
    // Sample size in bits; PutSample handles 12, 16, 32 and, for floating point, 64.
    int Bits = 16;
    int Format = SAMPLEFORMAT_UINT;
    int Photometric = PHOTOMETRIC_RGB;
    // Counting any alpha sample: a sample beyond the photometric's colours is written as
    // unassociated alpha.
    int Samples = 3;
    bool Separate = false;
    bool Tiled = false;
    int Compression = COMPRESSION_NONE;
    // Low and High apply only to floating-point formats, mapping 8-bit 0 to Low and 255 to High.
    double Low = 0;
    double High = 1;
};

constexpr int WideWidth = 6, WideHeight = 3;

int WideEightBits(int x, int y, int channel)
{
    // Always a multiple of 17 from 0 to 255; e.g. x = 1, y = 2, channel 1 gives (1 + 10 + 7) mod
    // 16 = 2, so 34.
    return 17 * ((x + 5 * y + 7 * channel) % 16);
}

// Appends one sample: bytes in the machine's order, 12-bit samples packed from the high bit.
void PutSample(QByteArray& row, int& bitPos, const TWidePage& page, int eightBits)
{
    if (page.Bits == 12) {
        // 273 = 4095 / 15, so 8-bit 34 becomes 2 * 273 = 546, which maps back to 34 exactly.
        const int value = eightBits / 17 * 273;
        // bitPos runs on across calls within a row, so consecutive 12-bit samples share bytes; a
        // grey row of 6 samples fills 72 bits, 9 bytes.
        for (int bit = 11; bit >= 0; --bit, ++bitPos) {
            if (bitPos / 8 >= row.size())
                row += char(0);
            if (value & (1 << bit))
                row[bitPos / 8] = char(row[bitPos / 8] | (0x80 >> (bitPos % 8)));
        }
        return;
    }
    // Bytes in machine order, because libtiff's encode calls take native samples and swap when
    // they store them.
    const auto append = [&](auto value) { row += QByteArray(reinterpret_cast<const char*>(&value), sizeof value); };
    const double fraction = eightBits / 255.0;
    if (page.Format == SAMPLEFORMAT_IEEEFP && page.Bits == 32)
        append(float(page.Low + fraction * (page.High - page.Low)));
    else if (page.Format == SAMPLEFORMAT_IEEEFP)
        append(double(page.Low + fraction * (page.High - page.Low)));
    else if (page.Bits == 16 && page.Format == SAMPLEFORMAT_INT)
        append(qint16(eightBits * 257 - 32768));
    else if (page.Bits == 16)
        append(quint16(eightBits * 257));
    else
        append(quint32(eightBits) * 16843009u);
    // The 12-bit branch returned early after advancing bitPos one bit at a time; this covers the
    // whole-byte sizes.
    bitPos += page.Bits;
}

// The samples of rows first..last-1 of one plane (-1: every sample of a pixel together), each row
// padded to rowWidth pixels.
QByteArray WideRows(const TWidePage& page, int first, int last, int plane, int rowWidth)
{
    QByteArray rows;
    for (int y = first; y < last; ++y) {
        QByteArray row;
        // Reset for each row so every row starts on a byte boundary, as TIFF rows do.
        int bitPos = 0;
        for (int x = 0; x < rowWidth; ++x)
            for (int c = 0; c < page.Samples; ++c)
                if (plane < 0 || c == plane)
                    PutSample(row, bitPos, page, x < WideWidth && y < WideHeight ? WideEightBits(x, y, c) : 0);
        rows += row;
    }
    return rows;
}

QByteArray WideTiff(const QString& folder, const TWidePage& page)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/wide.tif"));
    TIFF* out = TIFFOpen(path.constData(), "w");
    if (!out)
        return {};
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, uint32_t(WideWidth));
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, uint32_t(WideHeight));
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, uint16_t(page.Bits));
    TIFFSetField(out, TIFFTAG_SAMPLEFORMAT, uint16_t(page.Format));
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, uint16_t(page.Samples));
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, uint16_t(page.Photometric));
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, uint16_t(page.Separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    TIFFSetField(out, TIFFTAG_COMPRESSION, uint16_t(page.Compression));
    // Colour samples implied by the photometric: 3 for RGB, 4 for separated (CMYK), otherwise 1.
    const int colours = page.Photometric == PHOTOMETRIC_RGB ? 3 : page.Photometric == PHOTOMETRIC_SEPARATED ? 4 : 1;
    // E.g. 4 samples with RGB or 2 with grey leave one extra sample, declared as unassociated
    // alpha.
    if (page.Samples > colours) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(out, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    const int planes = page.Separate ? page.Samples : 1;
    bool written = true;
    if (page.Tiled) {
        // A single 16 x 16 tile covers the 6 x 3 page, so each plane has one tile at (0, 0).
        TIFFSetField(out, TIFFTAG_TILEWIDTH, uint32_t(16));
        TIFFSetField(out, TIFFTAG_TILELENGTH, uint32_t(16));
        for (int plane = 0; plane < planes; ++plane) {
            QByteArray tile = WideRows(page, 0, 16, page.Separate ? plane : -1, 16);
            // After a failure, && skips the rest of the writes and written stays false.
            written = written && TIFFWriteEncodedTile(out, TIFFComputeTile(out, 0, 0, 0, uint16_t(plane)), tile.data(), tile.size()) >= 0;
        }
    } else {
        // Two strips: one of two rows, one of the last row.
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, uint32_t(2));
        for (int plane = 0; plane < planes; ++plane)
            for (int first : {0, 2}) {
                // Rows 0..1, then row 2 alone, since std::min stops at the page's 3 rows.
                QByteArray strip = WideRows(page, first, std::min(first + 2, WideHeight), page.Separate ? plane : -1, WideWidth);
                // TIFFComputeStrip turns the first row and plane into the strip index, so in
                // planar files each plane gets its own two strips.
                written = written && TIFFWriteEncodedStrip(out, TIFFComputeStrip(out, uint32_t(first), uint16_t(plane)),
                                                           strip.data(), strip.size()) >= 0;
            }
    }
    TIFFClose(out);
    // The whole file as written, read back through ReadFileBytes so it can be loaded from memory.
    return written ? ReadFileBytes(QString::fromLocal8Bit(path)) : QByteArray();
}

// What the page shows in 8 bits a channel.
QImage WideExpected(const TWidePage& page)
{
    QImage image(WideWidth, WideHeight, QImage::Format_ARGB32);
    // Must match WideTiff's count, so the same sample becomes alpha in both.
    const int colours = page.Photometric == PHOTOMETRIC_RGB ? 3 : page.Photometric == PHOTOMETRIC_SEPARATED ? 4 : 1;
    for (int y = 0; y < WideHeight; ++y)
        for (int x = 0; x < WideWidth; ++x) {
            const auto c = [&](int channel) { return WideEightBits(x, y, channel); };
            // With no extra sample the pixel is opaque.
            const int alpha = page.Samples > colours ? c(colours) : 255;
            if (colours == 1)
                image.setPixel(x, y, qRgba(c(0), c(0), c(0), alpha));
            else if (colours == 3)
                image.setPixel(x, y, qRgba(c(0), c(1), c(2), alpha));
            else
                image.setPixel(x, y, qRgba((255 - c(0)) * (255 - c(3)) / 255, (255 - c(1)) * (255 - c(3)) / 255,
                                           (255 - c(2)) * (255 - c(3)) / 255, alpha));
        }
    return image;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Lets TTiffCompression travel in QTest data columns and QFETCH.
Q_DECLARE_METATYPE(orv::TTiffCompression)

class TestTiffCodec : public QObject {
    Q_OBJECT

private slots:
    void LosslessRoundTrips_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QImage>("image");
        // asked is what the picture requests; stored is what the loaded file reports, which
        // differs for the fax extensions.
        QTest::addColumn<TTiffCompression>("asked");
        QTest::addColumn<TTiffCompression>("stored");
        const QImage colour = FewColourPicture(QSize(37, 23), 4);
        const QImage bilevel = BilevelPicture(QSize(61, 19));
        QTest::newRow("LZW colour") << ".tif" << colour << TTiffCompression::Lzw << TTiffCompression::Lzw;
        QTest::newRow("LZW with alpha") << ".tiff" << FewColourPicture(QSize(37, 23), 1, true) << TTiffCompression::Lzw
                                        << TTiffCompression::Lzw;
        QTest::newRow("PackBits") << ".tif" << colour << TTiffCompression::PackBits << TTiffCompression::PackBits;
        QTest::newRow("Deflate") << ".tif" << colour << TTiffCompression::Deflate << TTiffCompression::Deflate;
        QTest::newRow("uncompressed") << ".tif" << colour << TTiffCompression::None << TTiffCompression::None;
        QTest::newRow("LZW grey") << ".tif" << colour.convertToFormat(QImage::Format_Grayscale8) << TTiffCompression::Lzw
                                  << TTiffCompression::Lzw;
        QTest::newRow("LZW bilevel") << ".tif" << bilevel << TTiffCompression::Lzw << TTiffCompression::Lzw;
        QTest::newRow("group 4 bilevel") << ".tif" << bilevel << TTiffCompression::FaxG4 << TTiffCompression::FaxG4;
        // Any fax extension stores group 3, whatever compression was asked for, even None.
        QTest::newRow("fax") << ".fax" << bilevel << TTiffCompression::Lzw << TTiffCompression::FaxG3;
        QTest::newRow("fax, normal resolution") << ".g3n" << bilevel << TTiffCompression::None << TTiffCompression::FaxG3;
        QTest::newRow("fax, fine resolution") << ".g3f" << bilevel << TTiffCompression::Lzw << TTiffCompression::FaxG3;
    }

    void LosslessRoundTrips()
    {
        QFETCH(QString, ext);
        QFETCH(QImage, image);
        QFETCH(TTiffCompression, asked);
        QFETCH(TTiffCompression, stored);
        const QByteArray tiff = WriteToBytes(ext, {WithCompression(image, asked)});
        QVERIFY(!tiff.isEmpty());
        TPicture loaded;
        const TImageStatus status = LoadTiff(tiff, ext, 0, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        // Every row is lossless, so each pixel must come back exactly.
        QCOMPARE(Argb(loaded.Image), Argb(image));
        QCOMPARE(loaded.Params.TiffCompression, stored);
        QCOMPARE(loaded.Params.Format, QStringLiteral("TIFF"));
        // Alpha must survive only where the source picture had it.
        QCOMPARE(loaded.Params.HasAlpha, image.hasAlphaChannel());
    }

    void ColourPicturesAreMadeBilevelForFax_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<double>("dpiY");
        QTest::newRow("fax") << ".fax" << 196.0;
        QTest::newRow("normal") << ".g3n" << 98.0;
        QTest::newRow("fine") << ".g3f" << 196.0;
    }

    void ColourPicturesAreMadeBilevelForFax()
    {
        QFETCH(QString, ext);
        QFETCH(double, dpiY);
        // A gradient with no Params, so the writer itself must reduce it to 1 bit for fax.
        const QByteArray tiff = WriteToBytes(ext, {TPicture{GradientPicture(QSize(50, 30)), {}}});
        TPicture loaded;
        QVERIFY(LoadTiff(tiff, ext, 0, loaded));
        QCOMPARE(loaded.Params.TiffCompression, TTiffCompression::FaxG3);
        QCOMPARE(loaded.Params.BitsPerPixel, 1);
        // 204 across and 196 down, except ".g3n" with half the vertical resolution.
        QCOMPARE(loaded.Params.DpiX, 204.0);
        QCOMPARE(loaded.Params.DpiY, dpiY);
        const QImage pixels = Argb(loaded.Image);
        bool black = false, white = false;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                black = black || pixels.pixel(x, y) == qRgb(0, 0, 0);
                white = white || pixels.pixel(x, y) == qRgb(255, 255, 255);
            }
        // Both pure black and pure white must appear, so a page of one colour fails.
        QVERIFY(black && white);
    }

    void RawFaxDataIsReadAsAFaxPage_data()
    {
        QTest::addColumn<uint>("group3Options");
        QTest::addColumn<int>("fillOrder");
        QTest::newRow("one-dimensional, low bit first") << uint(0) << int(FILLORDER_LSB2MSB);
        QTest::newRow("one-dimensional, high bit first") << uint(0) << int(FILLORDER_MSB2LSB);
        QTest::newRow("two-dimensional, low bit first") << uint(GROUP3OPT_2DENCODING) << int(FILLORDER_LSB2MSB);
        QTest::newRow("two-dimensional, high bit first") << uint(GROUP3OPT_2DENCODING) << int(FILLORDER_MSB2LSB);
    }

    void RawFaxDataIsReadAsAFaxPage()
    {
        QFETCH(uint, group3Options);
        QFETCH(int, fillOrder);
        QTemporaryDir folder;
        // A width of 1728 and an odd 37 rows; the bare fax code holds no size, so the reader must
        // find both.
        const QImage page = BilevelPicture(QSize(1728, 37));
        const QByteArray raw = RawFaxData(folder.path(), page, group3Options, uint16_t(fillOrder));
        QVERIFY(!raw.isEmpty());
        // The raw strip has no TIFF signature; only the ".fax" name below can lead the loader to
        // read it as fax data.
        QVERIFY(!TTiffCodec().Sniff(raw));
        const QString path = folder.filePath(QStringLiteral("received.fax"));
        QVERIFY(WriteFile(path, raw));

        TIOParams header;
        const TImageStatus headerStatus = ReadPictureHeader(path, header);
        QVERIFY2(headerStatus, qPrintable(headerStatus.ErrorText()));
        // The header read alone must recover width and height from the bare fax code.
        QCOMPARE(QSize(header.Width, header.Height), page.size());
        TPicture loaded;
        const TImageStatus status = LoadPicture(path, 0, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(Argb(loaded.Image), Argb(page));
        QCOMPARE(loaded.Params.Format, QStringLiteral("TIFF"));
        QCOMPARE(loaded.Params.BitsPerPixel, 1);
    }

    void DataThatIsNeitherTiffNorFaxIsRefused()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("notes.fax"));
        // Plain text named ".fax": raw fax decoding must fail rather than yield a page.
        QVERIFY(WriteFile(path, QByteArray("Call me back about the fax machine, it prints nothing.\n").repeated(40)));
        TPicture loaded;
        const TImageStatus status = LoadPicture(path, 0, loaded);
        QVERIFY(!status);
        QVERIFY(!status.ErrorText().isEmpty());
        QVERIFY(loaded.Image.isNull());
    }

    void WideSamplesAreShownInEightBits_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("photometric");
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<bool>("tiled");
        QTest::addColumn<int>("compression");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        const int u = SAMPLEFORMAT_UINT, f = SAMPLEFORMAT_IEEEFP, grey = PHOTOMETRIC_MINISBLACK, rgb = PHOTOMETRIC_RGB;
        QTest::newRow("12-bit grey") << 12 << u << grey << 1 << false << false << COMPRESSION_NONE << 0.0 << 1.0;
        QTest::newRow("16-bit RGB, LZW") << 16 << u << rgb << 3 << false << false << COMPRESSION_LZW << 0.0 << 1.0;
        QTest::newRow("16-bit RGB in planes") << 16 << u << rgb << 3 << true << false << COMPRESSION_NONE << 0.0 << 1.0;
        QTest::newRow("16-bit RGB tiles, deflate") << 16 << u << rgb << 3 << false << true << COMPRESSION_ADOBE_DEFLATE << 0.0 << 1.0;
        QTest::newRow("16-bit RGBA tiles in planes") << 16 << u << rgb << 4 << true << true << COMPRESSION_NONE << 0.0 << 1.0;
        QTest::newRow("16-bit signed grey") << 16 << int(SAMPLEFORMAT_INT) << grey << 1 << false << false << COMPRESSION_NONE << 0.0 << 1.0;
        QTest::newRow("16-bit grey with alpha") << 16 << u << grey << 2 << false << false << COMPRESSION_LZW << 0.0 << 1.0;
        QTest::newRow("16-bit CMYK") << 16 << u << int(PHOTOMETRIC_SEPARATED) << 4 << false << false << COMPRESSION_LZW << 0.0 << 1.0;
        QTest::newRow("32-bit RGB") << 32 << u << rgb << 3 << false << false << COMPRESSION_NONE << 0.0 << 1.0;
        QTest::newRow("32-bit float grey") << 32 << f << grey << 1 << false << false << COMPRESSION_NONE << 0.0 << 1.0;
        QTest::newRow("32-bit float RGB past 0..1") << 32 << f << rgb << 3 << false << false << COMPRESSION_NONE << -1.0 << 4.0;
        QTest::newRow("64-bit float grey") << 64 << f << grey << 1 << false << false << COMPRESSION_NONE << 0.0 << 1.0;
    }

    void WideSamplesAreShownInEightBits()
    {
        TWidePage page;
        QFETCH(int, bits);
        QFETCH(int, format);
        QFETCH(int, photometric);
        QFETCH(int, samples);
        QFETCH(bool, separate);
        QFETCH(bool, tiled);
        QFETCH(int, compression);
        QFETCH(double, low);
        QFETCH(double, high);
        // Aggregate initialisation follows the field order of TWidePage, so the fetched values
        // must stay in this order.
        page = TWidePage{bits, format, photometric, samples, separate, tiled, compression, low, high};
        QTemporaryDir folder;
        const QByteArray tiff = WideTiff(folder.path(), page);
        QVERIFY(!tiff.isEmpty());
        TPicture loaded;
        const TImageStatus status = LoadTiff(tiff, ".tif", 0, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(Argb(loaded.Image), WideExpected(page));
        // The file's own parameters stay with the picture for saving.
        QCOMPARE(loaded.Params.BitsPerPixel, bits * samples);
        QCOMPARE(loaded.Params.TiffCompression, compression == COMPRESSION_LZW ? TTiffCompression::Lzw
                                                : compression == COMPRESSION_ADOBE_DEFLATE ? TTiffCompression::Deflate
                                                                                           : TTiffCompression::None);
    }

    void EveryFrameBecomesAPage()
    {
        const TFrameList frames = ThreeFrames();
        const QByteArray tiff = WriteToBytes(".tif", frames);
        TIOParams header;
        // The header read must count all three directories written for the three frames.
        QVERIFY(ReadHeaderFromBytes(TTiffCodec(), tiff, header));
        QCOMPARE(header.ImageCount, 3);
        for (int i = 0; i < 3; ++i) {
            TPicture page;
            QVERIFY(LoadTiff(tiff, ".tif", i, page));
            QCOMPARE(Argb(page.Image), Argb(frames[i].Image));
            QCOMPARE(page.Params.ImageIndex, i);
        }
        TPicture beyond;
        // Page 3 does not exist, so the load must fail.
        QVERIFY(!LoadTiff(tiff, ".tif", 3, beyond));
    }

    void ResolutionIsKept()
    {
        TPicture picture{FewColourPicture(QSize(8, 8), 0), {}};
        picture.Params.DpiX = 300;
        picture.Params.DpiY = 150;
        TPicture loaded;
        QVERIFY(LoadTiff(WriteToBytes(".tif", {picture}), ".tif", 0, loaded));
        QCOMPARE(loaded.Params.DpiX, 300.0);
        QCOMPARE(loaded.Params.DpiY, 150.0);
    }

    void JpegCompressionIsHonoured()
    {
        const QImage photo = GradientPicture(QSize(48, 32));
        TPicture picture = WithCompression(photo, TTiffCompression::Jpeg);
        // JPEG is lossy, so only the mean channel error, kept below 4 at quality 95, is checked.
        picture.Params.JpegQuality = 95;
        TPicture loaded;
        QVERIFY(LoadTiff(WriteToBytes(".tif", {picture}), ".tif", 0, loaded));
        QCOMPARE(loaded.Params.TiffCompression, TTiffCompression::Jpeg);
        const double error = MeanChannelError(loaded.Image, photo);
        QVERIFY2(error < 4, qPrintable(QString::number(error)));
    }

    void BadInputIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("page");
        const QByteArray written = WriteToBytes(".tif", {TPicture{GradientPicture(QSize(60, 40)), {}}});
        // 12 bytes for the 4 x 3 grey page, the strip byte count GreyEntries gives.
        const QByteArray pixels(12, '\x40');
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("header only") << QByteArray("II*\0", 4) << 0;
        QTest::newRow("truncated") << written.left(written.size() / 2) << 0;
        // The first directory at 100000 lies far past the file's 134 bytes.
        QTest::newRow("directory beyond the end") << RawTiff(GreyEntries(4, 3, GreyDataOffset), pixels, 0, 100000) << 0;
        QTest::newRow("absurd dimensions") << RawTiff(GreyEntries(100000, 100000, GreyDataOffset), pixels) << 0;
        QTest::newRow("zero width") << RawTiff(GreyEntries(0, 3, GreyDataOffset), pixels) << 0;
        // The strip offset points past the end though the byte count is right.
        QTest::newRow("strip beyond the end") << RawTiff(GreyEntries(4, 3, 500000), pixels) << 0;
        // Page 0 is sound; asking for page 1 follows a next-directory offset past the end.
        QTest::newRow("next page beyond the end") << RawTiff(GreyEntries(4, 3, GreyDataOffset), pixels, 400000) << 1;
        // The next directory is the first one again, at offset 8, so following the chain for page
        // 1 loops.
        QTest::newRow("page table loops") << RawTiff(GreyEntries(4, 3, GreyDataOffset), pixels, 8) << 1;
        // 5-bit samples, a size none of the helpers above write.
        QTest::newRow("odd sample size") << RawTiff(GreyEntries(4, 3, GreyDataOffset, 5), pixels) << 0;
    }

    void BadInputIsRefusedWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, page);
        TPicture loaded;
        const TImageStatus status = LoadTiff(bytes, ".tif", page, loaded);
        // Each row must fail with a message and leave no image behind.
        QVERIFY(!status);
        QVERIFY(!status.ErrorText().isEmpty());
        QVERIFY(loaded.Image.isNull());
    }

    void TheHandMadeFileIsReadable()
    {
        // Shows that the bad-input rows above fail for their fault, not for the way they are made.
        TPicture loaded;
        const TImageStatus status =
            LoadTiff(RawTiff(GreyEntries(4, 3, GreyDataOffset), QByteArray(12, '\x40')), ".tif", 0, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(loaded.Image.size(), QSize(4, 3));
        // Every pixel byte is 0x40, so every grey pixel reads back as 0x40 in all three channels.
        QCOMPARE(loaded.Image.pixel(2, 1), qRgb(0x40, 0x40, 0x40));
    }
};

// Runs the tests with no GUI application; the QImage work needs none.
QTEST_GUILESS_MAIN(TestTiffCodec)
#include "tst_tiffcodec.moc"
