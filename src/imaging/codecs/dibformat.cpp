#include "imaging/codecs/dibformat.h"

#include "imaging/codecs/bytereader.h"
#include "imaging/codecs/bytewriter.h"
#include "imaging/codecs/codecstatus.h"
#include "imaging/imagelimits.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace orv {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int CoreHeaderSize = 12;
constexpr int InfoHeaderSize = 40;
constexpr int Os2HeaderSize = 16;
constexpr int Os2LongHeaderSize = 64;

enum TCompression { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiAlphaBitfields = 6 };

TImageStatus Corrupt(const QString& reason)
{
    return CorruptPicture(QStringLiteral("BMP"), reason);
}

TImageStatus Truncated()
{
    return Corrupt(QStringLiteral("the file is truncated"));
}

// Walks an RLE4/RLE8 stream without drawing it: every run must stay inside the picture and the
// stream must reach its end-of-bitmap mark before the file ends.
TImageStatus CheckRleStream(TByteReader reader, int width, int height, bool fourBit)
{
    int x = 0, y = 0;
    while (true) {
        const int count = reader.U8();
        const int value = reader.U8();
        if (!reader.Ok())
            return Truncated();
        if (count > 0) {
            if (x + count > width || y >= height)
                return Corrupt(QStringLiteral("an RLE run passes the end of a line"));
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return TImageStatus::Ok();
        case 2: { // delta
            x += reader.U8();
            y += reader.U8();
            if (!reader.Ok())
                return Truncated();
            if (x > width || y > height)
                return Corrupt(QStringLiteral("an RLE move passes the end of the picture"));
            break;
        }
        default: { // absolute run of value pixels, padded to a word
            if (x + value > width || y >= height)
                return Corrupt(QStringLiteral("an RLE run passes the end of a line"));
            const int bytes = fourBit ? (value + 1) / 2 : value;
            reader.Skip(bytes + (bytes & 1));
            if (!reader.Ok())
                return Truncated();
            x += value;
            break;
        }
        }
        if (y > height)
            return Corrupt(QStringLiteral("the RLE data passes the end of the picture"));
    }
}

} // namespace

namespace {

// What a BMP file's headers (or a bare DIB's) say, and where its parts lie.
struct TDibHeader {
    qsizetype InfoStart = FileHeaderSize; ///< 0 for a DIB without the file header
    quint32 InfoSize = 0;
    qint64 Width = 0;
    qint64 Height = 0; ///< negative when the rows are stored top-down
    int BitsPerPixel = 0;
    int Compression = BiRgb;
    quint32 Masks[4] = {}; ///< red, green, blue, alpha: with BI_BITFIELDS
    qsizetype PaletteStart = 0;
    int PaletteEntrySize = 4;
    quint32 PaletteCount = 0;
    qint64 BitsOffset = 0;
};

bool HasMasks(const TDibHeader& dib)
{
    return dib.Compression == BiBitfields || dib.Compression == BiAlphaBitfields;
}

// The headers, checked for what can be judged without the pixel data.
TImageStatus ParseDibHeader(QByteArrayView file, TDibHeader& dib)
{
    TByteReader reader(file);
    const bool hasFileHeader = file.startsWith("BM");
    quint32 bitsOffset = 0;
    if (hasFileHeader) {
        reader.Skip(10);
        bitsOffset = reader.U32();
    }
    dib.InfoStart = reader.Pos();
    dib.InfoSize = reader.U32();
    if (!reader.Ok())
        return Truncated();
    quint32 colorsUsed = 0;
    if (dib.InfoSize == CoreHeaderSize) {
        // OS/2 1.x: 16-bit sides and colours of three bytes.
        dib.Width = reader.U16();
        dib.Height = reader.I16();
        reader.Skip(2);
        dib.BitsPerPixel = reader.U16();
        dib.PaletteEntrySize = 3;
    } else if (dib.InfoSize == Os2HeaderSize || (dib.InfoSize >= InfoHeaderSize && dib.InfoSize <= 4096)) {
        // The OS/2 2.x header of 16 bytes is the start of the 40-byte one, the rest taken as zero;
        // the versions between (52, 56 and 64 bytes) and after (108, 124) only add fields.
        dib.Width = reader.I32();
        dib.Height = reader.I32();
        reader.Skip(2);
        dib.BitsPerPixel = reader.U16();
        if (dib.InfoSize >= InfoHeaderSize) {
            dib.Compression = int(reader.U32());
            reader.Skip(12);
            colorsUsed = reader.U32();
            reader.Skip(4);
        }
        // OS/2's 64-byte header gives 3 and 4 other meanings (Huffman, RLE24): not read.
        if (dib.InfoSize == Os2LongHeaderSize && dib.Compression > BiRle4)
            return Corrupt(QStringLiteral("its OS/2 compression %1 is not supported").arg(dib.Compression));
        if (HasMasks(dib)) {
            // Masks inside a header of 52 bytes or more, else right behind it.
            const int maskCount = dib.InfoSize >= 56 || dib.Compression == BiAlphaBitfields ? 4 : 3;
            if (dib.InfoSize < 52)
                reader.Seek(dib.InfoStart + dib.InfoSize);
            for (int i = 0; i < maskCount; ++i)
                dib.Masks[i] = reader.U32();
        }
    } else {
        return Corrupt(QStringLiteral("its header size %1 is unknown").arg(dib.InfoSize));
    }
    if (!reader.Ok() || file.size() < dib.InfoStart + qint64(dib.InfoSize))
        return Truncated();
    if (TImageStatus size = CheckPictureDimensions(dib.Width, qAbs(dib.Height)); !size)
        return size;
    const int bits = dib.BitsPerPixel;
    if (!QList<int>{1, 4, 8, 16, 24, 32}.contains(bits))
        return Corrupt(QStringLiteral("%1 bits per pixel are not supported").arg(bits));
    if (bits <= 8 && colorsUsed > (1u << bits))
        return Corrupt(QStringLiteral("its colour table is larger than its pixels can index"));
    if (dib.Height < 0 && dib.Compression != BiRgb && !HasMasks(dib))
        return Corrupt(QStringLiteral("compressed rows cannot be stored top-down"));
    dib.PaletteStart = dib.InfoStart + dib.InfoSize;
    if (dib.InfoSize == InfoHeaderSize && HasMasks(dib))
        dib.PaletteStart += dib.Compression == BiAlphaBitfields ? 16 : 12;
    dib.PaletteCount = bits <= 8 ? (colorsUsed ? colorsUsed : 1u << bits) : 0;
    // A bare DIB's pixels follow its colour table.
    dib.BitsOffset = hasFileHeader ? qint64(bitsOffset) : dib.PaletteStart + qint64(dib.PaletteCount) * dib.PaletteEntrySize;
    return TImageStatus::Ok();
}

qint64 Stride(const TDibHeader& dib)
{
    return (dib.Width * dib.BitsPerPixel + 31) / 32 * 4;
}

// The headers and the pixel data that the file really holds (offset + stride x height for plain
// bitmaps, a complete stream that stays inside the picture for RLE4/RLE8).
TImageStatus CheckDib(QByteArrayView file, TDibHeader& dib)
{
    if (TImageStatus status = ParseDibHeader(file, dib); !status)
        return status;
    const qint64 height = qAbs(dib.Height);
    if (dib.BitsOffset < dib.PaletteStart || dib.BitsOffset > file.size())
        return Truncated();
    switch (dib.Compression) {
    case BiRgb:
    case BiBitfields:
    case BiAlphaBitfields:
        if (dib.BitsOffset + Stride(dib) * height > file.size())
            return Truncated();
        return TImageStatus::Ok();
    case BiRle8:
    case BiRle4:
        if (dib.BitsPerPixel != (dib.Compression == BiRle8 ? 8 : 4))
            return Corrupt(QStringLiteral("its RLE compression does not fit %1 bits per pixel").arg(dib.BitsPerPixel));
        return CheckRleStream(TByteReader(file, dib.BitsOffset), int(dib.Width), int(height), dib.Compression == BiRle4);
    default:
        return Corrupt(QStringLiteral("its compression %1 is not supported").arg(dib.Compression));
    }
}

void FillLayout(const TDibHeader& dib, TBmpLayout& layout)
{
    layout.Width = int(dib.Width);
    layout.Height = int(qAbs(dib.Height));
    layout.BitsPerPixel = dib.BitsPerPixel;
    layout.HasAlpha = HasMasks(dib) && dib.Masks[3] != 0;
}

// Whether Qt's reader takes the file as it is: the Windows headers it knows, rows bottom-up.
bool QtReadsAsItIs(QByteArrayView file, const TDibHeader& dib)
{
    const bool knownHeader = dib.InfoSize == CoreHeaderSize || dib.InfoSize == InfoHeaderSize
        || dib.InfoSize == 108 || dib.InfoSize == 124;
    return file.startsWith("BM") && knownHeader && dib.Height > 0 && dib.Compression != BiAlphaBitfields;
}

// The same picture as a BMP file that Qt reads: a 40-byte header (a 108-byte one where there is
// an alpha mask), colours of four bytes, rows bottom-up.
QByteArray NormalBmpFile(QByteArrayView file, const TDibHeader& dib)
{
    const bool alpha = HasMasks(dib) && dib.Masks[3] != 0;
    const qint64 height = qAbs(dib.Height);
    TByteWriter header;
    header.U32(alpha ? 108 : InfoHeaderSize);
    header.I32(qint32(dib.Width));
    header.I32(qint32(height));
    header.U16(1);
    header.U16(quint16(dib.BitsPerPixel));
    header.U32(quint32(HasMasks(dib) ? BiBitfields : dib.Compression));
    header.U32(0);
    header.I32(0);
    header.I32(0);
    header.U32(dib.PaletteCount);
    header.U32(0);
    if (HasMasks(dib))
        for (int i = 0; i < (alpha ? 4 : 3); ++i)
            header.U32(dib.Masks[i]);
    if (alpha)
        header.Bytes(QByteArray(108 - 56, '\0')); // colour space, end points and gammas unset
    TByteReader palette(file, dib.PaletteStart);
    for (quint32 i = 0; i < dib.PaletteCount; ++i) {
        const QByteArrayView entry = palette.Bytes(dib.PaletteEntrySize);
        header.Bytes(entry.isEmpty() ? QByteArrayView("\0\0\0", 3) : entry.first(3));
        header.U8(0);
    }
    QByteArray bits;
    if (dib.Compression == BiRle8 || dib.Compression == BiRle4) {
        bits = file.sliced(dib.BitsOffset).toByteArray();
    } else {
        const qsizetype stride = qsizetype(Stride(dib));
        bits.reserve(stride * height);
        for (qint64 row = 0; row < height; ++row) {
            const qint64 stored = dib.Height < 0 ? height - 1 - row : row;
            bits += file.sliced(dib.BitsOffset + stored * stride, stride);
        }
    }
    return BmpFileFromDib(header.Data(), bits);
}

} // namespace

TImageStatus CheckBmpFile(QByteArrayView file, TBmpLayout& layout)
{
    TDibHeader dib;
    if (TImageStatus status = CheckDib(file, dib); !status)
        return status;
    FillLayout(dib, layout);
    return TImageStatus::Ok();
}

TImageStatus ReadBmpLayout(QByteArrayView head, TBmpLayout& layout)
{
    TDibHeader dib;
    if (TImageStatus status = ParseDibHeader(head, dib); !status)
        return status;
    FillLayout(dib, layout);
    return TImageStatus::Ok();
}

TImageStatus NormaliseBmpFile(const QByteArray& file, QByteArray& normal, TBmpLayout& layout)
{
    TDibHeader dib;
    if (TImageStatus status = CheckDib(file, dib); !status)
        return status;
    FillLayout(dib, layout);
    normal = QtReadsAsItIs(file, dib) ? file : NormalBmpFile(file, dib);
    return TImageStatus::Ok();
}

TImageStatus DecodeBmpFile(const QByteArray& file, QImage& image)
{
    QByteArray normal;
    TBmpLayout layout;
    if (TImageStatus status = NormaliseBmpFile(file, normal, layout); !status)
        return status;
    QBuffer buffer(&normal);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAllocationLimit(int(MaxPicturePixels * 4 / (1024 * 1024)));
    image = reader.read();
    if (image.isNull())
        return Corrupt(reader.errorString());
    return TImageStatus::Ok();
}

QByteArray BmpFileFromDib(QByteArrayView header, QByteArrayView bits)
{
    TByteWriter w;
    w.U8('B');
    w.U8('M');
    w.U32(quint32(FileHeaderSize + header.size() + bits.size()));
    w.U32(0);
    w.U32(quint32(FileHeaderSize + header.size()));
    w.Bytes(header);
    w.Bytes(bits);
    return w.Data();
}

TDib EncodeDib(const QImage& image)
{
    // Flattened onto white: a DIB in a metafile has no alpha.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    const int stride = (image.width() * 3 + 3) & ~3;
    TByteWriter header;
    header.U32(InfoHeaderSize);
    header.I32(image.width());
    header.I32(image.height());
    header.U16(1);
    header.U16(24);
    header.U32(BiRgb);
    header.U32(quint32(stride * image.height()));
    header.I32(3780); // 96 dpi in pixels per metre
    header.I32(3780);
    header.U32(0);
    header.U32(0);
    QByteArray bits(qsizetype(stride) * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(flat.constScanLine(image.height() - 1 - y));
        char* row = bits.data() + qsizetype(stride) * y;
        for (int x = 0; x < image.width(); ++x) {
            row[x * 3] = char(qBlue(pixels[x]));
            row[x * 3 + 1] = char(qGreen(pixels[x]));
            row[x * 3 + 2] = char(qRed(pixels[x]));
        }
    }
    return {header.Data(), bits};
}

} // namespace orv
