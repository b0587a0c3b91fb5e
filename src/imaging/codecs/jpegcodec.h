#pragma once

#include "imaging/imagecodec.h"

namespace orv {

/// JPEG through libjpeg-turbo: 8-bit greyscale, RGB and CMYK pictures. Pictures come out upright:
/// every read applies the EXIF orientation (kept in Orientation), and the header gives the upright
/// width, height and EXIF thumbnail size. Reads fill the JPEG quality (an estimate from the
/// quantisation tables, exact for libjpeg's, also kept as JpegSourceQuality), the progressive
/// flag, the JFIF density and, when the file carries them, the EXIF fields and IPTC items. A file
/// cut short gives the part that decodes, the rest as libjpeg leaves it, marked Damaged; one cut
/// before its first scan's data fails. Writes use the quality, progressive flag and DPI of the
/// picture's parameters; greyscale pictures are written with one component.
class TJpegCodec : public TImageCodec {
public:
    QString Name() const override { return QStringLiteral("JPEG"); }
    QStringList Extensions() const override;
    bool Sniff(const QByteArray& head) const override;
    TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const override;
    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
    /// The EXIF thumbnail when it is large enough and has the picture's proportions; otherwise a
    /// DCT-scaled decode that stops after the first scans of a progressive file which carry the
    /// detail that the scale can show. At 1/8 that is the first (DC) scan alone, read without
    /// holding the whole picture's coefficients.
    TImageStatus ReadReduced(QIODevice& in, int minSide, TPicture& picture) const override;
    /// Decoded with libjpeg's DCT scaling, which skips most of the inverse transform's work.
    TImageStatus ReadScreenSize(QIODevice& in, QSize view, TPicture& picture) const override;
    QStringList WriteExtensions() const override { return Extensions(); }
    TImageStatus Write(QIODevice& out, const QString& ext, const TPicture& picture,
                       const TProgress& progress) const override;
};

} // namespace orv
