#pragma once

#include "imaging/imagecodec.h"

namespace orv {

/// Windows metafiles, WMF or EMF by construction. Reading plays the records (bitmaps and the
/// common drawing records) onto a bitmap of the picture's frame; writing stores the bitmap as
/// a metafile that holds it.
class TMetafileCodec : public TImageCodec {
public:
    enum class TKind { Wmf, Emf };
    explicit TMetafileCodec(TKind kind) : FKind(kind) {}

    QString Name() const override;
    QStringList Extensions() const override;
    bool Sniff(const QByteArray& head) const override;
    TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const override;
    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
    QStringList WriteExtensions() const override { return Extensions(); }
    TImageStatus Write(QIODevice& out, const QString& ext, const TPicture& picture,
                       const TProgress& progress) const override;

private:
    TKind FKind;
};

} // namespace orv
