#pragma once

#include "imaging/imagestatus.h"

namespace orv {

/// The largest picture any decoder allocates: 65535 pixels a side and 268 million pixels in all
/// (1 GiB as 32-bit pixels). Headers are checked against it before anything is allocated.
inline constexpr int MaxPictureSide = 65535;
inline constexpr qint64 MaxPicturePixels = qint64(16384) * 16384;

/// Ok for sane dimensions; otherwise a clear error naming them.
TImageStatus CheckPictureDimensions(qint64 width, qint64 height);

} // namespace orv
