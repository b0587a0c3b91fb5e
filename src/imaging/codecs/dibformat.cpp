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

TImageStatus CheckBmpFile(QByteArrayView file, TBmpLayout& layout)
{
    TByteReader reader(file);
    if (reader.U8() != 'B' || reader.U8() != 'M')
        return Corrupt(QStringLiteral("the file has no BMP signature"));
    reader.Skip(8);
    const quint32 bitsOffset = reader.U32();
    const quint32 infoSize = reader.U32();
    if (!reader.Ok())
        return Truncated();
    qint64 width = 0, height = 0;
    int compression = BiRgb;
    quint32 colorsUsed = 0;
    if (infoSize == CoreHeaderSize) {
        width = reader.U16();
        height = reader.I16();
        reader.Skip(2);
        layout.BitsPerPixel = reader.U16();
    } else if (infoSize >= InfoHeaderSize && infoSize <= 4096) {
        width = reader.I32();
        height = reader.I32();
        reader.Skip(2);
        layout.BitsPerPixel = reader.U16();
        compression = int(reader.U32());
        reader.Skip(12);
        colorsUsed = reader.U32();
        reader.Skip(4);
        if (compression == BiAlphaBitfields || (infoSize >= 56 && compression == BiBitfields)) {
            reader.Skip(12);
            layout.HasAlpha = reader.U32() != 0;
        }
    } else {
        return Corrupt(QStringLiteral("its header size %1 is unknown").arg(infoSize));
    }
    if (!reader.Ok() || file.size() < FileHeaderSize + qint64(infoSize))
        return Truncated();
    height = qAbs(height);
    if (TImageStatus size = CheckPictureDimensions(width, height); !size)
        return size;
    layout.Width = int(width);
    layout.Height = int(height);

    const int bits = layout.BitsPerPixel;
    if (!QList<int>{1, 4, 8, 16, 24, 32}.contains(bits))
        return Corrupt(QStringLiteral("%1 bits per pixel are not supported").arg(bits));
    if (bits <= 8 && colorsUsed > (1u << bits))
        return Corrupt(QStringLiteral("its colour table is larger than its pixels can index"));
    if (bitsOffset < FileHeaderSize + infoSize || bitsOffset > file.size())
        return Truncated();

    switch (compression) {
    case BiRgb:
    case BiBitfields:
    case BiAlphaBitfields: {
        const qint64 stride = (width * bits + 31) / 32 * 4;
        if (bitsOffset + stride * height > file.size())
            return Truncated();
        return TImageStatus::Ok();
    }
    case BiRle8:
    case BiRle4:
        if (bits != (compression == BiRle8 ? 8 : 4))
            return Corrupt(QStringLiteral("its RLE compression does not fit %1 bits per pixel").arg(bits));
        return CheckRleStream(TByteReader(file, bitsOffset), layout.Width, layout.Height, compression == BiRle4);
    default:
        return Corrupt(QStringLiteral("its compression %1 is not supported").arg(compression));
    }
}

TImageStatus DecodeBmpFile(const QByteArray& file, QImage& image)
{
    TBmpLayout layout;
    if (TImageStatus status = CheckBmpFile(file, layout); !status)
        return status;
    QBuffer buffer;
    buffer.setData(file);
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
