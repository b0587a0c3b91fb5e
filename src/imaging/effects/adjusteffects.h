#pragma once

#include <QImage>

namespace orv {

/// The colour adjustments of the "Adjust Colors & Lighting" pages. Each keeps alpha, and each
/// gives the picture back unchanged at its neutral values (0, or 1 for gamma).

/// Contrast and brightness, -100 to 100 each: contrast scales around mid grey, brightness adds
/// up to a full scale.
QImage AdjustContrast(const QImage& image, int contrast, int brightness);
/// Hue turned by degrees, saturation and value changed by percent (-100 to 100) in HSV.
QImage AdjustHsv(const QImage& image, int hue, int saturation, int value);
/// Hue turned by degrees, saturation and lightness changed by percent (-100 to 100) in HSL.
QImage AdjustHsl(const QImage& image, int hue, int saturation, int lightness);
/// Each channel shifted by its amount (-255 to 255).
QImage AdjustRgb(const QImage& image, int red, int green, int blue);
/// Gamma correction: output = 255 × (input / 255)^(1 / gamma).
QImage GammaCorrection(const QImage& image, double gamma);
/// Levels: low and below become 0, high and above 255, linear between, on every channel.
QImage EqualizeRange(const QImage& image, int low, int high);

} // namespace orv
