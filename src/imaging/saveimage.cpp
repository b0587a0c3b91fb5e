#include "imaging/saveimage.h"

#include "core/filereplace.h"
#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "imaging/codecs/gifcodec.h"
#include "imaging/codecs/jpegcodec.h"
#include "imaging/codecs/tiffcodec.h"
#include "imaging/imageio.h"
#include "imaging/metadata/exifthumbnail.h"
#include "imaging/metadata/jpegmetadata.h"

#include <QFile>

namespace orv {

namespace {

// Passes progress on and remembers whether the writer was told to stop, so the caller can tell
// an abort from any other failure afterwards.
TProgress LatchingAbort(const TProgress& progress, bool& aborted)
{
    TProgress latched;
    latched.Report = progress.Report;
    latched.Aborted = [&progress, &aborted] {
        aborted = aborted || progress.IsAborted();
        return aborted;
    };
    return latched;
}

TImageStatus ConversionError()
{
    return TImageStatus::Failed(QLatin1String(ConversionErrorText));
}

TImageStatus RewriteWithEndlessLoop(const QString& fileName)
{
    QFile file;
    if (QString error; !OpenFileForReading(file, fileName, &error))
        return TImageStatus::Failed(QStringLiteral("Cannot open %1: %2").arg(fileName, error));
    QByteArray gif = file.readAll();
    file.close();
    if (!SetGifEndlessLoop(gif))
        return TImageStatus::Failed(QStringLiteral("%1 is not a GIF file.").arg(fileName));
    QString error;
    if (!ReplaceFileContents(fileName, gif, &error))
        return TImageStatus::Failed(QStringLiteral("Cannot write %1: %2").arg(fileName, error));
    return TImageStatus::Ok();
}

bool SaveAllFrames(const QString& fileName, const TFrameList& frames, const TProgress& progress, TImageStatus& error)
{
    error = TImageStatus::Ok();
    if (frames.isEmpty())
        return false;
    TFrameList numbered = frames;
    for (int i = 0; i < numbered.size(); ++i)
        numbered[i].Params.ImageIndex = i;
    bool aborted = false;
    const TImageStatus saved = SaveFrames(fileName, numbered, LatchingAbort(progress, aborted));
    if (!saved && aborted)
        return true;
    error = saved;
    return false;
}

// Turns what a multi-frame writer reported into the result of the save.
TImageStatus FramesResult(bool aborted, const TImageStatus& error)
{
    return aborted ? ConversionError() : error;
}

} // namespace

TPicture PictureToSave(const TPicture& current, int defaultJpegQuality, bool jpegQualitySet)
{
    TPicture picture = current;
    // A JPEG keeps the quality it was made with: a lower one would lose detail at every save.
    if (!jpegQualitySet)
        picture.Params.JpegQuality =
            current.Params.JpegSourceQuality > 0 ? current.Params.JpegSourceQuality : defaultJpegQuality;
    return picture;
}

TImageStatus SaveImageAs(const QString& fileName, const TPicture& current, const TFrameList* frames, bool currentOnly,
                         int defaultJpegQuality, bool jpegQualitySet, const TProgress& progress,
                         const QString& keepMetadataOf)
{
    const QString ext = ExtractFileExtLower(fileName);
    if (ext == QLatin1String(".emf") || ext == QLatin1String(".wmf"))
        return SaveAsMetafile(current, fileName);
    const bool allFrames = !currentOnly && frames && !frames->isEmpty();
    TImageStatus error = TImageStatus::Ok();
    if (allFrames && TTiffCodec().Extensions().contains(ext))
        return FramesResult(SaveTiffFrames(fileName, *frames, progress, error), error);
    if (allFrames && ext == QLatin1String(".gif"))
        return FramesResult(SaveGifFrames(fileName, *frames, progress, error), error);
    bool aborted = false;
    const bool keepMetadata = !keepMetadataOf.isEmpty() && TJpegCodec().Extensions().contains(ext);
    const QSize size = current.Image.size();
    const TEncodedFinish carryMetadata = [&](QByteArray& encoded) {
        return CarryJpegMetadata(keepMetadataOf, size, encoded);
    };
    const TImageStatus saved = SavePicture(fileName, PictureToSave(current, defaultJpegQuality, jpegQualitySet),
                                           LatchingAbort(progress, aborted), keepMetadata ? carryMetadata : TEncodedFinish());
    if (saved && keepMetadata)
        RefreshExifThumbnail(fileName); // a kept thumbnail of a rotated picture no longer fits; best effort
    return !saved && aborted ? ConversionError() : saved;
}

TImageStatus SaveAsMetafile(const TPicture& graphic, const QString& fileName)
{
    return SavePicture(fileName, graphic);
}

bool SaveGifFrames(const QString& fileName, const TFrameList& frames, const TProgress& progress, TImageStatus& error)
{
    if (SaveAllFrames(fileName, frames, progress, error))
        return true;
    if (error && !frames.isEmpty())
        error = RewriteWithEndlessLoop(fileName);
    return false;
}

bool SaveTiffFrames(const QString& fileName, const TFrameList& frames, const TProgress& progress, TImageStatus& error)
{
    return SaveAllFrames(fileName, frames, progress, error);
}

} // namespace orv
