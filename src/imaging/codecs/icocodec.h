#pragma once

#include "imaging/codecs/qtimagecodec.h"

namespace orv {

/// Icon (".ico") and cursor (".cur") files: Qt decodes each entry, and entries it cannot read (of
/// a kind it does not know, or damaged) are left out, so the file shows the entries it can. The
/// frames are the readable entries in the file's order. Where an entry's directory disagrees
/// with its bitmap, the bitmap's own header wins (size, and bit count of icons); an entry whose
/// stated size runs past the end of the file is taken up to the end, and a mask it lacks in part
/// counts as opaque.
class TIcoCodec : public TQtImageCodec {
public:
    enum class TKind { Icon, Cursor };
    explicit TIcoCodec(TKind kind);

    TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const override;
    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
};

} // namespace orv
