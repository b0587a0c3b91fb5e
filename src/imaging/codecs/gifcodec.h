#pragma once

#include "imaging/imagecodec.h"

namespace orv {

/// GIF pictures and animations through giflib. Reading frame i composites frames 0 to i on the
/// logical screen (grown to hold frames that reach past it) with their disposal methods, so the
/// result is what an animation shows at that frame; transparent pixels come out with alpha 0.
/// Frames are clipped to the canvas where they are drawn. A frame without any colour table is
/// shown in greys; a file damaged after its first whole frame keeps the frames before the damage,
/// and a frame whose data is unreadable only in its last row (a file that ends right after its
/// pixels) is kept with that row as far as it decoded. The parameters carry what a save writes
/// back: the loop count, each frame's rectangle and disposal, and the comment and application
/// extensions before it.
/// Writing stores frames that show exactly the pictures given (see PlanGifFrames()): each
/// quantised to its own palette of 256 colours, transparency as one palette entry, with its
/// delay, and the screen, rectangles, disposal, loop count and extensions its parameters carry.
class TGifCodec : public TImageCodec {
public:
    QString Name() const override { return QStringLiteral("GIF"); }
    QStringList Extensions() const override { return {QStringLiteral(".gif")}; }
    bool Sniff(const QByteArray& head) const override;
    TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const override;
    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;
    /// Every frame as Read() gives it, decoded in one pass: reading frame by frame decodes the
    /// frames before each one again. Refused when the frames together would pass the limit of
    /// imagelimits.h.
    TImageStatus ReadAllFrames(QIODevice& in, TFrameList& frames, const TProgress& progress = {}) const;
    TImageStatus ReadFrames(QIODevice& in, TFrameList& frames, const TProgress& progress) const override
    {
        return ReadAllFrames(in, frames, progress);
    }

    QStringList WriteExtensions() const override { return Extensions(); }
    TImageStatus Write(QIODevice& out, const QString& ext, const TPicture& picture,
                       const TProgress& progress) const override;
    bool CanWriteFrames() const override { return true; }
    TImageStatus WriteFrames(QIODevice& out, const QString& ext, const TFrameList& frames,
                             const TProgress& progress) const override;
};

/// Makes a GIF file loop endlessly: its version becomes "89a" and one "NETSCAPE2.0" application
/// extension with loop count 0 follows the header and global colour table. Loop extensions
/// already among the blocks before the first frame are dropped, so the block is never doubled.
/// False, leaving the bytes alone, when they do not start like a GIF file.
bool SetGifEndlessLoop(QByteArray& gif);

} // namespace orv
