#pragma once

#include <QImage>
#include <QPoint>

namespace orv {

/// How the magic wand grows its region, by the numbers "WandMode" stores.
enum class TWandMode {
    Inclusive = 0, ///< the connected region of similar colour, with the holes inside it
    Exclusive = 1, ///< the connected region of similar colour only
    Global = 2,    ///< every pixel of similar colour anywhere in the picture
};

/// The pixels whose colour is within tolerance (0 to 255, per channel) of the colour at seed,
/// as a Grayscale8 mask of the picture's size (255 selected, 0 not). Empty when seed lies
/// outside the picture. Connected regions are four-connected.
QImage MagicWandMask(const QImage& image, QPoint seed, int tolerance, TWandMode mode);

} // namespace orv
