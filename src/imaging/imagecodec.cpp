/*
 * Default behaviour of the codec interface. Reduced reads fall back to a full read of frame 0, and
 * screen-size reads return no image. Frame reads loop over Read. Single-picture, frame and IPTC
 * writes refuse with a message, and WriteFile chooses between the frame write and the single
 * write.
 */
#include "imaging/imagecodec.h"

namespace orv {

TImageStatus TImageCodec::ReadReduced(QIODevice& in, int, TPicture& picture) const
{
    // minSide is ignored: frame 0 is read in full, without progress reports.
    return Read(in, 0, picture, {});
}

TImageStatus TImageCodec::ReadScreenSize(QIODevice&, QSize, TPicture& picture) const
{
    // An empty image tells the caller that no quick decode was made.
    picture.Image = QImage();
    return TImageStatus::Ok();
}

TImageStatus TImageCodec::ReadFrames(QIODevice& in, TFrameList& frames, const TProgress& progress) const
{
    // Each frame is read from the same starting position, because Read moves the device.
    const qint64 start = in.pos();
    TIOParams header;
    if (TImageStatus status = ReadHeader(in, header); !status)
        return status;
    frames.clear();
    for (int index = 0; index < header.ImageCount && !progress.IsAborted(); ++index) {
        in.seek(start);
        TPicture frame;
        // A frame that fails is skipped without notice; the status stays Ok even when every frame
        // fails.
        if (Read(in, index, frame, {}))
            frames.append(std::move(frame));
        // Progress in percent after each frame: with 3 frames, 33, 66 and 100.
        progress.Step((index + 1) * 100 / header.ImageCount);
    }
    return TImageStatus::Ok();
}

TImageStatus TImageCodec::Write(QIODevice&, const QString&, const TPicture&, const TProgress&) const
{
    return TImageStatus::Failed(QStringLiteral("%1 pictures cannot be saved.").arg(Name()));
}

TImageStatus TImageCodec::WriteFrames(QIODevice&, const QString&, const TFrameList&, const TProgress&) const
{
    return TImageStatus::Failed(QStringLiteral("%1 files hold a single picture.").arg(Name()));
}

TImageStatus TImageCodec::WriteFile(QIODevice& out, const QString& ext, const TSaveJob& job,
                                    const TProgress& progress) const
{
    if (CanWriteFrames() && !job.Frames.isEmpty())
        return WriteFrames(out, ext, job.Frames, progress);
    return Write(out, ext, job.Picture, progress);
}

void TImageCodec::AfterSave(const QString&, const TSaveJob&) const {}

TImageStatus TImageCodec::WriteIptc(const QString& path, const QList<TIptcItem>&) const
{
    return TImageStatus::Failed(QStringLiteral("%1 cannot hold IPTC data.").arg(path));
}

} // namespace orv
