#pragma once

#include "imaging/imagestatus.h"
#include "imaging/picture.h"

namespace orv {

/// A thumbnail that fits size x size, made from the cheapest decode that still has enough pixels
/// (the JPEG DCT-scaled decode or the EXIF thumbnail) and shrunk with area averaging; pictures
/// smaller than that are not enlarged. Params hold the original picture's dimensions.
/// Thread-safe: a pool may call it for many files at once. Never throws: a picture that needs
/// more memory than there is fails with a message.
TImageStatus MakeThumbnail(const QString& path, int size, TPicture& thumbnail);

} // namespace orv
