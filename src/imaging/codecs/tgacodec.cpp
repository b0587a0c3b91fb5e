/*
 * Reads and writes Truevision Targa pictures without Qt's reader. Sniff accepts a header that
 * parses and looks plausible, or one that looks like a damaged Targa. ReadHeader and Read both go
 * through ParseHeader, so they share the size and plausibility checks. Read skips the image id,
 * slices off the colour map, checks that the remaining data could hold the picture, then decodes
 * pixels in file order through a TPixelMapper into an ARGB32 or RGB32 bitmap, narrowing it to grey
 * or opaque afterwards where that fits. Write produces an RLE true-colour file, 24-bit or 32-bit
 * with alpha, with rows bottom-up and the version 2 footer.
 */
#include "imaging/codecs/tgacodec.h"

#include "imaging/codecs/bytereader.h"
#include "imaging/codecs/bytewriter.h"
#include "imaging/codecs/codecstatus.h"
#include "imaging/imagelimits.h"

#include <QIODevice>

#include <algorithm>

namespace orv {

namespace {

// The fixed header is 18 bytes; the image id follows right after it.
constexpr int HeaderSize = 18;
// A packet's count is seven bits plus one, so no packet covers more than 128 pixels.
constexpr int MaxPacket = 128;

// RleFlag is bit 3 of the image type, so 9, 10 and 11 are the run-length forms of 1, 2 and 3.
enum TTgaType { ColorMapped = 1, TrueColor = 2, Grey = 3, RleFlag = 8 };

struct TTgaHeader {
    int IdLength = 0;
    int ColorMapType = 0;
    int ImageType = 0;
    int MapFirst = 0;
    int MapLength = 0;
    int MapEntryBits = 0;
    int Width = 0;
    int Height = 0;
    int Depth = 0;
    int Descriptor = 0;

    int BaseType() const { return ImageType & ~RleFlag; }
    bool Rle() const { return (ImageType & RleFlag) != 0; }
    // The low four descriptor bits give the alpha bits; bit 4 is right-to-left and bit 5 top-down;
    // Plausible requires bits 6 and 7 to be clear.
    int AlphaBits() const { return Descriptor & 0x0F; }
    bool RightToLeft() const { return (Descriptor & 0x10) != 0; }
    bool TopDown() const { return (Descriptor & 0x20) != 0; }
    int PixelBytes() const { return (Depth + 7) / 8; }
    int MapEntryBytes() const { return (MapEntryBits + 7) / 8; }
    // Alpha counts only when the descriptor declares alpha bits and the pixel source can hold
    // them: 32-bit or 16-bit colours (the map entries for colour-mapped pictures) or 16-bit grey
    // with a second byte. A 24-bit true-colour file that declares 8 alpha bits is read as opaque.
    bool HasAlpha() const
    {
        const int bits = BaseType() == ColorMapped ? MapEntryBits : Depth;
        return AlphaBits() > 0 && (bits == 32 || bits == 16 || (BaseType() == Grey && Depth == 16));
    }
};

TImageStatus Corrupt(const QString& reason)
{
    return CorruptPicture(QStringLiteral("TGA"), reason);
}

bool ValidDepth(int type, int depth, int mapBits)
{
    switch (type) {
    case ColorMapped:
        return (depth == 8 || depth == 16) && (mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32);
    case TrueColor:
        return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    case Grey:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// The result is the reader's Ok(); callers treat failure as a cut header.
bool ParseFields(QByteArrayView head, TTgaHeader& header)
{
    TByteReader reader(head);
    header.IdLength = reader.U8();
    header.ColorMapType = reader.U8();
    header.ImageType = reader.U8();
    header.MapFirst = reader.U16();
    header.MapLength = reader.U16();
    header.MapEntryBits = reader.U8();
    reader.Skip(4); // origin on screen
    header.Width = reader.U16();
    header.Height = reader.U16();
    header.Depth = reader.U8();
    header.Descriptor = reader.U8();
    return reader.Ok();
}

// The format has no signature, so these checks are what let Sniff tell a Targa header from other
// data.
bool Plausible(const TTgaHeader& header)
{
    if (header.ColorMapType > 1 || (header.Descriptor & 0xC0) != 0 || header.AlphaBits() > 8)
        return false;
    // Only the base type, or the base type with RleFlag, passes; a type of 2 | 16 fails here.
    if (header.ImageType != header.BaseType() && header.ImageType != (header.BaseType() | RleFlag))
        return false;
    if (!ValidDepth(header.BaseType(), header.Depth, header.MapEntryBits))
        return false;
    if (header.BaseType() == ColorMapped && (header.ColorMapType != 1 || header.MapLength == 0))
        return false;
    return header.Width > 0 && header.Height > 0;
}

// A Targa whose header is cut or broken (no size, an unknown depth) must still reach this codec for
// a Targa error: its first bytes (00 00 02 00 ...) are also the start of a cursor file. A cursor
// has its image count where a Targa without a colour map keeps zeros.
bool LooksDamaged(QByteArrayView head)
{
    if (head.size() < 3)
        return false;
    const int mapType = uchar(head[1]);
    const int type = uchar(head[2]) & ~RleFlag;
    // Only image types 1 to 3 and 9 to 11 pass; any other bit in the third byte rules Targa out.
    if (mapType > 1 || (uchar(head[2]) & ~(RleFlag | 3)) != 0 || type < ColorMapped || type > Grey)
        return false;
    // Without a colour map, bytes 3 to 7 are the unused map fields; a nonzero byte there points to
    // a cursor instead.
    if (mapType == 0)
        for (qsizetype i = 3; i < std::min<qsizetype>(head.size(), 8); ++i)
            if (head[i] != 0)
                return false;
    // A head shorter than the header counts as a cut Targa; a full one must keep the descriptor's
    // top two bits clear.
    return head.size() < HeaderSize || (uchar(head[17]) & 0xC0) == 0;
}

TImageStatus ParseHeader(QByteArrayView file, TTgaHeader& header)
{
    if (!ParseFields(file, header))
        return Corrupt(QStringLiteral("the file is truncated"));
    // Size is checked before plausibility, so a picture that the dimension check refuses gets that
    // message rather than the header one.
    if (TImageStatus size = CheckPictureDimensions(header.Width, header.Height); !size)
        return size;
    if (!Plausible(header))
        return Corrupt(QStringLiteral("its header is not a Targa header"));
    return TImageStatus::Ok();
}

QRgb FromBytes(const uchar* p, int bits, bool alpha)
{
    switch (bits) {
    case 8:
        return qRgb(p[0], p[0], p[0]);
    case 15:
    case 16: {
        // 16-bit pixels are little-endian: bit 15 is the attribute bit, followed by five bits each
        // of red, green and blue.
        const int v = p[0] | (p[1] << 8);
        // Five bits widen to eight by repeating the top bits: 31 gives 248 | 7 = 255, and 16 gives
        // 128 | 4 = 132.
        const auto expand = [](int five) { return (five << 3) | (five >> 2); };
        // When alpha is declared, a clear attribute bit means transparent.
        return qRgba(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31), alpha && !(v & 0x8000) ? 0 : 255);
    }
    case 24:
        // Targa stores blue, green, red; the 32-bit default adds alpha as the fourth byte.
        return qRgb(p[2], p[1], p[0]);
    default:
        return qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
    }
}

// Turns the raw pixel values into colours: through the colour map, as grey, or directly.
class TPixelMapper {
public:
    TPixelMapper(const TTgaHeader& header, QByteArrayView map) : FHeader(header)
    {
        // True-colour files may carry a colour map too, of any entry size; it is not used.
        if (header.BaseType() != ColorMapped)
            return;
        const bool alpha = header.HasAlpha();
        for (int i = 0; i < header.MapLength; ++i)
            FMap << FromBytes(reinterpret_cast<const uchar*>(map.data()) + i * header.MapEntryBytes(), header.MapEntryBits, alpha);
    }

    QRgb Color(const uchar* p) const
    {
        switch (FHeader.BaseType()) {
        case ColorMapped: {
            // Indices are offset by MapFirst: with MapFirst 16, a stored 20 picks entry 4.
            // Anything outside the map becomes black instead of failing.
            const int index = (FHeader.Depth == 16 ? p[0] | (p[1] << 8) : p[0]) - FHeader.MapFirst;
            return index >= 0 && index < FMap.size() ? FMap[index] : qRgb(0, 0, 0);
        }
        case Grey:
            // 16-bit grey holds the grey level in the first byte and alpha in the second.
            return FHeader.Depth == 16 ? qRgba(p[0], p[0], p[0], FHeader.HasAlpha() ? p[1] : 255) : qRgb(p[0], p[0], p[0]);
        default:
            return FromBytes(p, FHeader.Depth, FHeader.HasAlpha());
        }
    }

private:
    // This is a reference, so the header must outlive the mapper.
    const TTgaHeader& FHeader;
    QList<QRgb> FMap;
};

// Reads the pixel values in file order; RLE packets may cross line ends but not the end of
// the picture.
TImageStatus DecodePixels(const TTgaHeader& header, TByteReader& reader, const TPixelMapper& mapper, QImage& image,
                          const TProgress& progress)
{
    const int bytes = header.PixelBytes();
    // index counts pixels in file order across the whole picture, which lets RLE packets run over
    // line ends.
    const qint64 total = qint64(header.Width) * header.Height;
    qint64 index = 0;
    const auto store = [&](QRgb color, qint64 count) {
        for (qint64 end = index + count; index < end; ++index) {
            const int row = int(index / header.Width), column = int(index % header.Width);
            // Without the top-down bit, file rows run bottom-up, so row 0 goes to the last scan
            // line; right-to-left mirrors the columns the same way.
            const int y = header.TopDown() ? row : header.Height - 1 - row;
            const int x = header.RightToLeft() ? header.Width - 1 - column : column;
            // Pixels are written as QRgb, so the image must be 32-bit; Read allocates ARGB32 or
            // RGB32.
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = color;
        }
    };
    while (index < total) {
        if (!header.Rle()) {
            const QByteArrayView pixel = reader.Bytes(bytes);
            if (!reader.Ok())
                return Corrupt(QStringLiteral("the file is truncated"));
            store(mapper.Color(reinterpret_cast<const uchar*>(pixel.data())), 1);
            continue;
        }
        const int packet = reader.U8();
        // The low seven bits plus one give the count: 0x83 is one value repeated 4 times, and 0x03
        // is 4 raw values.
        const int count = (packet & 0x7F) + 1;
        // The packet is refused before its values are read, so no store can go past the last
        // pixel.
        if (index + count > total)
            return Corrupt(QStringLiteral("an RLE packet passes the end of the picture"));
        const bool repeated = (packet & 0x80) != 0;
        const QByteArrayView values = reader.Bytes(qsizetype(repeated ? 1 : count) * bytes);
        if (!reader.Ok())
            return Corrupt(QStringLiteral("the file is truncated"));
        const auto* p = reinterpret_cast<const uchar*>(values.data());
        if (repeated)
            store(mapper.Color(p), count);
        else
            for (int i = 0; i < count; ++i)
                store(mapper.Color(p + i * bytes), 1);
        // True when this packet reached or crossed a multiple of 64 rows of pixels: with width 100
        // the boundary is 6400, and a 5-pixel packet ending at 6402 gives 2 < 5. Uncompressed
        // pictures never reach this check, because their branch continues earlier.
        if (index % (qint64(header.Width) * 64) < count && progress.IsAborted())
            return ReadingAborted();
    }
    return TImageStatus::Ok();
}

// Spots pictures that declare alpha but leave every pixel's alpha at zero.
bool NoPixelShows(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(pixels[x]) != 0)
                return false;
    }
    return true;
}

void FillParams(const TTgaHeader& header, TIOParams& params)
{
    params.Format = QStringLiteral("TGA");
    params.Width = header.Width;
    params.Height = header.Height;
    // 15-bit colour is reported as 16 because each pixel takes two bytes; colour-mapped pictures
    // report their index depth.
    params.BitsPerPixel = header.BaseType() == ColorMapped ? header.Depth : (header.Depth == 15 ? 16 : header.Depth);
    params.HasAlpha = header.HasAlpha();
    params.ImageCount = 1;
}

void PutPixel(TByteWriter& w, QRgb color, bool alpha)
{
    w.U8(quint8(qBlue(color)));
    w.U8(quint8(qGreen(color)));
    w.U8(quint8(qRed(color)));
    if (alpha)
        w.U8(quint8(qAlpha(color)));
}

// One line in RLE packets: repeats of two or more pixels as run packets, the rest as raw packets.
void EncodeLine(const QRgb* pixels, int width, bool alpha, TByteWriter& w)
{
    for (int x = 0; x < width;) {
        int run = 1;
        // A run grows while the following pixels equal the first, up to 128.
        while (x + run < width && run < MaxPacket && pixels[x + run] == pixels[x])
            ++run;
        // Two equal pixels already take less space as a run packet: one header and one value.
        if (run >= 2) {
            // The run header has its top bit set and holds the count minus one, so 128 pixels give
            // 0xFF.
            w.U8(quint8(0x80 | (run - 1)));
            PutPixel(w, pixels[x], alpha);
            x += run;
            continue;
        }
        int raw = 1;
        // A raw packet grows until the next two pixels are equal, which starts a run, or until the
        // line or packet size ends. With A B C C it writes a raw packet of A B, then a run of two
        // C.
        while (x + raw < width && raw < MaxPacket && (x + raw + 1 >= width || pixels[x + raw] != pixels[x + raw + 1]))
            ++raw;
        w.U8(quint8(raw - 1));
        for (int i = 0; i < raw; ++i)
            PutPixel(w, pixels[x + i], alpha);
        x += raw;
    }
}

} // namespace

QStringList TTgaCodec::Extensions() const
{
    return {QStringLiteral(".tga"), QStringLiteral(".targa"), QStringLiteral(".vda"),
            QStringLiteral(".icb"), QStringLiteral(".vst"), QStringLiteral(".win")};
}

bool TTgaCodec::Sniff(const QByteArray& head) const
{
    TTgaHeader header;
    return (ParseFields(head, header) && Plausible(header)) || LooksDamaged(head);
}

TImageStatus TTgaCodec::ReadHeader(QIODevice& in, TIOParams& params) const
{
    TTgaHeader header;
    if (TImageStatus status = ParseHeader(in.peek(HeaderSize), header); !status)
        return status;
    FillParams(header, params);
    return TImageStatus::Ok();
}

TImageStatus TTgaCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    if (frameIndex != 0)
        return NoSuchFrame(frameIndex);
    const QByteArray file = PeekRest(in);
    TTgaHeader header;
    if (TImageStatus status = ParseHeader(file, header); !status)
        return status;
    // The reader starts right after the 18-byte header.
    TByteReader reader(file, HeaderSize);
    reader.Skip(header.IdLength);
    // Map bytes are taken whenever a map is declared, even for true colour, so the pixels start
    // after it: 256 entries of 24 bits take 768 bytes.
    const QByteArrayView map = reader.Bytes(header.ColorMapType ? qsizetype(header.MapLength) * header.MapEntryBytes() : 0);
    if (!reader.Ok())
        return Corrupt(QStringLiteral("the file is truncated"));

    // The smallest data that could hold the picture, checked before the bitmap is allocated.
    const qint64 pixels = qint64(header.Width) * header.Height;
    // RLE data needs at least one header and one value per 128 pixels, so 1000 pixels at 3 bytes
    // need 8 * 4 = 32 bytes; uncompressed data needs every pixel's bytes. This keeps a tiny file
    // from allocating a huge bitmap.
    const qint64 needed = header.Rle() ? (pixels + MaxPacket - 1) / MaxPacket * (1 + header.PixelBytes())
                                     : pixels * header.PixelBytes();
    if (reader.Remaining() < needed)
        return Corrupt(QStringLiteral("the file is truncated"));

    QImage image(header.Width, header.Height, header.HasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return OutOfMemory(header.Width, header.Height);
    const TPixelMapper mapper(header, map);
    if (TImageStatus status = DecodePixels(header, reader, mapper, image, progress); !status)
        return status;
    // Grey without alpha decodes as equal RGB values and is then narrowed to 8-bit greyscale.
    if (header.BaseType() == Grey && !header.HasAlpha())
        image = image.convertToFormat(QImage::Format_Grayscale8);

    FillParams(header, picture.Params);
    // Many writers declare alpha bits and leave them all zero; such a picture is opaque, not
    // invisible.
    if (header.HasAlpha() && NoPixelShows(image)) {
        image = image.convertToFormat(QImage::Format_RGB32);
        picture.Params.HasAlpha = false;
    }
    picture.Image = std::move(image);
    progress.Step(100);
    return TImageStatus::Ok();
}

TImageStatus TTgaCodec::Write(QIODevice& out, const QString&, const TPicture& picture, const TProgress& progress) const
{
    if (picture.Image.isNull())
        return NothingToSave();
    // Width and height are 16-bit header fields.
    if (picture.Image.width() > 65535 || picture.Image.height() > 65535)
        return TImageStatus::Failed(QStringLiteral("The picture is too large for a TGA file."));
    const bool alpha = picture.Image.hasAlphaChannel();
    // Both formats are 32-bit, so EncodeLine can read each scan line as QRgb values.
    const QImage image = picture.Image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);

    TByteWriter w;
    w.U8(0);                       // no image id
    w.U8(0);                       // no colour map
    // Type 10: RLE true colour, whatever the source picture was.
    w.U8(TrueColor | RleFlag);
    w.Zeros(5);                    // colour map fields
    w.Zeros(4);                    // origin on screen
    w.U16(quint16(image.width()));
    w.U16(quint16(image.height()));
    w.U8(alpha ? 32 : 24);
    // The descriptor clears bits 4 and 5, which means bottom-up, left-to-right rows; the loop
    // below writes them in that order.
    w.U8(alpha ? 8 : 0);           // bottom-left origin, alpha bits
    for (int y = image.height() - 1; y >= 0; --y)
        EncodeLine(reinterpret_cast<const QRgb*>(image.constScanLine(y)), image.width(), alpha, w);
    // The version 2 footer, without extension or developer areas.
    w.Zeros(8);
    // The 17-character signature and its zero byte follow the 8 zero bytes, making the footer 26
    // bytes.
    w.Bytes("TRUEVISION-XFILE.");
    w.U8(0);
    // The whole file is built in memory and written in one call; a short write counts as failure.
    if (out.write(w.Data()) != w.Size())
        return TImageStatus::Failed(QStringLiteral("The TGA picture cannot be written: %1").arg(out.errorString()));
    progress.Step(100);
    return TImageStatus::Ok();
}

} // namespace orv
