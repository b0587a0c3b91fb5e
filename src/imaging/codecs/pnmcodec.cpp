/*
 * Reads and writes PBM, PGM and PPM pictures by handing them to the Qt-backed base codec, except
 * plain bitmaps whose data starts with "P1", which are parsed here. Read peeks at the first two
 * bytes without moving the device. For "P1" it takes the rest of the data with PeekRest, reads the
 * header numbers and raster digits with TPlainReader, and builds a one-bit Format_Mono image with
 * white at index 0 and black at index 1. The constructor gives the base class the format's name,
 * extensions, Qt write formats and a sniffer.
 */
#include "imaging/codecs/pnmcodec.h"

#include "imaging/codecs/bytereader.h"
#include "imaging/codecs/codecstatus.h"
#include "imaging/imagelimits.h"

namespace orv {

namespace {

// Reads a plain bitmap's tokens: numbers of the header and single digits of the raster, with
// white space and comments between them where they stand.
class TPlainReader {
public:
    explicit TPlainReader(const QByteArray& data) : FData(data) {}

    /// The next decimal number, or -1 when there is none.
    qint64 Number()
    {
        SkipSpace();
        qint64 value = -1;
        // The loop stops once value reaches MaxPictureSide * 16, so a long run of digits cannot
        // overflow; the rest of the digits stay unread. Starting from -1, max(value, 0) makes the
        // first digit start from zero: "12" gives 0*10+1 = 1, then 1*10+2 = 12.
        while (FPos < FData.size() && FData[FPos] >= '0' && FData[FPos] <= '9' && value < MaxPictureSide * 16)
            value = std::max<qint64>(value, 0) * 10 + (FData[FPos++] - '0');
        return value;
    }

    /// The next pixel digit: 1 for black, 0 for white, -1 for anything else or the end.
    int Digit()
    {
        SkipSpace();
        if (FPos >= FData.size())
            return -1;
        const char digit = FData[FPos++];
        // Each call takes a single character, so "0110" with no spaces reads as four pixels; any
        // other character, including "2", makes the raster corrupt.
        return digit == '0' ? 0 : digit == '1' ? 1 : -1;
    }

private:
    void SkipSpace()
    {
        while (FPos < FData.size()) {
            const char c = FData[FPos];
            // A comment runs to the end of its line; the line break is then skipped as white space
            // on the next pass.
            if (c == '#') {
                while (FPos < FData.size() && FData[FPos] != '\n' && FData[FPos] != '\r')
                    ++FPos;
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                ++FPos;
            } else {
                return;
            }
        }
    }

    const QByteArray& FData;
    // FData is a reference, so the array must outlive the reader.
    qsizetype FPos = 2; // past "P1"
};

TImageStatus ReadPlainBitmap(const QByteArray& data, QImage& image)
{
    TPlainReader reader(data);
    // Width is read before height; a missing number reaches CheckPictureDimensions as -1.
    const qint64 width = reader.Number(), height = reader.Number();
    if (TImageStatus size = CheckPictureDimensions(width, height); !size)
        return size;
    image = QImage(int(width), int(height), QImage::Format_Mono);
    if (image.isNull())
        return OutOfMemory(int(width), int(height));
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // QImage does not clear new pixel data, so everything starts as index 0 (white) and the loop
    // only sets bits for black pixels.
    image.fill(0);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int digit = reader.Digit();
            if (digit < 0) {
                // The half-filled image is dropped so the caller never receives a partial picture.
                image = QImage();
                return CorruptPicture(QStringLiteral("PNM"), QStringLiteral("its pixels end early or hold a sign other than 0 and 1"));
            }
            // Format_Mono packs pixels most significant bit first: x = 10 goes into byte 1 under
            // the mask 0x80 >> 2 = 0x20.
            if (digit)
                row[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return TImageStatus::Ok();
}

} // namespace

TPnmCodec::TPnmCodec()
    : TQtImageCodec(TFormatInfo{
          QStringLiteral("PNM"), "ppm", {".pxm", ".ppm", ".pgm", ".pbm"},
          {{".pxm", "ppm"}, {".ppm", "ppm"}, {".pgm", "pgm"}, {".pbm", "pbm"}}, [](const QByteArray& head) {
              return head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6'
                  && QByteArrayView(" \t\r\n#").contains(head[2]);
          }})
{
}

TImageStatus TPnmCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    // Only plain bitmaps are read here; P2 to P6 go to Qt's reader.
    if (!in.peek(2).startsWith("P1"))
        return TQtImageCodec::Read(in, frameIndex, picture, progress);
    if (frameIndex != 0)
        return NoSuchFrame(frameIndex);
    QImage image;
    if (TImageStatus status = ReadPlainBitmap(PeekRest(in), image); !status)
        return status;
    // The parameters are rebuilt from scratch, so no value from an earlier picture remains.
    picture.Params = TIOParams();
    picture.Params.Format = Name();
    picture.Params.Width = image.width();
    picture.Params.Height = image.height();
    picture.Params.BitsPerPixel = 1;
    picture.Image = std::move(image);
    progress.Step(100);
    return TImageStatus::Ok();
}

} // namespace orv
