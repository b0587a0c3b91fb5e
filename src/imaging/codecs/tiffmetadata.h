#pragma once

#include "imaging/imagestatus.h"
#include "imaging/ioparams.h"

#include <QByteArray>
#include <QList>

#include <tiffio.h>

namespace orv {

// The metadata blocks of TIFF files: IPTC, XMP and the colour profile of a page through libtiff,
// EXIF and the rest carried from file to file through Exiv2.

/// Fills params.Iptc, params.Xmp and params.IccProfile from the page the handle stands on;
/// blocks the page lacks or that are damaged are left out.
void ReadTiffPageMetadata(TIFF* tif, TIOParams& params);

/// Sets items as the IPTC block of the page the handle stands on (replacing what it had), to
/// be written with the page's directory.
void SetTiffIptc(TIFF* tif, const QList<TIptcItem>& items);

/// Copies the EXIF fields, IPTC, XMP and colour profile of the file at from (any format Exiv2
/// reads) into firstPage, a TIFF file of one page held in memory. The page's own layout (size,
/// samples, strips, compression) stays: a turned or converted picture keeps meaning what it
/// shows. A source that is gone, unreadable or without metadata leaves firstPage as it is.
/// Exiv2 rewrites the pages after the fourth wrongly, so further pages are added afterwards.
TImageStatus CarryTiffMetadata(const QString& from, QByteArray& firstPage);

} // namespace orv
