/*
 * Reads and writes PCX pictures. ParseHeader checks the fixed 128-byte header into a TPcxHeader
 * that both ReadHeader and Read use. Read splits off the trailing 256-colour palette when the
 * layout has one, and checks that the data could hold the promised lines. It then builds the image
 * in the format MakeImage picks, and passes each line from TPcxLineDecoder through UnpackLine into
 * a scan line. Write turns palette pictures into 8-bit indexed data and everything else into three
 * 8-bit planes. It RLE-encodes each plane line and appends the palette for indexed output.
 */
#include "imaging/codecs/pcxcodec.h"

#include "imaging/codecs/bytereader.h"
#include "imaging/codecs/bytewriter.h"
#include "imaging/codecs/codecstatus.h"
#include "imaging/imagelimits.h"

#include <QIODevice>

namespace orv {

namespace {

constexpr int HeaderSize = 128;
constexpr int PaletteSize = 769; // the 0x0C marker and 256 RGB triplets
constexpr quint8 PaletteMarker = 0x0C;
// The largest count that the six low bits of an RLE marker byte can hold (0x3F).
constexpr int MaxRun = 63;

struct TPcxHeader {
    int Version = 0;
    bool Rle = false;
    int BitsPerPixel = 0;
    int Planes = 0;
    int Width = 0;
    int Height = 0;
    int BytesPerLine = 0;
    int DpiX = 0;
    int DpiY = 0;
    QByteArrayView EgaPalette;

    // A decoded line holds BytesPerLine bytes for each plane, plane after plane; for example, 3
    // planes of 320 bytes give 960.
    int LineBytes() const { return BytesPerLine * Planes; }
    bool HasEndPalette() const { return BitsPerPixel == 8 && Planes == 1; }
    int OutputBits() const { return BitsPerPixel * Planes; }
    // 8 bits in 3 or 4 planes are direct colour, with the fourth plane used as alpha by MakeImage
    // and UnpackLine.
    bool TrueColor() const { return BitsPerPixel == 8 && Planes >= 3; }
};

TImageStatus Corrupt(const QString& reason)
{
    return CorruptPicture(QStringLiteral("PCX"), reason);
}

// The layouts that MakeImage and UnpackLine handle. 1 bit in 2 to 4 planes indexes up to 16
// colours from the header's EGA palette.
bool SupportedLayout(int bits, int planes)
{
    return (bits == 1 && planes >= 1 && planes <= 4) || (bits == 2 && planes == 1) || (bits == 4 && planes == 1)
        || (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
}

TImageStatus ParseHeader(QByteArrayView file, TPcxHeader& header)
{
    TByteReader reader(file);
    // Every read below falls inside the first 128 bytes, so this one check covers them all.
    if (file.size() < HeaderSize)
        return Corrupt(QStringLiteral("the file is truncated"));
    if (reader.U8() != 0x0A)
        return Corrupt(QStringLiteral("the file has no PCX signature"));
    header.Version = reader.U8();
    const int encoding = reader.U8();
    header.BitsPerPixel = reader.U8();
    const int xMin = reader.U16(), yMin = reader.U16(), xMax = reader.U16(), yMax = reader.U16();
    header.DpiX = reader.U16();
    header.DpiY = reader.U16();
    header.EgaPalette = reader.Bytes(48);
    // Skips the byte between the EGA palette and the plane count.
    reader.Skip(1);
    header.Planes = reader.U8();
    header.BytesPerLine = reader.U16();
    // 0 is plain data and 1 is RLE.
    if (encoding > 1)
        return Corrupt(QStringLiteral("its encoding %1 is unknown").arg(encoding));
    header.Rle = encoding == 1;
    if (!SupportedLayout(header.BitsPerPixel, header.Planes))
        return Corrupt(QStringLiteral("%1 bits in %2 planes are not supported").arg(header.BitsPerPixel).arg(header.Planes));
    // The bounds are inclusive: xMin 0 and xMax 639 give 640. Inverted bounds give zero or
    // negative sizes, which go to CheckPictureDimensions.
    header.Width = xMax - xMin + 1;
    header.Height = yMax - yMin + 1;
    if (TImageStatus size = CheckPictureDimensions(header.Width, header.Height); !size)
        return size;
    // UnpackLine reads each plane only up to the byte that holds the last pixel. This keeps those
    // reads inside the plane; for example, width 100 at 1 bit needs (100+7)/8 = 13 bytes.
    if (header.BytesPerLine < (header.Width * header.BitsPerPixel + 7) / 8)
        return Corrupt(QStringLiteral("its lines are shorter than its width"));
    return TImageStatus::Ok();
}

// Decodes the pixel data line by line. RLE runs may cross line ends, as some writers let them,
// but never the end of the picture.
class TPcxLineDecoder {
public:
    TPcxLineDecoder(QByteArrayView data, bool rle) : FData(data), FRle(rle) {}

    // Fills the whole line from the current run and fetches new runs as needed. A run longer than
    // the rest of the line carries into the next call. Returns false when the data ends before the
    // line is full.
    bool Next(QByteArray& line)
    {
        for (qsizetype filled = 0; filled < line.size();) {
            if (FRunLeft == 0 && !Fetch())
                return false;
            const qsizetype count = qMin<qsizetype>(FRunLeft, line.size() - filled);
            std::memset(line.data() + filled, FRunValue, size_t(count));
            filled += count;
            FRunLeft -= int(count);
        }
        return true;
    }
    // Called after the last line: an unfinished run means the data promised more bytes than the
    // picture holds.
    bool RunPastEnd() const { return FRunLeft > 0; }

private:
    bool Fetch()
    {
        if (FPos >= FData.size())
            return false;
        const quint8 byte = quint8(FData[FPos++]);
        // In RLE data, a byte with both top bits set is a marker: its low six bits are the count,
        // and the next byte is the value. For example, 0xC5 0x22 gives five bytes of 0x22. In
        // plain data, every byte is a literal.
        if (FRle && (byte & 0xC0) == 0xC0) {
            if (FPos >= FData.size())
                return false;
            // A 0xC0 marker gives a count of 0. Next then copies nothing and fetches again, so the
            // run is consumed without output.
            FRunLeft = byte & 0x3F;
            FRunValue = quint8(FData[FPos++]);
        } else {
            FRunLeft = 1;
            FRunValue = byte;
        }
        return true;
    }

    QByteArrayView FData;
    bool FRle;
    qsizetype FPos = 0;
    int FRunLeft = 0;
    quint8 FRunValue = 0;
};

// Reads count RGB triplets from the header's 48-byte palette. count is at most 16 here, because
// OutputBits is at most 4 for indexed layouts without the end palette.
QList<QRgb> EgaColors(const TPcxHeader& header, int count)
{
    QList<QRgb> colors;
    for (int i = 0; i < count; ++i)
        colors << qRgb(quint8(header.EgaPalette[i * 3]), quint8(header.EgaPalette[i * 3 + 1]),
                       quint8(header.EgaPalette[i * 3 + 2]));
    return colors;
}

QImage MakeImage(const TPcxHeader& header, QByteArrayView endPalette)
{
    // Direct colour gets a 32-bit format, with alpha only for 4 planes. A null image from a failed
    // allocation goes back to Read, which reports it.
    if (header.TrueColor())
        return QImage(header.Width, header.Height, header.Planes == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage image(header.Width, header.Height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    // Byte 0 of the end palette is the 0x0C marker, so triplet i starts at 1 + i * 3.
    if (header.HasEndPalette()) {
        QList<QRgb> colors;
        for (int i = 0; i < 256; ++i)
            colors << qRgb(quint8(endPalette[1 + i * 3]), quint8(endPalette[2 + i * 3]), quint8(endPalette[3 + i * 3]));
        image.setColorTable(colors);
    } else if (header.OutputBits() == 1) {
        // Monochrome pictures get fixed black and white, not the header palette.
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    } else {
        image.setColorTable(EgaColors(header, 1 << header.OutputBits()));
    }
    return image;
}

void UnpackLine(const TPcxHeader& header, const QByteArray& line, uchar* row)
{
    // Plane p's bytes start at p * BytesPerLine in the decoded line.
    const auto byteAt = [&](int plane, int index) { return quint8(line[plane * header.BytesPerLine + index]); };
    if (header.TrueColor()) {
        auto* pixels = reinterpret_cast<QRgb*>(row);
        for (int x = 0; x < header.Width; ++x)
            pixels[x] = qRgba(byteAt(0, x), byteAt(1, x), byteAt(2, x), header.Planes == 4 ? byteAt(3, x) : 255);
        return;
    }
    const int bits = header.BitsPerPixel;
    for (int x = 0; x < header.Width; ++x) {
        int index = 0;
        for (int plane = 0; plane < header.Planes; ++plane) {
            // Pixels are packed from the high bit down, and plane p supplies bits at p * bits of
            // the index. For example, with 1 bit in 4 planes at x = 10, the bit comes from byte 1
            // with shift 8 - 1 - 2 = 5, and plane 2's bit becomes index bit 2.
            const int bitPos = x * bits;
            const int shift = 8 - bits - bitPos % 8;
            index |= ((byteAt(plane, bitPos / 8) >> shift) & ((1 << bits) - 1)) << (plane * bits);
        }
        row[x] = uchar(index);
    }
}

void FillParams(const TPcxHeader& header, TIOParams& params)
{
    params.Format = QStringLiteral("PCX");
    params.Width = header.Width;
    params.Height = header.Height;
    // The total over all planes; for example, 1 bit in 4 planes reports 4.
    params.BitsPerPixel = header.OutputBits();
    params.HasAlpha = header.TrueColor() && header.Planes == 4;
    params.ImageCount = 1;
    // Many writers leave the screen size or nonsense here; only believe printer-like values.
    if (header.DpiX >= 10 && header.DpiY >= 10 && header.DpiX <= 10000 && header.DpiY <= 10000) {
        params.DpiX = header.DpiX;
        params.DpiY = header.DpiY;
    }
}

// Writes runs of up to 63 equal bytes as a marker and a value; for example, five 0x10 bytes become
// 0xC5 0x10. A single byte goes out literally unless its top bits are both set, because the
// decoder would read it as a marker; so a lone 0xC5 becomes 0xC1 0xC5.
void EncodeRle(const uchar* bytes, int count, TByteWriter& out)
{
    for (int i = 0; i < count;) {
        int run = 1;
        while (i + run < count && run < MaxRun && bytes[i + run] == bytes[i])
            ++run;
        if (run > 1 || (bytes[i] & 0xC0) == 0xC0)
            out.U8(quint8(0xC0 | run));
        out.U8(bytes[i]);
        i += run;
    }
}

// The formats that Write stores as 8-bit indexed data with the end palette.
bool IsPaletteImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return true;
    default:
        return false;
    }
}

QImage ToIndexed8(const QImage& image)
{
    // Grayscale8 is copied byte for byte under a 0 to 255 grey ramp, so each grey value becomes
    // the index of the same grey. The other palette formats go through Qt's conversion.
    if (image.format() != QImage::Format_Grayscale8)
        return image.convertToFormat(QImage::Format_Indexed8);
    QImage indexed(image.size(), QImage::Format_Indexed8);
    QList<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys << qRgb(i, i, i);
    indexed.setColorTable(greys);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(indexed.scanLine(y), image.constScanLine(y), size_t(image.width()));
    return indexed;
}

} // namespace

bool TPcxCodec::Sniff(const QByteArray& head) const
{
    // Checks the 0x0A signature, a version up to 5, an encoding of 0 or 1, and a bits-per-pixel
    // byte from the same depths that SupportedLayout accepts.
    return head.size() >= 4 && quint8(head[0]) == 0x0A && quint8(head[1]) <= 5 && quint8(head[2]) <= 1
        && QByteArrayView("\1\2\4\10").contains(head[3]);
}

TImageStatus TPcxCodec::ReadHeader(QIODevice& in, TIOParams& params) const
{
    // Only the header is peeked. A shorter peek fails ParseHeader's size check.
    const QByteArray head = in.peek(HeaderSize);
    TPcxHeader header;
    if (TImageStatus status = ParseHeader(head, header); !status)
        return status;
    FillParams(header, params);
    return TImageStatus::Ok();
}

TImageStatus TPcxCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    if (frameIndex != 0)
        return NoSuchFrame(frameIndex);
    const QByteArray file = PeekRest(in);
    TPcxHeader header;
    if (TImageStatus status = ParseHeader(file, header); !status)
        return status;

    // ParseHeader has already ensured at least 128 bytes, so the slice is valid.
    QByteArrayView data = QByteArrayView(file).sliced(HeaderSize);
    QByteArrayView endPalette;
    // The palette sits at the very end of the file, with its marker 769 bytes before the end.
    // Chopping it off keeps the decoder from reading it as pixel data.
    if (header.HasEndPalette()) {
        if (data.size() < PaletteSize || quint8(data[data.size() - PaletteSize]) != PaletteMarker)
            return Corrupt(QStringLiteral("its 256-colour palette is missing (the file may be truncated)"));
        endPalette = data.sliced(data.size() - PaletteSize);
        data.chop(PaletteSize);
    }
    // Refuse a header that promises far more pixels than the data could hold before allocating.
    const qint64 packed = qint64(header.LineBytes()) * header.Height;
    // Each two-byte RLE pair yields at most 63 bytes. A 640x480 single plane (307200 bytes)
    // therefore needs at least (307200 + 62) / 63 * 2 = 9754 bytes. qint64 keeps LineBytes *
    // Height from overflowing.
    const qint64 needed = header.Rle ? (packed + MaxRun - 1) / MaxRun * 2 : packed;
    if (data.size() < needed)
        return Corrupt(QStringLiteral("the file is truncated"));

    QImage image = MakeImage(header, endPalette);
    if (image.isNull())
        return OutOfMemory(header.Width, header.Height);
    TPcxLineDecoder decoder(data, header.Rle);
    // One buffer holds all planes of a scan line and is reused for every line.
    QByteArray line(header.LineBytes(), '\0');
    for (int y = 0; y < header.Height; ++y) {
        if (!decoder.Next(line))
            return Corrupt(QStringLiteral("the file is truncated"));
        UnpackLine(header, line, image.scanLine(y));
        if (progress.IsAborted())
            return ReadingAborted();
    }
    if (decoder.RunPastEnd())
        return Corrupt(QStringLiteral("an RLE run passes the end of the picture"));

    // Parameters are filled only after the whole picture has decoded.
    FillParams(header, picture.Params);
    picture.Image = std::move(image);
    progress.Step(100);
    return TImageStatus::Ok();
}

TImageStatus TPcxCodec::Write(QIODevice& out, const QString&, const TPicture& picture, const TProgress& progress) const
{
    const QImage& source = picture.Image;
    if (source.isNull())
        return NothingToSave();
    // The header stores width - 1 and height - 1 in 16-bit fields.
    if (source.width() > 65535 || source.height() > 65535)
        return TImageStatus::Failed(QStringLiteral("The picture is too large for a PCX file."));
    const bool indexed = IsPaletteImage(source);
    const QImage image = indexed ? ToIndexed8(source) : source.convertToFormat(QImage::Format_RGB32);
    const int planes = indexed ? 1 : 3;
    // Lines are rounded up to an even byte count: width 101 gives 102. The padding bytes stay
    // zero, because plane starts zeroed and only the first width bytes are ever written.
    const int bytesPerLine = (image.width() + 1) & ~1;

    TByteWriter w;
    // Signature, version 5, RLE encoding, and 8 bits per pixel in each plane.
    w.U8(0x0A);
    w.U8(5);
    w.U8(1);
    w.U8(8);
    w.U16(0);
    w.U16(0);
    w.U16(quint16(image.width() - 1));
    w.U16(quint16(image.height() - 1));
    // A missing X resolution becomes 96, and a missing Y resolution copies X.
    const int dpiX = picture.Params.DpiX > 0 ? qRound(picture.Params.DpiX) : 96;
    const int dpiY = picture.Params.DpiY > 0 ? qRound(picture.Params.DpiY) : dpiX;
    w.U16(quint16(qBound(1, dpiX, 65535)));
    w.U16(quint16(qBound(1, dpiY, 65535)));
    // The 48-byte EGA palette, which is unused for 8-bit data, plus the byte that ParseHeader
    // skips.
    w.Zeros(48 + 1);
    w.U8(quint8(planes));
    w.U16(quint16(bytesPerLine));
    w.U16(1); // colour palette
    // Pads the header out to 128 bytes.
    w.Zeros(HeaderSize - w.Size());

    QByteArray plane(bytesPerLine, '\0');
    for (int y = 0; y < image.height(); ++y) {
        if (indexed) {
            std::memcpy(plane.data(), image.constScanLine(y), size_t(image.width()));
            EncodeRle(reinterpret_cast<const uchar*>(plane.constData()), bytesPerLine, w);
        } else {
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            // Shifts 16, 8 and 0 take red, green and blue from each RGB32 pixel, in the plane
            // order that UnpackLine expects.
            for (const int shift : {16, 8, 0}) {
                for (int x = 0; x < image.width(); ++x)
                    plane[x] = char(pixels[x] >> shift);
                EncodeRle(reinterpret_cast<const uchar*>(plane.constData()), bytesPerLine, w);
            }
        }
    }
    if (indexed) {
        w.U8(PaletteMarker);
        const QList<QRgb> colors = image.colorTable();
        for (int i = 0; i < 256; ++i) {
            // Tables shorter than 256 entries are padded with black.
            const QRgb color = i < colors.size() ? colors[i] : 0;
            w.U8(quint8(qRed(color)));
            w.U8(quint8(qGreen(color)));
            w.U8(quint8(qBlue(color)));
        }
    }
    if (out.write(w.Data()) != w.Size())
        return TImageStatus::Failed(QStringLiteral("The PCX picture cannot be written: %1").arg(out.errorString()));
    progress.Step(100);
    return TImageStatus::Ok();
}

} // namespace orv
