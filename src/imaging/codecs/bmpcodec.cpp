#include "imaging/codecs/bmpcodec.h"

#include "imaging/codecs/bytereader.h"
#include "imaging/codecs/dibformat.h"

#include <QBuffer>

namespace orv {

TBmpCodec::TBmpCodec()
    : TQtImageCodec(TFormatInfo{QStringLiteral("BMP"), "bmp", {".bmp", ".dib", ".rle"},
                          {{".bmp", "bmp"}, {".dib", "bmp"}, {".rle", "bmp"}},
                          [](const QByteArray& head) { return head.startsWith("BM"); }})
{
}

TImageStatus TBmpCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    QByteArray file = PeekRest(in);
    TBmpLayout layout;
    if (TImageStatus status = CheckBmpFile(file, layout); !status)
        return status;
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    return TQtImageCodec::Read(buffer, frameIndex, picture, progress);
}

} // namespace orv
