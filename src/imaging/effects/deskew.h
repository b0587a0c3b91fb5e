#pragma once

#include <QColor>
#include <QImage>

namespace orv {

/// How the skew of a picture is looked for.
struct TSkewSearch {
    int ResampleWidth = 300;  ///< the picture is measured at this width (never enlarged)
    double Range = 15;        ///< degrees either way
    double Precision = 0.1;   ///< degrees
    bool EdgeDetect = true;   ///< measure edges (else dark pixels)
};

/// The turn in degrees (counter-clockwise positive, as Rotate takes it) that makes the lines of
/// the picture level; 0 when nothing can be measured.
double DetectSkew(const QImage& image, const TSkewSearch& search = {});

/// "Orient (Auto-Rotate)": the skew measured on the picture without a tenth of its width and
/// height on each side, then the whole picture turned by it, anti-aliased. Pictures narrower or
/// lower than 7 pixels, and level ones, come back unchanged.
QImage Orient(const QImage& image, QColor background = Qt::white);

} // namespace orv
