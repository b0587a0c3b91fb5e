#pragma once

#include <QImage>

#include <array>

namespace orv {

/// Gaussian blur with standard deviation sigma in pixels; the edges repeat their pixels.
QImage GaussianBlur(const QImage& image, double sigma);
/// The plain (box) blur: each pixel the mean of the square of side 2 × radius + 1 around it.
QImage Blur(const QImage& image, int radius);
/// Grey relief lit from the top left: 128 where the picture is flat.
QImage Emboss(const QImage& image);
/// Blocks of block × block pixels, each filled with its mean colour (the last row and column
/// of blocks may be smaller).
QImage Mosaic(const QImage& image, int block);
/// For 1-bit pictures: passes of a 3 × 3 majority filter. mode 0 removes specks of both
/// colours, 1 only black specks on white, 2 only white specks on black.
QImage ReduceNoise(const QImage& image, int passes, int mode);
/// Each pixel replaced by one at most amount / 2 pixels away in each direction, chosen at
/// random (the same for the same seed).
QImage Spray(const QImage& image, int amount, quint32 seed = 1);
/// Unsharp mask: amount in percent of the difference to a Gaussian blur of sigma.
QImage Sharpen(const QImage& image, int amount, double sigma);
/// A user's 3 × 3 filter: sum of weight × pixel, divided by divisor, plus bias.
QImage UserFilter(const QImage& image, const std::array<int, 9>& weights, int divisor, int bias);

/// The morphological filters of the special-effects page.
enum class TMorphFilter { Erode, Dilate, Open, Close };
/// A morphological filter with a square of side 2 × radius + 1.
QImage Morph(const QImage& image, TMorphFilter filter, int radius);

} // namespace orv
