#pragma once

#include "imaging/imagecodec.h"

namespace orv {

/// ZSoft PCX: reads 1-bit, 1-bit planar (up to 16 colours), 4-bit, 8-bit with the 256-colour
/// palette at the end of the file and 24/32-bit planes, RLE-compressed or plain; writes 8-bit
/// (palette pictures) or 24-bit RLE.
class TPcxCodec : public TImageCodec {
public:
    QString Name() const override { return QStringLiteral("PCX"); }
    QStringList Extensions() const override { return {QStringLiteral(".pcx")}; }
    bool Sniff(const QByteArray& head) const override;
    TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const override;
    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
    QStringList WriteExtensions() const override { return Extensions(); }
    TImageStatus Write(QIODevice& out, const QString& ext, const TPicture& picture,
                       const TProgress& progress) const override;
};

} // namespace orv
