#pragma once

#include <QColor>
#include <QImage>

namespace orv {

/// A soft shadow of colour behind the picture, offset by (offsetX, offsetY) and blurred over
/// radius pixels; the canvas grows to hold it and is transparent around it (ARGB32).
QImage SoftShadow(const QImage& image, int radius = 5, int offsetX = 4, int offsetY = 4, QColor color = Qt::black);

/// Red eyes removed: a pixel whose red exceeds green and blue together gets the mean of green
/// and blue as its red.
QImage RemoveRedEyes(const QImage& image);

} // namespace orv
