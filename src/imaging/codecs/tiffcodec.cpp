/*
 * Reads and writes TIFF pictures through libtiff, with TTiffFile wrapping the Qt device for it. A
 * read first opens the wanted directory with OpenPage, which checks the page count and size and
 * fills the IO parameters. It then picks one of three decoders by the page's layout: plain 8-bit
 * and bilevel strips copied row by row, wide integer or floating samples scaled to 8 bits, or
 * libtiff's RGBA conversion for everything else. Data that does not start with a TIFF header goes
 * to the raw fax reader instead. Writing turns each picture into bilevel, grey, RGB or RGBA rows,
 * sets the tags and closes each page with its own directory, so repeated WritePage calls on one
 * file append pages in order; metadata and IPTC changes are made on an in-memory copy of the file.
 */
#include "imaging/codecs/tiffcodec.h"

#include "imaging/codecs/bytereader.h"
#include "imaging/codecs/codecstatus.h"
#include "imaging/codecs/frameloop.h"
#include "imaging/codecs/rawfax.h"
#include "imaging/codecs/tifffile.h"
#include "imaging/codecs/tiffmetadata.h"
#include "core/filereplace.h"
#include "core/nativefilename.h"
#include "imaging/imagelimits.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>

#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace orv {

namespace {

// Filled by ReadPageInfo from the directory libtiff has current; AssociatedAlpha is true only when
// the first extra sample is premultiplied alpha.
struct TPageInfo {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint16_t BitsPerSample = 1;
    uint16_t SamplesPerPixel = 1;
    uint16_t Photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t Planar = PLANARCONFIG_CONTIG;
    uint16_t Compression = COMPRESSION_NONE;
    uint16_t SampleFormat = SAMPLEFORMAT_UINT;
    uint16_t InkSet = INKSET_CMYK;
    bool AssociatedAlpha = false;
    bool HasExtraSample = false;
};

// Reads the current directory, so it must follow a successful TIFFSetDirectory; width and height
// stay 0 when absent, and the other tags take libtiff's defaults.
TPageInfo ReadPageInfo(TIFF* tif)
{
    TPageInfo page;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.Width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.Height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &page.BitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &page.SamplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &page.Planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &page.Compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &page.SampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &page.InkSet);
    // libtiff gives Photometric no default: a page without the tag is taken as RGB from three
    // samples up, and below that as grey with 0 as white.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.Photometric))
        page.Photometric = page.SamplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    // Only the first extra sample decides the alpha kind; any further extra samples are not looked
    // at here.
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0) {
        page.HasExtraSample = true;
        page.AssociatedAlpha = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return page;
}

// Maps a compression tag read from a file onto the codec's own names; both deflate tags become
// Deflate, both JPEG tags become Jpeg, and any unknown scheme becomes Other.
TTiffCompression CompressionOf(uint16_t tag)
{
    switch (tag) {
    case COMPRESSION_NONE: return TTiffCompression::None;
    case COMPRESSION_LZW: return TTiffCompression::Lzw;
    case COMPRESSION_PACKBITS: return TTiffCompression::PackBits;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return TTiffCompression::Deflate;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: return TTiffCompression::Jpeg;
    case COMPRESSION_CCITTFAX3: return TTiffCompression::FaxG3;
    case COMPRESSION_CCITTFAX4: return TTiffCompression::FaxG4;
    default: return TTiffCompression::Other;
    }
}

// The reverse mapping, used for writing: Deflate is always written with the Adobe tag, and Lzw,
// Other and any unlisted value are written as LZW.
uint16_t CompressionTag(TTiffCompression compression)
{
    switch (compression) {
    case TTiffCompression::None: return COMPRESSION_NONE;
    case TTiffCompression::PackBits: return COMPRESSION_PACKBITS;
    case TTiffCompression::Deflate: return COMPRESSION_ADOBE_DEFLATE;
    case TTiffCompression::Jpeg: return COMPRESSION_JPEG;
    case TTiffCompression::FaxG3: return COMPRESSION_CCITTFAX3;
    case TTiffCompression::FaxG4: return COMPRESSION_CCITTFAX4;
    default: return COMPRESSION_LZW;
    }
}

void ReadResolution(TIFF* tif, TIOParams& params)
{
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_NONE || !TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || x <= 0)
        return;
    if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) || y <= 0)
        y = x;
    const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    params.DpiX = x * scale;
    params.DpiY = y * scale;
}

// Selects page pageIndex and fills params from it; the decoders depend on the directory it leaves
// current. A bad file, no pages, more than MaxFrameCount pages, a damaged directory or an
// out-of-range size all fail here, before any pixel is decoded.
TImageStatus OpenPage(const TTiffFile& file, int pageIndex, TIOParams& params)
{
    if (!file)
        return file.Failure("read", QStringLiteral("it is not a TIFF file."));
    const tdir_t pages = TIFFNumberOfDirectories(file.Tiff());
    if (pages == 0)
        return file.Failure("read", QStringLiteral("it holds no page."));
    if (pages > tdir_t(MaxFrameCount))
        return file.Failure("read", QStringLiteral("it holds more than %1 pages.").arg(MaxFrameCount));
    // The message counts pages from 1, so index 2 is reported as picture number 3.
    if (pageIndex < 0 || pageIndex >= int(pages))
        return TImageStatus::Failed(QStringLiteral("The file has no picture number %1.").arg(pageIndex + 1));
    if (!TIFFSetDirectory(file.Tiff(), tdir_t(pageIndex)))
        return file.Failure("read", QStringLiteral("page %1 is damaged.").arg(pageIndex + 1));
    const TPageInfo page = ReadPageInfo(file.Tiff());
    if (TImageStatus sane = CheckPictureDimensions(page.Width, page.Height); !sane)
        return sane;
    params.Format = QStringLiteral("TIFF");
    params.Width = int(page.Width);
    params.Height = int(page.Height);
    // E.g. 3 samples of 8 bits give 24, and 4 samples of 16 bits give 64.
    params.BitsPerPixel = page.BitsPerSample * page.SamplesPerPixel;
    params.ImageIndex = pageIndex;
    params.ImageCount = int(pages);
    // Any extra sample counts as alpha here; Read replaces this with whether the decoded image has
    // alpha.
    params.HasAlpha = page.HasExtraSample;
    params.TiffCompression = CompressionOf(page.Compression);
    ReadResolution(file.Tiff(), params);
    ReadTiffPageMetadata(file.Tiff(), params);
    return TImageStatus::Ok();
}

TImageStatus NoMemory(const TPageInfo& page)
{
    return TImageStatus::Failed(
        QStringLiteral("There is not enough memory for a picture of %1 x %2 pixels.").arg(page.Width).arg(page.Height));
}

// Rows go through libtiff one at a time from the top, straight into the image's own scanline
// memory, so the image format must match the stored row layout byte for byte; the first row that
// fails stops the read and is named counting from 1.
TImageStatus ReadScanlines(const TTiffFile& file, QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        if (TIFFReadScanline(file.Tiff(), image.scanLine(y), uint32_t(y), 0) < 0)
            return file.Failure("read", QStringLiteral("row %1 is damaged.").arg(y + 1));
    return TImageStatus::Ok();
}

// Bilevel and 8-bit grey, RGB and RGBA strips come out exactly as stored.
bool IsPlainLayout(const TPageInfo& page)
{
    // Separate planes cannot be copied as whole rows; tiled pages are kept out by Read.
    if (page.Planar != PLANARCONFIG_CONTIG)
        return false;
    if (page.BitsPerSample == 1 && page.SamplesPerPixel == 1)
        return page.Photometric == PHOTOMETRIC_MINISWHITE || page.Photometric == PHOTOMETRIC_MINISBLACK;
    if (page.BitsPerSample != 8)
        return false;
    if (page.SamplesPerPixel == 1)
        return page.Photometric == PHOTOMETRIC_MINISBLACK;
    return (page.SamplesPerPixel == 3 || page.SamplesPerPixel == 4) && page.Photometric == PHOTOMETRIC_RGB;
}

// Picks a QImage format whose row bytes are the stored row bytes, reads into it, and afterwards
// converts to the 32-bit formats the other decoders also hand out.
TImageStatus ReadPlain(const TTiffFile& file, const TPageInfo& page, QImage& image)
{
    QImage::Format format = QImage::Format_Grayscale8;
    if (page.BitsPerSample == 1)
        format = QImage::Format_Mono;
    else if (page.SamplesPerPixel == 3)
        format = QImage::Format_RGB888;
    else if (page.SamplesPerPixel == 4)
        format = page.AssociatedAlpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888;
    image = QImage(int(page.Width), int(page.Height), format);
    if (image.isNull())
        return NoMemory(page);
    // Bit value 0 is white for MINISWHITE and black for MINISBLACK, so the two-entry table follows
    // the photometric tag.
    if (format == QImage::Format_Mono) {
        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        image.setColorTable(page.Photometric == PHOTOMETRIC_MINISWHITE ? QList<QRgb>{white, black}
                                                                       : QList<QRgb>{black, white});
    }
    if (TImageStatus read = ReadScanlines(file, image); !read)
        return read;
    // RGBA8888 keeps the stored R, G, B, A byte order; premultiplied pages come out as straight
    // ARGB32 through this conversion.
    if (format == QImage::Format_RGB888)
        image = image.convertToFormat(QImage::Format_RGB32);
    else if (page.SamplesPerPixel == 4)
        image = image.convertToFormat(QImage::Format_ARGB32);
    return TImageStatus::Ok();
}

// Samples wider than 8 bits (12, 16 and 32-bit integers, 32 and 64-bit floating point) of grey,
// RGB and CMYK pages, which libtiff's RGBA conversion refuses: read strip by strip or tile by tile
// and brought to 8 bits a channel for display. Integers are scaled from their full range; floating
// point samples from 0..1 when they keep within it, else from their lowest to their highest.
int ColourChannels(const TPageInfo& page)
{
    // Counts the colour samples a page needs before any extra sample; 0 marks photometrics and ink
    // sets the wide path does not handle, which sends the page to the RGBA route.
    switch (page.Photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: return 1;
    case PHOTOMETRIC_RGB: return 3;
    case PHOTOMETRIC_SEPARATED: return page.InkSet == INKSET_CMYK ? 4 : 0;
    default: return 0;
    }
}

// True for 12, 16 or 32-bit integers or 32 or 64-bit floats, in a colour model ColourChannels
// knows, with at least that many samples a pixel; Read asks this only after the plain layout was
// rejected or the page is tiled.
bool IsWideLayout(const TPageInfo& page)
{
    const bool integers = (page.SampleFormat == SAMPLEFORMAT_UINT || page.SampleFormat == SAMPLEFORMAT_INT)
        && (page.BitsPerSample == 12 || page.BitsPerSample == 16 || page.BitsPerSample == 32);
    const bool floats = page.SampleFormat == SAMPLEFORMAT_IEEEFP && (page.BitsPerSample == 32 || page.BitsPerSample == 64);
    const int channels = ColourChannels(page);
    return (integers || floats) && channels > 0 && page.SamplesPerPixel >= channels;
}

// memcpy reads the sample without assuming that the row pointer is aligned for T.
template <typename T>
double Load(const uchar* row, qsizetype index)
{
    T value;
    std::memcpy(&value, row + index * qsizetype(sizeof(T)), sizeof value);
    return double(value);
}

// One sample as stored: libtiff has put 16, 32 and 64-bit samples in the machine's byte order;
// 12-bit samples stay packed from the high bit down. Signed samples are moved up to start at 0.
double RawSample(const TPageInfo& page, const uchar* row, qsizetype index)
{
    const bool isSigned = page.SampleFormat == SAMPLEFORMAT_INT;
    switch (page.BitsPerSample) {
    // Two samples fill three bytes, so sample n starts at bit 12n: an even sample starts a byte
    // and takes the high 12 bits of the two-byte pair, an odd one starts half way through and
    // takes the low 12 bits. For index 1, bit is 12, the pair is bytes 1 and 2 and the shift is 0.
    case 12: {
        const qsizetype bit = index * 12;
        const int pair = (row[bit / 8] << 8) | row[bit / 8 + 1];
        return double((pair >> (4 - bit % 8)) & 0xfff);
    }
    case 16:
        // Adding 32768 maps -32768..32767 onto 0..65535, the range the scaling in ReadWide
        // assumes.
        return isSigned ? Load<qint16>(row, index) + 32768.0 : Load<quint16>(row, index);
    case 32:
        if (page.SampleFormat == SAMPLEFORMAT_IEEEFP)
            return Load<float>(row, index);
        return isSigned ? Load<qint32>(row, index) + 2147483648.0 : Load<quint32>(row, index);
    default:
        return Load<double>(row, index);
    }
}

// Each block of rows that libtiff decodes (a strip, or a tile), with where it lies: its first
// pixel column and row, its width and height in pixels, its bytes a row, and the plane it holds
// (-1 for all samples of a pixel side by side).
struct TSampleBlock {
    const uchar* Data = nullptr;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    qsizetype RowBytes = 0;
    int Plane = -1;
};

// Decodes every strip or tile of the page in turn and hands it to visit.
TImageStatus ForEachBlock(const TTiffFile& file, const TPageInfo& page, const std::function<void(const TSampleBlock&)>& visit)
{
    TIFF* tif = file.Tiff();
    // Separate planes are read one plane after another, so each block then carries a single sample
    // of each pixel.
    const int planes = page.Planar == PLANARCONFIG_SEPARATE ? page.SamplesPerPixel : 1;
    const bool tiled = TIFFIsTiled(tif);
    const tmsize_t blockSize = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    if (blockSize <= 0)
        return file.Failure("read", QStringLiteral("its strips are damaged."));
    // One buffer is reused for every block, so visit must be done with a block before the next one
    // is decoded into it.
    std::vector<uchar> buffer(size_t(blockSize) + 8);
    TSampleBlock block;
    block.Data = buffer.data();
    if (tiled) {
        uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
        if (tileWidth == 0 || tileHeight == 0)
            return file.Failure("read", QStringLiteral("its tiles are damaged."));
        // Rows inside a tile are a whole tile wide even when the tile hangs over the right or
        // bottom edge, so RowBytes stays the tile's and only Width and Height are cut back.
        block.RowBytes = TIFFTileRowSize(tif);
        for (int plane = 0; plane < planes; ++plane)
            for (uint32_t y = 0; y < page.Height; y += tileHeight)
                for (uint32_t x = 0; x < page.Width; x += tileWidth) {
                    const uint32_t tile = TIFFComputeTile(tif, x, y, 0, uint16_t(plane));
                    if (TIFFReadEncodedTile(tif, tile, buffer.data(), blockSize) < 0)
                        return file.Failure("read", QStringLiteral("a tile is damaged."));
                    block.X = int(x);
                    block.Y = int(y);
                    // E.g. a 100-pixel wide page with 64-pixel tiles gives tiles at x 0 and 64,
                    // the second 36 pixels wide.
                    block.Width = int(std::min(tileWidth, page.Width - x));
                    block.Height = int(std::min(tileHeight, page.Height - y));
                    block.Plane = planes > 1 ? plane : -1;
                    visit(block);
                }
        return TImageStatus::Ok();
    }
    // libtiff's default for a missing RowsPerStrip is larger than any page, so the clamp makes it
    // the page height; a stored 0 becomes 1.
    uint32_t rowsPerStrip = page.Height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, page.Height);
    block.RowBytes = TIFFScanlineSize(tif);
    for (int plane = 0; plane < planes; ++plane)
        for (uint32_t y = 0; y < page.Height; y += rowsPerStrip) {
            const uint32_t strip = TIFFComputeStrip(tif, y, uint16_t(plane));
            // The last strip may be shorter: 100 rows at 32 a strip give strips at 0, 32, 64 and
            // 96, the last of 4 rows, and only that many rows are asked for.
            const uint32_t rows = std::min(rowsPerStrip, page.Height - y);
            if (TIFFReadEncodedStrip(tif, strip, buffer.data(), tmsize_t(block.RowBytes) * rows) < 0)
                return file.Failure("read", QStringLiteral("row %1 is damaged.").arg(y + 1));
            block.X = 0;
            block.Y = int(y);
            block.Width = int(page.Width);
            block.Height = int(rows);
            block.Plane = planes > 1 ? plane : -1;
            visit(block);
        }
    return TImageStatus::Ok();
}

// Decodes the page into a packed buffer of 8-bit samples, then builds the QImage from it; floating
// pages are decoded twice, first to find their range and then to scale.
TImageStatus ReadWide(const TTiffFile& file, const TPageInfo& page, QImage& image)
{
    const int colours = ColourChannels(page);
    // Only the colour samples and, when an extra sample exists, one alpha sample are kept; further
    // samples are skipped.
    const int channels = std::min<int>(page.SamplesPerPixel, colours + (page.HasExtraSample ? 1 : 0));
    // The sample buffer's size is held to four times MaxPicturePixels before it is allocated; a
    // larger page is reported as lack of memory.
    if (qint64(page.Width) * page.Height * channels > MaxPicturePixels * 4)
        return NoMemory(page);
    // Every sample of the page, brought to 8 bits, channel after channel of each pixel.
    std::vector<uchar> samples(size_t(page.Width) * page.Height * size_t(channels));
    // Calls take for each kept sample of each block, with its raw value and the byte it lands on
    // in samples. With samples side by side, channel c of pixel x sits at x times SamplesPerPixel
    // plus c; a separate plane holds one channel at x, and planes past the kept channels are
    // skipped.
    const auto forEachSample = [&](const std::function<void(double, uchar&)>& take) {
        return ForEachBlock(file, page, [&](const TSampleBlock& block) {
            const int first = block.Plane < 0 ? 0 : block.Plane;
            const int last = block.Plane < 0 ? channels - 1 : block.Plane;
            const int stride = block.Plane < 0 ? page.SamplesPerPixel : 1;
            if (first >= channels)
                return;
            for (int row = 0; row < block.Height; ++row) {
                const uchar* data = block.Data + block.RowBytes * row;
                uchar* out = samples.data() + (size_t(block.Y + row) * page.Width + block.X) * channels;
                for (int x = 0; x < block.Width; ++x)
                    for (int c = first; c <= std::min(last, channels - 1); ++c)
                        take(RawSample(page, data, qsizetype(x) * stride + (block.Plane < 0 ? c : 0)), out[size_t(x) * channels + c]);
            }
        });
    };
    // Integers use their full range from 0 to 2^bits - 1, e.g. 4095 for 12 bits and 65535 for 16.
    double low = 0, high = std::ldexp(1.0, page.BitsPerSample) - 1; // 64-bit samples too
    if (page.SampleFormat == SAMPLEFORMAT_IEEEFP) {
        // The range starts as 0..1 and only widens, so values within 0..1 keep that scale; NaN and
        // infinities take no part.
        double least = 0, most = 1;
        const TImageStatus scanned = forEachSample([&](double value, uchar&) {
            if (std::isfinite(value)) {
                least = std::min(least, value);
                most = std::max(most, value);
            }
        });
        if (!scanned)
            return scanned;
        low = least;
        high = most;
    }
    // For 16 bits the scale is 255/65535, so 32768 becomes 127.5, which lround turns into 128.
    const double scale = 255.0 / (high - low);
    const TImageStatus read = forEachSample([&](double value, uchar& out) {
        // Non-finite samples become 0; all others are rounded and clamped to 0..255.
        out = uchar(std::isfinite(value) ? std::clamp(std::lround((value - low) * scale), 0L, 255L) : 0);
    });
    if (!read)
        return read;

    // True exactly when an extra sample was kept among the channels.
    const bool alpha = channels > colours;
    image = QImage(int(page.Width), int(page.Height),
                   alpha ? (page.AssociatedAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32)
                         : colours == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull())
        return NoMemory(page);
    const uchar* in = samples.data();
    for (int y = 0; y < image.height(); ++y) {
        uchar* greyRow = image.scanLine(y);
        QRgb* row = reinterpret_cast<QRgb*>(greyRow);
        for (int x = 0; x < image.width(); ++x, in += channels) {
            // Grey pages give all three colours the one sample.
            int r = in[0], g = r, b = r;
            if (page.Photometric == PHOTOMETRIC_MINISWHITE)
                r = g = b = 255 - in[0];
            else if (colours == 3)
                g = in[1], b = in[2];
            else if (colours == 4) {
                // CMYK becomes RGB by taking away each ink and then darkening by K: with C at 0
                // and K at 128, white is 127 and red is 255 * 127 / 255 = 127.
                const int white = 255 - in[3];
                r = (255 - in[0]) * white / 255;
                g = (255 - in[1]) * white / 255;
                b = (255 - in[2]) * white / 255;
            }
            // The grey format holds one byte a pixel and is written through greyRow; the other
            // formats take one QRgb a pixel.
            if (image.format() == QImage::Format_Grayscale8)
                greyRow[x] = uchar(r);
            else
                row[x] = qRgba(r, g, b, alpha ? in[colours] : 255);
        }
    }
    // Associated-alpha samples were written in as premultiplied colour, so this conversion yields
    // straight alpha.
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32);
    return TImageStatus::Ok();
}

// Takes every page the other decoders refuse; libtiff first says whether its RGBA conversion can
// handle the page, and its refusal text becomes the failure message.
TImageStatus ReadThroughRgba(const TTiffFile& file, const TPageInfo& page, QImage& image)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(file.Tiff(), message))
        return file.Failure("read", QString::fromLocal8Bit(message));
    // The 32-bit image has no row padding, so its bits form the contiguous width by height raster
    // of uint32 that libtiff fills in place.
    image = QImage(int(page.Width), int(page.Height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return NoMemory(page);
    auto* raster = reinterpret_cast<uint32_t*>(image.bits());
    // ORIENTATION_TOPLEFT puts the first raster row at the top of the image; the final 1 makes
    // libtiff stop at the first error.
    if (!TIFFReadRGBAImageOriented(file.Tiff(), page.Width, page.Height, raster, ORIENTATION_TOPLEFT, 1))
        return file.Failure("read", QStringLiteral("the page is damaged."));
    // libtiff packs A, B, G, R from the high byte down.
    const qsizetype count = qsizetype(page.Width) * page.Height;
    for (qsizetype i = 0; i < count; ++i)
        raster[i] = qRgba(TIFFGetR(raster[i]), TIFFGetG(raster[i]), TIFFGetB(raster[i]), TIFFGetA(raster[i]));
    // The raster is treated as premultiplied; pages without an extra sample become opaque RGB32.
    image = image.convertToFormat(page.HasExtraSample ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return TImageStatus::Ok();
}

// How a page is stored when written.
enum class TSampleLayout { Bilevel, Grey, Rgb, Rgba };

// These extensions make WritePage force G3 compression and SetResolutionTags fall back to fax
// resolutions.
bool IsFaxExtension(const QString& ext)
{
    return ext == QLatin1String(".fax") || ext == QLatin1String(".g3n") || ext == QLatin1String(".g3f");
}

// Bilevel rows as MINISWHITE stores them: a set bit is black.
std::vector<QByteArray> BilevelRows(const QImage& image)
{
    // After conversion the colour table decides which bit value is dark, as black may sit at
    // either index.
    const QImage mono = image.convertToFormat(QImage::Format_Mono);
    const QList<QRgb> table = mono.colorTable();
    // An image without a colour table counts 0 as dark.
    const bool zeroIsDark = table.size() < 1 || qGray(table[0]) < 128;
    const bool oneIsDark = table.size() >= 2 && qGray(table[1]) < 128;
    const int bytes = (mono.width() + 7) / 8;
    std::vector<QByteArray> rows;
    rows.reserve(mono.height());
    for (int y = 0; y < mono.height(); ++y) {
        // Only the bytes that hold pixels are copied; QImage pads its rows to 32 bits.
        QByteArray row(reinterpret_cast<const char*>(mono.constScanLine(y)), bytes);
        // Each output bit is set when its source value is dark: with the table {white, black} the
        // byte passes unchanged, with {black, white} it is inverted, and when both or neither
        // entry is dark every bit becomes 1 or 0.
        for (char& byte : row)
            byte = char((oneIsDark ? byte : 0) | (zeroIsDark ? ~byte : 0));
        rows.push_back(row);
    }
    return rows;
}

// Turns the picture into one byte array a row, in exactly the sample layout SetLayoutTags
// declares.
std::vector<QByteArray> SampleRows(const QImage& image, TSampleLayout layout)
{
    if (layout == TSampleLayout::Bilevel)
        return BilevelRows(image);
    const QImage::Format format = layout == TSampleLayout::Grey  ? QImage::Format_Grayscale8
                                  : layout == TSampleLayout::Rgb ? QImage::Format_RGB888
                                                                 : QImage::Format_RGBA8888;
    // RGBA8888 is straight alpha in R, G, B, A byte order, matching the unassociated extra sample
    // SetLayoutTags writes.
    const QImage converted = image.convertToFormat(format);
    const int bytes = converted.width() * (layout == TSampleLayout::Grey ? 1 : layout == TSampleLayout::Rgb ? 3 : 4);
    std::vector<QByteArray> rows;
    rows.reserve(converted.height());
    for (int y = 0; y < converted.height(); ++y)
        rows.emplace_back(reinterpret_cast<const char*>(converted.constScanLine(y)), bytes);
    return rows;
}

// Declares the page's samples: bilevel as 1-bit MINISWHITE, grey as 8-bit MINISBLACK, colour as
// 8-bit RGB with one unassociated alpha sample for Rgba; the rows from SampleRows must agree.
void SetLayoutTags(TIFF* tif, TSampleLayout layout)
{
    const bool bilevel = layout == TSampleLayout::Bilevel;
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bilevel ? 1 : 8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL,
                 uint16_t(layout == TSampleLayout::Rgba ? 4 : layout == TSampleLayout::Rgb ? 3 : 1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 uint16_t(bilevel ? PHOTOMETRIC_MINISWHITE
                                  : layout == TSampleLayout::Grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB));
    if (layout == TSampleLayout::Rgba) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
}

void SetResolutionTags(TIFF* tif, const TIOParams& params, const QString& ext)
{
    // A missing Y resolution takes X's value.
    double x = params.DpiX, y = params.DpiY > 0 ? params.DpiY : params.DpiX;
    if (x <= 0 && IsFaxExtension(ext)) {
        // Fax pages state the fax resolutions: normal for ".g3n", fine otherwise.
        x = 204;
        y = ext == QLatin1String(".g3n") ? 98 : 196;
    }
    // Without a resolution and outside the fax extensions, no resolution tags are written at all.
    if (x <= 0)
        return;
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(x));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(y));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
}

// Writes picture as page page of pageCount into the directory libtiff has open, then closes that
// directory so that a following call starts the next page.
TImageStatus WritePage(const TTiffFile& file, const TPicture& picture, const QString& ext, int page, int pageCount)
{
    const QImage& image = picture.Image;
    if (image.isNull())
        return TImageStatus::Failed(QStringLiteral("There is no picture to write."));
    if (TImageStatus sane = CheckPictureDimensions(image.width(), image.height()); !sane)
        return sane;
    // Fax extensions always get G3, whatever compression the picture asks for.
    TTiffCompression compression = IsFaxExtension(ext) ? TTiffCompression::FaxG3 : picture.Params.TiffCompression;
    const bool fax = compression == TTiffCompression::FaxG3 || compression == TTiffCompression::FaxG4;
    const bool mono = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    TSampleLayout layout = TSampleLayout::Rgb;
    // Fax always needs 1 bit; a bilevel picture stays 1 bit unless JPEG is asked for, which codes
    // no 1-bit samples, and then goes out as RGB.
    if (fax || (mono && compression != TTiffCompression::Jpeg))
        layout = TSampleLayout::Bilevel;
    else if (image.format() == QImage::Format_Grayscale8)
        layout = TSampleLayout::Grey;
    else if (image.hasAlphaChannel())
        layout = TSampleLayout::Rgba;
    // libtiff's JPEG coding has no room for the alpha channel: keep the pixels losslessly instead.
    if (compression == TTiffCompression::Jpeg && layout == TSampleLayout::Rgba)
        compression = TTiffCompression::Lzw;

    TIFF* tif = file.Tiff();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    SetLayoutTags(tif, layout);
    // Compression is set before the predictor and JPEG quality, which libtiff accepts only once
    // the matching codec is chosen.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, CompressionTag(compression));
    // The horizontal predictor is used only on 8-bit samples; bilevel rows go without it.
    if (layout != TSampleLayout::Bilevel
        && (compression == TTiffCompression::Lzw || compression == TTiffCompression::Deflate))
        TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    if (compression == TTiffCompression::Jpeg)
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, std::clamp(picture.Params.JpegQuality, 1, 100));
    // libtiff reckons the strip height from the width and sample tags set above, so this must come
    // after them.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    SetResolutionTags(tif, picture.Params, ext);
    // A single page gets neither a page number nor a subfile type.
    if (pageCount > 1) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pageCount));
    }
    // libtiff may encode a row in place, so each row is its own copy.
    std::vector<QByteArray> rows = SampleRows(image, layout);
    for (int y = 0; y < int(rows.size()); ++y)
        if (TIFFWriteScanline(tif, rows[y].data(), uint32_t(y), 0) < 0)
            return file.Failure("written", QStringLiteral("row %1 failed.").arg(y + 1));
    // Writing the directory ends the page; on the same open file libtiff starts a fresh directory
    // for the next WritePage.
    if (!TIFFWriteDirectory(tif))
        return file.Failure("written", QStringLiteral("page %1 failed.").arg(page + 1));
    return TImageStatus::Ok();
}

} // namespace

// Data under the fax extensions that lacks a TIFF header is read as raw fax.
QStringList TTiffCodec::Extensions() const
{
    return {QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".fax"), QStringLiteral(".g3n"),
            QStringLiteral(".g3f")};
}

// Accepts "II" little-endian and "MM" big-endian headers, with 42 for classic TIFF or 43 for
// BigTIFF stored in that header's byte order.
bool TTiffCodec::Sniff(const QByteArray& head) const
{
    return head.startsWith(QByteArrayView("II*\0", 4)) || head.startsWith(QByteArrayView("MM\0*", 4))
        || head.startsWith(QByteArrayView("II+\0", 4)) || head.startsWith(QByteArrayView("MM\0+", 4));
}

// Data without a TIFF header is taken as raw fax, with no image asked for. Otherwise only page 0
// is opened, inside its own block so the file is finished with before the device goes back to its
// start position, where Read can begin afresh.
TImageStatus TTiffCodec::ReadHeader(QIODevice& in, TIOParams& params) const
{
    if (!Sniff(in.peek(4)))
        return ReadRawFax(PeekRest(in), nullptr, params);
    const qint64 start = in.pos();
    TImageStatus status = TImageStatus::Ok();
    {
        // The "m" mode flag stops libtiff from memory-mapping the file.
        const TTiffFile file(in, "rm");
        status = OpenPage(file, 0, params);
    }
    in.seek(start);
    return status;
}

// The raw fax path has a single frame and decodes into a separate picture, so the caller's picture
// changes only on success; the TIFF path likewise fills picture only after decoding worked.
TImageStatus TTiffCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    if (!Sniff(in.peek(4))) {
        if (frameIndex != 0)
            return NoSuchFrame(frameIndex);
        TPicture fax;
        if (TImageStatus status = ReadRawFax(PeekRest(in), &fax.Image, fax.Params); !status)
            return status;
        picture = std::move(fax);
        progress.Step(100);
        return TImageStatus::Ok();
    }
    const TTiffFile file(in, "rm");
    TIOParams params;
    if (TImageStatus opened = OpenPage(file, frameIndex, params); !opened)
        return opened;
    const TPageInfo page = ReadPageInfo(file.Tiff());
    QImage image;
    // The first decoder that fits wins: untiled plain layouts, then wide samples, then libtiff's
    // RGBA conversion.
    const TImageStatus decoded = IsPlainLayout(page) && !TIFFIsTiled(file.Tiff()) ? ReadPlain(file, page, image)
                                 : IsWideLayout(page)                             ? ReadWide(file, page, image)
                                                                                   : ReadThroughRgba(file, page, image);
    if (!decoded)
        return decoded;
    // Follows the decoded image rather than the extra-sample tag OpenPage went by.
    params.HasAlpha = image.hasAlphaChannel();
    picture.Image = std::move(image);
    picture.Params = std::move(params);
    progress.Step(100);
    return TImageStatus::Ok();
}

// Writes the picture as page 0 of 1, so no page-number tags are set.
TImageStatus TTiffCodec::Write(QIODevice& out, const QString& ext, const TPicture& picture,
                               const TProgress& progress) const
{
    const TTiffFile file(out, "w");
    if (!file)
        return file.Failure("written", QStringLiteral("it cannot be created."));
    return FinishSingleWrite(WritePage(file, picture, ext, 0, 1), progress);
}

TImageStatus TTiffCodec::WriteFrames(QIODevice& out, const QString& ext, const TFrameList& frames,
                                     const TProgress& progress) const
{
    // libtiff reads back the directory chain to append a page, which a write-only device cannot
    // give: such a device gets the whole file from memory.
    if (!out.isReadable()) {
        // The recursive call gets a readable buffer and so takes the direct path below; the
        // caller's device receives the bytes only after every page was written.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        const TImageStatus status = WriteFrames(buffer, ext, frames, progress);
        if (status && out.write(bytes) != bytes.size())
            return TImageStatus::Failed(QStringLiteral("The TIFF file cannot be written: %1").arg(out.errorString()));
        return status;
    }
    const TTiffFile file(out, "w");
    if (!file)
        return file.Failure("written", QStringLiteral("it cannot be created."));
    // Every frame shares this count, so each page's number tag states the same total.
    const int pageCount = int(frames.size());
    return WriteEachFrame(frames, progress,
                          [&](int i, const TPicture& frame) { return WritePage(file, frame, ext, i, pageCount); });
}

// Pages written into memory, so that the metadata can be carried into the first before the
// others follow it.
TImageStatus TTiffCodec::WriteFile(QIODevice& out, const QString& ext, const TSaveJob& job,
                                   const TProgress& progress) const
{
    // Without a metadata source the base class writes the file as usual.
    if (job.MetadataFrom.isEmpty())
        return TImageCodec::WriteFile(out, ext, job, progress);
    // With no frame list the single picture is the only page.
    const TFrameList pages = job.Frames.isEmpty() ? TFrameList{job.Picture} : job.Frames;
    const int pageCount = int(pages.size());
    QByteArray bytes;
    {
        // The first page is written in its own block, so its TTiffFile has ended before the bytes
        // are handed to CarryTiffMetadata.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        const TTiffFile file(buffer, "w");
        if (!file)
            return file.Failure("written", QStringLiteral("it cannot be created."));
        if (TImageStatus first = WritePage(file, pages.first(), ext, 0, pageCount); !first)
            return first;
    }
    if (TImageStatus carried = CarryTiffMetadata(job.MetadataFrom, bytes); !carried)
        return carried;
    TImageStatus status = TImageStatus::Ok();
    if (pageCount > 1) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        // "a" reopens the same bytes to append the remaining pages after the one carrying the
        // metadata; their page numbers start at 1.
        const TTiffFile file(buffer, "a");
        if (!file)
            return file.Failure("written", QStringLiteral("its pages cannot be added."));
        status = WriteEachFrame(pages.mid(1), progress,
                                [&](int i, const TPicture& page) { return WritePage(file, page, ext, i + 1, pageCount); });
    }
    if (!status)
        return status;
    // Nothing reaches out until every page and the metadata are in the bytes.
    if (out.write(bytes) != bytes.size())
        return TImageStatus::Failed(QStringLiteral("The TIFF file cannot be written: %1").arg(out.errorString()));
    // FinishSingleWrite is called only for a one-page file.
    return pageCount > 1 ? status : FinishSingleWrite(status, progress);
}

// Changes the IPTC of the first page only: the whole file is read into memory, edited there, and
// written back over the file only when every step worked, so any failure leaves the file on disk
// as it was.
TImageStatus TTiffCodec::WriteIptc(const QString& path, const QList<TIptcItem>& items) const
{
    QFile source;
    if (QString error; !OpenFileForReading(source, path, &error))
        return TImageStatus::Failed(QStringLiteral("Cannot open %1: %2").arg(path, error));
    QByteArray bytes = source.readAll();
    source.close();
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        // "r+" opens the in-memory copy for update, so the existing directories can be changed.
        const TTiffFile file(buffer, "r+");
        if (!file || !TIFFSetDirectory(file.Tiff(), 0))
            return file.Failure("written", QStringLiteral("it is not a TIFF file."));
        SetTiffIptc(file.Tiff(), items);
        // The first page's directory is written anew at the end; its pixels and the other pages stay.
        if (!TIFFRewriteDirectory(file.Tiff()))
            return file.Failure("written", QStringLiteral("its first page cannot be rewritten."));
    }
    QString error;
    if (!ReplaceFileContents(path, bytes, &error))
        return TImageStatus::Failed(QStringLiteral("Cannot write %1: %2").arg(path, error));
    return TImageStatus::Ok();
}

} // namespace orv
