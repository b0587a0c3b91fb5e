#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace orv {

/// The picture turned by angle degrees, counter-clockwise for positive angles (-90 is a quarter
/// turn clockwise). Quarter turns move pixels exactly and keep the pixel format; other angles
/// enlarge the canvas to hold the turned picture, fill the corners with background and
/// interpolate (bilinear when antiAlias, else nearest).
QImage Rotate(const QImage& image, double angle, bool antiAlias = true, QColor background = Qt::black);

/// Mirrored top to bottom (vertical) or left to right; the pixel format is kept.
QImage Flip(const QImage& image, bool vertical);

/// Scaled to width by height with a resample filter code ("ResizeFilter2"); a width or height of
/// 0 (or less) gives the picture unchanged.
QImage Resize(const QImage& image, int width, int height, int filterCode);

/// The part inside rect (clipped to the picture); the picture itself when nothing is left.
QImage Crop(const QImage& image, const QRect& rect);

} // namespace orv
