/*
 * Reads BMP-family files through Qt's decoder. ReadHeader fills the picture's parameters from our
 * own parse of the headers. Read first rewrites the whole remaining file into a form Qt accepts,
 * then decodes that copy.
 */
#include "imaging/codecs/bmpcodec.h"

#include "imaging/codecs/bytereader.h"
#include "imaging/codecs/dibformat.h"

#include <QBuffer>

namespace orv {

namespace {

// The file header, the longest info header we accept and the masks behind it.
constexpr int HeadersSize = 14 + 4096 + 16;

} // namespace

TBmpCodec::TBmpCodec()
    : TQtImageCodec(TFormatInfo{QStringLiteral("BMP"), "bmp", {".bmp", ".dib", ".rle"},
                          {{".bmp", "bmp"}, {".dib", "bmp"}, {".rle", "bmp"}},
                          [](const QByteArray& head) { return head.startsWith("BM"); }})
{
}

TImageStatus TBmpCodec::ReadHeader(QIODevice& in, TIOParams& params) const
{
    TBmpLayout layout;
    // peek leaves the device's position alone, so a later Read starts from the same place.
    if (TImageStatus status = ReadBmpLayout(in.peek(HeadersSize), layout); !status)
        return status;
    params.Format = Name();
    params.Width = layout.Width;
    params.Height = layout.Height;
    params.BitsPerPixel = layout.BitsPerPixel;
    params.HasAlpha = layout.HasAlpha;
    params.ImageCount = 1;
    return TImageStatus::Ok();
}

TImageStatus TBmpCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    TBmpLayout layout;
    QByteArray normal;
    // PeekRest also puts the position back; the decode then runs on the rewritten bytes in a
    // buffer, not on the device.
    if (TImageStatus status = NormaliseBmpFile(PeekRest(in), normal, layout); !status)
        return status;
    QBuffer buffer(&normal);
    buffer.open(QIODevice::ReadOnly);
    return TQtImageCodec::Read(buffer, frameIndex, picture, progress);
}

} // namespace orv
