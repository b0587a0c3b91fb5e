#pragma once

#include <QImage>

namespace orv {

/// 1 bit per pixel (black and white).
bool IsOneBit(const QImage& image);
/// 8 bits per colour channel with no palette: what "Convert to 24 Bit" makes.
bool IsTrueColor(const QImage& image);

/// Black and white at 1 bit per pixel: luminance against threshold, or against Otsu's threshold
/// of the picture when threshold is negative.
QImage ConvertTo1Bit(const QImage& image, int threshold = -1);
/// True colour (RGB32, or ARGB32 when the picture has alpha).
QImage ConvertTo24Bit(const QImage& image);
/// Grey by Rec. 601 luminance, kept in true colour with its alpha.
QImage ConvertToGray(const QImage& image);
/// Each colour channel inverted; alpha kept. Applying it twice gives the picture back exactly.
QImage Negative(const QImage& image);
/// Histogram equalisation of the luminance, colours kept in proportion.
QImage AutoEqualize(const QImage& image);

} // namespace orv
