#pragma once

#include "imaging/imagestatus.h"
#include "imaging/picture.h"
#include "imaging/progress.h"

namespace orv {

// The one save routine of the program and its multi-frame writers. Failures come back as a
// status whose text the caller shows; nothing here throws.

/// The text of a save that the writer aborted.
inline constexpr char ConversionErrorText[] = "Error converting to selected file format!";

/// The picture a single-picture save writes: the current one, with the JPEG quality set to the
/// default unless the user chose a quality for this picture (jpegQualitySet).
TPicture PictureToSave(const TPicture& current, int defaultJpegQuality, bool jpegQualitySet);

/// Saves the shown picture in the format of the file name's extension. A metafile name gets the
/// current bitmap as a metafile; a TIFF or fax name gets every frame as a page and a GIF name
/// every frame as an endless animation, unless currentOnly is set or there are no frames; any
/// other case writes the current picture alone with the default JPEG quality rule of
/// PictureToSave(). Progress goes to progress, which may also abort the write.
/// Returns Ok; a failure with ConversionErrorText when the writer was aborted (the file then
/// keeps what it held before); or the writer's or the file system's own error, unchanged.
/// keepMetadataOf names the file whose EXIF and IPTC data a single JPEG picture takes over (the
/// picture's own file, read before it is replaced); empty for none.
TImageStatus SaveImageAs(const QString& fileName, const TPicture& current, const TFrameList* frames, bool currentOnly,
                         int defaultJpegQuality, bool jpegQualitySet, const TProgress& progress = {},
                         const QString& keepMetadataOf = {});

/// Writes the graphic as a metafile; the name's extension (".emf" or ".wmf") picks the kind.
TImageStatus SaveAsMetafile(const TPicture& graphic, const QString& fileName);

/// Writes every frame, with its own parameters, into one GIF file (a ".gif" name) that loops
/// endlessly. Reports the whole number part of i * 100 / n percent after frame i. Returns true
/// when the writer aborted; any other failure is put in error (Ok otherwise). An empty frame
/// list writes nothing and returns false.
bool SaveGifFrames(const QString& fileName, const TFrameList& frames, const TProgress& progress, TImageStatus& error);

/// The same for a multi-page TIFF file (a ".tif", ".tiff" or fax name), one page a frame.
bool SaveTiffFrames(const QString& fileName, const TFrameList& frames, const TProgress& progress, TImageStatus& error);

} // namespace orv
