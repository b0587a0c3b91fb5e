#include "imaging/saveimage.h"

#include "imaging/imageio.h"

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
    TSaveJob job{PictureToSave(current, defaultJpegQuality, jpegQualitySet), {}, keepMetadataOf};
    if (!currentOnly && frames)
        job.Frames = *frames;
    for (int i = 0; i < job.Frames.size(); ++i)
        job.Frames[i].Params.ImageIndex = i;
    bool aborted = false;
    const TImageStatus saved = SaveFile(fileName, job, LatchingAbort(progress, aborted));
    return !saved && aborted ? ConversionError() : saved;
}

TImageStatus SaveAsMetafile(const TPicture& graphic, const QString& fileName)
{
    return SavePicture(fileName, graphic);
}

} // namespace orv
