#pragma once

#include "imaging/codecs/qtimagecodec.h"

namespace orv {

/// PBM, PGM and PPM files (".pxm", ".ppm", ".pgm", ".pbm") through Qt's reader and writer, except
/// plain bitmaps ("P1"), which are read here: the format allows their digits without any space
/// between them, and Qt's reader wants one.
class TPnmCodec : public TQtImageCodec {
public:
    TPnmCodec();

    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
};

} // namespace orv
