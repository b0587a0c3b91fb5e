#pragma once

#include "imaging/imagestatus.h"
#include "imaging/picture.h"
#include "imaging/progress.h"

#include <QByteArray>
#include <QSize>
#include <QStringList>

class QIODevice;

namespace orv {

/// What a save writes: the picture shown, or every frame (page) where the format holds several,
/// and the file whose metadata comes along.
struct TSaveJob {
    TPicture Picture;       ///< the picture, with the parameters its write uses
    TFrameList Frames;      ///< every frame in order; empty to write the picture alone
    QString MetadataFrom;   ///< the picture's own file, read before a save replaces it; empty for none
};

/// One picture format. A codec reads from and writes to a device (a file, or memory for the
/// clipboard and the fuzz targets), keeps its C library calls in its own file, and refuses what
/// it cannot read with a clear error: never a crash, a hang or an allocation past the limits of
/// imagelimits.h. Codecs hold no state, so one instance serves every thread at once.
class TImageCodec {
public:
    virtual ~TImageCodec() = default;

    /// The format's short name, stored in TIOParams::Format ("JPEG").
    virtual QString Name() const = 0;
    /// The extensions it reads, lower case, dot included.
    virtual QStringList Extensions() const = 0;
    /// Whether the file's first bytes (up to 64) are this format.
    virtual bool Sniff(const QByteArray& head) const = 0;
    /// False when Sniff() only judges plausibility (the format has no signature): such a match
    /// never outranks the codec of the file's extension.
    virtual bool HasSignature() const { return true; }

    /// Width, height, bits per pixel, frame count and what else the header holds, without
    /// decoding pixels.
    virtual TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const = 0;
    /// Decodes one frame (page) into picture, with the parameters read for it.
    virtual TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const = 0;
    /// Every frame (page) of the file in order; frames that fail to read are left out. The
    /// default reads them one by one; formats that can do better read them in one pass.
    virtual TImageStatus ReadFrames(QIODevice& in, TFrameList& frames, const TProgress& progress) const;
    /// A decode whose sides are at least minSide / originalSide of the original, or the full
    /// picture where the format has no cheaper way. Params keep the original dimensions.
    virtual TImageStatus ReadReduced(QIODevice& in, int minSide, TPicture& picture) const;
    /// A quick stand-in for a picture larger than a view of size view that is shown fitted into
    /// it: a decode at 1/2, 1/4 or 1/8 of the original, the smallest that still fills the fitted
    /// size. Leaves picture.Image empty where the format has no such decode or no scale is small
    /// enough to gain anything (the full picture is then read as usual). Params are the
    /// original's, dimensions included.
    virtual TImageStatus ReadScreenSize(QIODevice& in, QSize view, TPicture& picture) const;

    /// The extensions it writes; empty for a read-only format.
    virtual QStringList WriteExtensions() const { return {}; }
    /// Writes one picture in the variant that ext names, with the picture's parameters.
    virtual TImageStatus Write(QIODevice& out, const QString& ext, const TPicture& picture,
                               const TProgress& progress) const;
    /// Whether WriteFrames() keeps every frame (GIF frames, TIFF pages).
    virtual bool CanWriteFrames() const { return false; }
    /// Writes every frame, reporting progress after each and stopping when aborted.
    virtual TImageStatus WriteFrames(QIODevice& out, const QString& ext, const TFrameList& frames,
                                     const TProgress& progress) const;
    /// Writes a whole file for a save: every frame of job.Frames where there are any and the
    /// format holds them (CanWriteFrames()), else job.Picture; with what the parameters carry
    /// (loop counts, text, profiles) and, where the format keeps metadata blocks, those of
    /// job.MetadataFrom. The default writes the pixels through WriteFrames() or Write().
    virtual TImageStatus WriteFile(QIODevice& out, const QString& ext, const TSaveJob& job,
                                   const TProgress& progress) const;
    /// A touch-up of a file just saved in place (an embedded thumbnail made to fit); best effort,
    /// nothing by default.
    virtual void AfterSave(const QString& path, const TSaveJob& job) const;
    /// Replaces the IPTC data of the file at path with items without re-encoding its pictures;
    /// refused by formats that hold no IPTC.
    virtual TImageStatus WriteIptc(const QString& path, const QList<TIptcItem>& items) const;
};

} // namespace orv
