#pragma once

#include "imaging/imagecodec.h"

namespace orv {

/// Truevision Targa: reads colour-mapped, true-colour (15/16/24/32 bits) and grey pictures,
/// plain or RLE, from either origin; writes RLE true colour, 32-bit when the picture has
/// alpha and 24-bit otherwise. TGA files carry no signature, so the codec's sniff is a
/// plausibility test and it belongs at the end of the codec table.
class TTgaCodec : public TImageCodec {
public:
    QString Name() const override { return QStringLiteral("TGA"); }
    QStringList Extensions() const override;
    bool Sniff(const QByteArray& head) const override;
    bool HasSignature() const override { return false; }
    TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const override;
    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
    QStringList WriteExtensions() const override { return Extensions(); }
    TImageStatus Write(QIODevice& out, const QString& ext, const TPicture& picture,
                       const TProgress& progress) const override;
};

} // namespace orv
