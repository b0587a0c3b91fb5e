#pragma once

#include "imaging/imagecodec.h"

#include <functional>
#include <memory>
#include <vector>

namespace orv {

/// A format that Qt's own image I/O reads (and writes) faithfully: ICO, CUR and PBM/PGM/PPM,
/// and BMP behind our own checks (TBmpCodec).
class TQtImageCodec : public TImageCodec {
public:
    struct TFormatInfo {
        QString Name;
        QByteArray QtFormat;
        QStringList Extensions;
        /// Each written extension with the Qt format it is written in.
        QList<std::pair<QString, QByteArray>> WriteFormats;
        std::function<bool(const QByteArray&)> Sniff;
    };

    explicit TQtImageCodec(TFormatInfo info);

    QString Name() const override { return FInfo.Name; }
    QStringList Extensions() const override { return FInfo.Extensions; }
    bool Sniff(const QByteArray& head) const override { return FInfo.Sniff(head); }
    TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const override;
    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
    QStringList WriteExtensions() const override;
    TImageStatus Write(QIODevice& out, const QString& ext, const TPicture& picture,
                       const TProgress& progress) const override;

private:
    TFormatInfo FInfo;
};

/// The Qt-backed codecs, in the order their signatures are tried.
std::vector<std::unique_ptr<TImageCodec>> MakeQtImageCodecs();

} // namespace orv
