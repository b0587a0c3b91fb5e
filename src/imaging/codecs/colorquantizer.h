#pragma once

#include <QImage>

namespace orv {

/// Reduces a picture to an 8-bit palette of at most maxColors entries (2 to 256), for formats
/// that only store indexed colour. Pixels less than half opaque share one fully transparent entry
/// (alpha 0 in the colour table); every other entry is opaque. A picture that already has few
/// enough colours keeps every one exactly; otherwise a median cut chooses the palette and the
/// pixels are error-diffused onto it.
QImage QuantizeToPalette(const QImage& image, int maxColors = 256);

} // namespace orv
