#pragma once

#include "imaging/codecs/jpegcodec.h"

namespace orv {

/// The JPEG codec with the whole write of a save: the picture takes over the EXIF and IPTC data
/// of the file it came from (CarryJpegMetadata()), and a file saved in place gets an EXIF
/// thumbnail that fits its new proportions. IPTC is rewritten in place without re-encoding.
class TJpegSaveCodec : public TJpegCodec {
public:
    TImageStatus WriteFile(QIODevice& out, const QString& ext, const TSaveJob& job,
                           const TProgress& progress) const override;
    void AfterSave(const QString& path, const TSaveJob& job) const override;
    TImageStatus WriteIptc(const QString& path, const QList<TIptcItem>& items) const override;
};

} // namespace orv
