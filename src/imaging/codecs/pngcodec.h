#pragma once

#include "imaging/imagecodec.h"

namespace orv {

/// PNG through libpng: every colour type and bit depth is read (16-bit samples as 8-bit,
/// palettes and transparency expanded, interlaced files included); pictures with transparency
/// come as ARGB32 with HasAlpha set. Writes greyscale, palette (with transparency), RGB or RGBA
/// as the picture needs, with its DPI.
class TPngCodec : public TImageCodec {
public:
    QString Name() const override { return QStringLiteral("PNG"); }
    QStringList Extensions() const override { return {QStringLiteral(".png")}; }
    bool Sniff(const QByteArray& head) const override;
    TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const override;
    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
    QStringList WriteExtensions() const override { return Extensions(); }
    TImageStatus Write(QIODevice& out, const QString& ext, const TPicture& picture,
                       const TProgress& progress) const override;
};

} // namespace orv
