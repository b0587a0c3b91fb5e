/*
 * Writes a QImage as a metafile holding only that bitmap. EncodeDib supplies the DIB header, with
 * any colour table, and the bits. Each writer then lays out the records field by field with
 * TByteWriter, so every size and offset field must agree with the bytes actually written after it.
 * The EMF wraps the DIB in one StretchDIBits record between the header and end records. The WMF
 * adds a placeable header and window records sized to the bitmap, then one StretchDIB record.
 */
#include "imaging/codecs/metafile/metafilewriter.h"

#include "imaging/codecs/bytewriter.h"
#include "imaging/codecs/dibformat.h"

#include <QtEndian>

#include <cmath>
#include <tuple>

namespace orv {

namespace {

// The plain-copy raster operation, written into the blit record of both formats.
constexpr quint32 SrcCopy = 0x00CC0020;
// The reference device of the EMF header: a 20 x 15 inch screen at 96 dpi.
constexpr int DeviceWidth = 1920, DeviceHeight = 1440;
constexpr int DeviceWidthMm = 508, DeviceHeightMm = 381;
// One pixel at 96 dpi in hundredths of a millimetre, the unit of the EMF frame: 2540 / 96 ≈ 26.46,
// so a 100-pixel width gives a frame of 2646.
constexpr double HundredthMmPerPixel = 2540.0 / 96;

} // namespace

QByteArray WriteEmfBitmap(const QImage& image)
{
    const TDib dib = EncodeDib(image);
    const int width = image.width(), height = image.height();
    constexpr int headerSize = 108;
    constexpr int blitFieldsSize = 80;
    constexpr int eofSize = 20;
    // Sizes are fixed up front so the header can state the file total: 108 header bytes, 80 bytes
    // of blit fields plus the DIB, and 20 end bytes.
    const qsizetype blitSize = blitFieldsSize + dib.Header.size() + dib.Bits.size();

    TByteWriter w;
    // EMR_HEADER
    w.U32(1);
    w.U32(headerSize);
    // Pixel bounds are inclusive, hence width - 1; the frame just below uses the full size.
    for (const int value : {0, 0, width - 1, height - 1})
        w.I32(value);
    for (const double value : {0.0, 0.0, width * HundredthMmPerPixel, height * HundredthMmPerPixel})
        w.I32(qint32(std::lround(value)));
    w.U32(0x464D4520);
    w.U32(0x00010000);
    w.U32(quint32(headerSize + blitSize + eofSize));
    // Must match the three records written: header, blit, end.
    w.U32(3);  // records
    w.U16(1);  // handles: slot 0 only
    w.U16(0);
    w.U32(0);  // no description
    w.U32(0);
    w.U32(0);  // no palette
    w.I32(DeviceWidth);
    w.I32(DeviceHeight);
    w.I32(DeviceWidthMm);
    w.I32(DeviceHeightMm);
    w.U32(0);  // no pixel format
    w.U32(0);
    w.U32(0);  // no OpenGL
    w.I32(DeviceWidthMm * 1000);
    w.I32(DeviceHeightMm * 1000);
    // EMR_STRETCHDIBITS
    w.U32(81);
    w.U32(quint32(blitSize));
    for (const int value : {0, 0, width - 1, height - 1})
        w.I32(value);
    // The destination size is not here; it follows the DIB fields.
    for (const int value : {0, 0, 0, 0, width, height}) // dest, source origin, source size
        w.I32(value);
    w.U32(blitFieldsSize);
    w.U32(quint32(dib.Header.size()));
    // Offsets count from the record's start: the DIB header comes right after the 80 field bytes,
    // the bits right after the header.
    w.U32(quint32(blitFieldsSize + dib.Header.size()));
    w.U32(quint32(dib.Bits.size()));
    w.U32(0); // DIB_RGB_COLORS
    w.U32(SrcCopy);
    w.I32(width);
    w.I32(height);
    w.Bytes(dib.Header);
    w.Bytes(dib.Bits);
    // EMR_EOF
    w.U32(14);
    w.U32(eofSize);
    w.U32(0);
    w.U32(16);
    w.U32(eofSize);
    return w.Data();
}

TImageStatus WriteWmfBitmap(const QImage& image, QByteArray& file)
{
    const int width = image.width(), height = image.height();
    // Coordinates are signed 16-bit, so larger sides are refused before anything is encoded.
    if (width > 32767 || height > 32767)
        return TImageStatus::Failed(QStringLiteral("The picture is too large for a WMF file (32767 pixels a side at most)."));
    const TDib dib = EncodeDib(image);

    TByteWriter w;
    // Placeable header, with the checksum of its first ten words.
    w.U32(0x9AC6CDD7);
    w.U16(0);
    for (const int value : {0, 0, width, height})
        w.I16(qint16(value));
    // 96 units per inch, the player's ScreenDpi, so one unit is one pixel.
    w.U16(96);
    w.U32(0);
    quint16 checksum = 0;
    // XORs the ten 16-bit words written so far, which is the whole placeable header before this
    // field.
    for (int i = 0; i < 10; ++i)
        checksum ^= qFromLittleEndian<quint16>(w.Data().constData() + i * 2);
    w.U16(checksum);

    // Sizes are in 16-bit words: 6 bytes of size and function plus 22 of fields plus the DIB. The
    // file is the 9-word header, two 5-word window records, this record and the 3-word end record.
    const qsizetype stretchWords = (6 + 22 + dib.Header.size() + dib.Bits.size()) / 2;
    const qsizetype fileWords = 9 + 5 + 5 + stretchWords + 3;
    // META_HEADER
    w.U16(1);
    w.U16(9);
    w.U16(0x0300);
    w.U32(quint32(fileWords));
    w.U16(0);
    // The largest record, which is the StretchDIB one; no objects are used.
    w.U32(quint32(stretchWords));
    w.U16(0);
    // META_SETWINDOWORG, META_SETWINDOWEXT (y before x)
    for (const auto& [function, y, x] : {std::tuple{0x020B, 0, 0}, std::tuple{0x020C, height, width}}) {
        w.U32(5);
        w.U16(quint16(function));
        w.I16(qint16(y));
        w.I16(qint16(x));
    }
    // META_STRETCHDIB: rop, colour usage, source and destination rectangles last to first.
    w.U32(quint32(stretchWords));
    w.U16(0x0F43);
    w.U32(SrcCopy);
    w.U16(0);
    // Last to first: source height, width, y, x, then destination height, width, y, x.
    for (const int value : {height, width, 0, 0, height, width, 0, 0})
        w.I16(qint16(value));
    w.Bytes(dib.Header);
    w.Bytes(dib.Bits);
    // META_EOF
    w.U32(3);
    w.U16(0);
    file = w.Data();
    return TImageStatus::Ok();
}

} // namespace orv
