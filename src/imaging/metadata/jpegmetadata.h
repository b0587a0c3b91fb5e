#pragma once

#include "imaging/imagestatus.h"
#include "imaging/ioparams.h"

#include <QByteArray>
#include <QSize>
#include <functional>

namespace Exiv2 {
class Image;
}

namespace orv {

/// Fills params.Exif (tag key -> value text) and params.Iptc from a JPEG stream's metadata
/// segments (a whole file, or SOI + the APP segments + EOI). Damaged metadata leaves params as
/// they were and is reported; the picture itself is not affected.
TImageStatus ReadJpegMetadata(const QByteArray& jpeg, TIOParams& params);

/// Writes items as the file's IPTC data (replacing what it had) without re-encoding the
/// picture; the file is replaced only when the rewrite succeeded.
TImageStatus WriteIptc(const QString& path, const QList<TIptcItem>& items);

/// Loads a JPEG file's metadata with Exiv2, lets edit change it, and writes the file back with
/// the compressed picture unchanged, replacing it only when everything succeeded. Exiv2 calls
/// are serialised: parts of it are not safe to run from several threads at once.
TImageStatus RewriteJpegMetadata(const QString& path, const std::function<void(Exiv2::Image&)>& edit);

/// Copies the metadata of the file at from (any format Exiv2 reads) into jpeg, a JPEG picture of
/// the given size encoded in memory: EXIF, IPTC, XMP, the ICC profile and comments. The pixels
/// were read upright, so the orientation becomes 1 (in EXIF and XMP); the pixel dimensions follow
/// the new size and an EXIF thumbnail is made anew from jpeg. A source that is gone, unreadable
/// or without metadata leaves jpeg as it is.
TImageStatus CarryJpegMetadata(const QString& from, QSize size, QByteArray& jpeg);

/// The metadata of a JPEG picture in memory whose compressed pixels were turned to stand
/// upright: orientation 1 (EXIF and XMP), pixel dimensions of its frame, an EXIF thumbnail
/// made anew from its pixels. Every other segment stays byte for byte.
TImageStatus MakeJpegMetadataUpright(QByteArray& jpeg);

} // namespace orv
