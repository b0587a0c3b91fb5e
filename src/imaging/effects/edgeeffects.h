#pragma once

#include <QImage>

namespace orv {

/// The parameters of the Shen-Castan edge detector.
struct TShenCastanParams {
    double Ratio = 0.99;     ///< share of edge candidates below the high threshold
    double Smoothing = 0.9;  ///< the ISEF filter's b, 0 < b < 1: larger smooths more
    int WindowSize = 7;      ///< side of the window of the adaptive gradient
    double ThinFactor = 0;   ///< above 0, edge pixels weaker than this share of a neighbour are dropped
    bool Hysteresis = true;  ///< extend strong edges along weaker ones (low threshold half the high)
};

/// Shen-Castan edge detection (ISEF smoothing, band-limited Laplacian zero crossings, adaptive
/// gradient, thresholds): black edges on white, grey scale in true colour.
QImage ShenCastanEdges(const QImage& image, const TShenCastanParams& params = {});

/// "Convert Image to Sketch": the edges with the default parameters, in true colour.
QImage ConvertToSketch(const QImage& image);

} // namespace orv
