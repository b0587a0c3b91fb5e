#pragma once

#include "imaging/imagestatus.h"
#include "imaging/picture.h"
#include "imaging/progress.h"

namespace orv {

// The one save routine of the program and its multi-frame writers. Failures come back as a
// status whose text the caller shows; nothing here throws.

/// The text of a save that the writer aborted.
inline constexpr char ConversionErrorText[] = "Error converting to selected file format!";

/// The picture a single-picture save writes: the current one, with the JPEG quality of the JPEG
/// it was read from (estimated from its tables), else the default, unless the user chose a
/// quality for this picture (jpegQualitySet).
TPicture PictureToSave(const TPicture& current, int defaultJpegQuality, bool jpegQualitySet);

/// Saves the shown picture in the format of the file name's extension, through the one write of
/// that format's codec (SaveFile()): where the format holds several frames (GIF frames, TIFF
/// pages) every frame is written, with its own parameters (delays, disposal, the loop count,
/// the frame's place on the screen), unless currentOnly is set or there are no frames; otherwise
/// the current picture alone with the JPEG quality rule of PictureToSave(). What the picture's
/// own file carried comes along where the format has a place for it: its parameters (GIF
/// comments and application blocks, PNG text and colour profile) and the metadata blocks of
/// keepMetadataOf (the picture's own file, read before it is replaced; empty for none): EXIF
/// (orientation reset, pixels being upright), IPTC, XMP and the colour profile of JPEG and TIFF
/// files, and a JPEG's comment. Progress goes to progress, which may
/// also abort the write.
/// Returns Ok; a failure with ConversionErrorText when the writer was aborted (the file then
/// keeps what it held before); or the writer's or the file system's own error, unchanged.
TImageStatus SaveImageAs(const QString& fileName, const TPicture& current, const TFrameList* frames, bool currentOnly,
                         int defaultJpegQuality, bool jpegQualitySet, const TProgress& progress = {},
                         const QString& keepMetadataOf = {});

/// Writes the graphic as a metafile; the name's extension (".emf" or ".wmf") picks the kind.
TImageStatus SaveAsMetafile(const TPicture& graphic, const QString& fileName);

} // namespace orv
