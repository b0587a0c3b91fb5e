#pragma once

#include <QImage>

namespace orv {

/// Lights the picture as if its brightness were the height of a relief: a light from azimuth
/// degrees (0 from the right, 90 from the top) at elevation degrees (1 to 90) above the picture,
/// slopes made depth times steeper. Flat parts keep their colour; slopes facing the light grow
/// brighter, the others darker.
QImage BumpMap(const QImage& image, int azimuth, int elevation, int depth);

} // namespace orv
