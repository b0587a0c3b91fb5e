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

/// Copies the EXIF and IPTC data of the file at from (any format Exiv2 reads) into jpeg, a JPEG
/// picture of the given size encoded in memory; the pixel dimensions follow the new size. The
/// orientation tag stays as it was: pictures are read without applying it, so it keeps meaning
/// what it meant. A source that is gone, unreadable or without metadata leaves jpeg as it is.
TImageStatus CarryJpegMetadata(const QString& from, QSize size, QByteArray& jpeg);

} // namespace orv
