#pragma once

#include "imaging/imageio.h"
#include "imaging/metadata/jpegmetadata.h"
#include "support/testpictures.h"

#include <exiv2/exiv2.hpp>

namespace orv {

/// A JPEG as a camera leaves it: EXIF fields (maker, date, pixel dimensions) and an IPTC caption.
inline TImageStatus MakePhoto(const QString& path, QSize size)
{
    if (TImageStatus saved = SavePicture(path, TPicture{Ramp(size.width(), size.height()), {}}); !saved)
        return saved;
    const TImageStatus exif = RewriteJpegMetadata(path, [size](Exiv2::Image& image) {
        Exiv2::ExifData& data = image.exifData();
        data["Exif.Image.Make"] = "Kestrine Optics";
        data["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:20:30";
        data["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
        data["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
    });
    if (!exif)
        return exif;
    return WriteIptc(path, {{2, 120, "Harbour at dawn"}});
}

} // namespace orv
