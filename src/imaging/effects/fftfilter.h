#pragma once

#include <QImage>

namespace orv {

/// A band filter in the frequency domain: each colour channel is transformed (DFT), only the
/// frequencies whose distance from the zero frequency lies between lowPercent and highPercent of
/// the largest distance are kept, and the channel is transformed back. 0 to 100 keeps the
/// picture; 0 to 0 leaves only its mean colour; a low band blurs, a high band keeps the edges.
QImage FftFilter(const QImage& image, int lowPercent, int highPercent);

} // namespace orv
