#pragma once

#include "imaging/codecs/qtimagecodec.h"

namespace orv {

/// BMP, DIB and RLE (RLE-compressed DIB) files: Qt decodes and writes them, after our own check
/// of the headers against the data, which refuses truncated files and broken RLE streams.
class TBmpCodec : public TQtImageCodec {
public:
    TBmpCodec();

    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
};

} // namespace orv
