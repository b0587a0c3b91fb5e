#pragma once

#include "imaging/codecs/qtimagecodec.h"

namespace orv {

/// BMP, DIB and RLE (RLE-compressed DIB) files: Qt decodes and writes them, after our own check
/// of the headers against the data, which refuses truncated files and broken RLE streams, and a
/// rewrite of the variants Qt refuses (OS/2 2.x and the 52- and 56-byte headers, top-down palette
/// rows, a DIB without its file header).
class TBmpCodec : public TQtImageCodec {
public:
    TBmpCodec();

    TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const override;
    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
};

} // namespace orv
