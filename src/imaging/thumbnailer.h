#pragma once

#include "imaging/imagestatus.h"
#include "imaging/picture.h"

namespace orv {

/// A thumbnail that fits size x size, made from the cheapest decode that still has enough pixels
/// (the JPEG DCT-scaled decode or the EXIF thumbnail) and shrunk with area averaging; pictures
/// smaller than that are not enlarged. Params hold the original picture's dimensions.
/// Thread-safe: a pool may call it for many files at once. Never throws: a picture that needs
/// more memory than there is fails with a message, and sets outOfMemory (when given), as that
/// failure may pass.
TImageStatus MakeThumbnail(const QString& path, int size, TPicture& thumbnail, bool* outOfMemory = nullptr);

/// image shrunk to fit size x size with the proportions of a picture of original's size (the
/// image's own when original is empty); never larger than the image itself.
QImage FitThumbnail(const QImage& image, const QSize& original, int size);

} // namespace orv
