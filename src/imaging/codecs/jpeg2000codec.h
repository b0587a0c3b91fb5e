#pragma once

#include "imaging/imagecodec.h"

namespace orv {

/// JPEG 2000 through OpenJPEG: JP2 files (".jp2") and bare code streams (".j2k", ".jpc",
/// ".j2c"). Reads grey, grey with alpha, RGB and RGBA of any precision as 8-bit; writes RGB or
/// RGBA, lossless at JPEG quality 100 and otherwise lossy at a compression ratio that falls as
/// the quality rises.
class TJpeg2000Codec : public TImageCodec {
public:
    QString Name() const override { return QStringLiteral("JPEG2000"); }
    QStringList Extensions() const override;
    bool Sniff(const QByteArray& head) const override;
    TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const override;
    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
    /// Decodes at a lower resolution level, halving the sides per level, as far as minSide allows.
    TImageStatus ReadReduced(QIODevice& in, int minSide, TPicture& picture) const override;
    QStringList WriteExtensions() const override { return Extensions(); }
    TImageStatus Write(QIODevice& out, const QString& ext, const TPicture& picture,
                       const TProgress& progress) const override;
};

} // namespace orv
