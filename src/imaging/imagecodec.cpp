#include "imaging/imagecodec.h"

namespace orv {

TImageStatus TImageCodec::ReadReduced(QIODevice& in, int, TPicture& picture) const
{
    return Read(in, 0, picture, {});
}

TImageStatus TImageCodec::Write(QIODevice&, const QString&, const TPicture&, const TProgress&) const
{
    return TImageStatus::Failed(QStringLiteral("%1 pictures cannot be saved.").arg(Name()));
}

TImageStatus TImageCodec::WriteFrames(QIODevice&, const QString&, const TFrameList&, const TProgress&) const
{
    return TImageStatus::Failed(QStringLiteral("%1 files hold a single picture.").arg(Name()));
}

} // namespace orv
