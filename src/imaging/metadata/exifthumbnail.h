#pragma once

#include "imaging/imagestatus.h"
#include "imaging/ioparams.h"

#include <QByteArray>
#include <QImage>

namespace orv {

/// The JPEG thumbnail that an EXIF block (the payload of an APP1 segment, "Exif\0\0" included)
/// embeds in its second directory; empty when there is none or the block is damaged. Reads no
/// more than the block itself, so it is cheap enough for every thumbnail of a folder.
QByteArray FindExifThumbnail(const QByteArray& exifPayload);

/// The Orientation tag (1..8) of an EXIF block's first directory; 1 when there is none or it is
/// damaged. As cheap as FindExifThumbnail().
int ExifOrientation(const QByteArray& exifPayload);

/// True unless params are those of a JPEG file whose EXIF thumbnail's proportions differ from
/// the picture's by more than 0.005 (width / height).
bool ExifThumbnailFits(const TIOParams& params);

/// Replaces the EXIF thumbnail of a JPEG file with thumbnail, in place: the compressed picture
/// is copied unchanged, and the file is replaced only when the rewrite succeeded.
TImageStatus WriteExifThumbnail(const QString& path, const QImage& thumbnail);

/// A thumbnail of a JPEG picture in memory, made from its pixels as stored (whatever its
/// metadata says) and encoded for an EXIF block: ExifThumbnailSide on its long side, or the
/// picture's own size when smaller. Empty when the picture cannot be decoded.
QByteArray ExifThumbnailOf(const QByteArray& jpeg);

/// Reads the header of a JPEG file and, when its EXIF thumbnail does not fit the picture's
/// proportions, writes a new 160-pixel thumbnail made from the picture (turned as the file's
/// orientation says its picture is stored). rewritten (may be null)
/// tells whether the file changed.
TImageStatus RefreshExifThumbnail(const QString& path, bool* rewritten = nullptr);

/// The long side of the thumbnails that RefreshExifThumbnail() writes.
inline constexpr int ExifThumbnailSide = 160;

} // namespace orv
