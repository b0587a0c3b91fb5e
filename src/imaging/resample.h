#pragma once

#include <QImage>
#include <QRectF>

namespace orv {

/// The resample filters, numbered by the codes that "ZoomFilter" and "ResizeFilter2" store.
enum class TResampleFilter {
    None = 0,
    Triangle = 1,
    Hermite = 2,
    Bell = 3,
    BSpline = 4,
    Lanczos3 = 5,
    Mitchell = 6,
    NearestNeighbor = 7,
    Linear = 8,
    FastLinear = 9,
    Bilinear = 10,
    Bicubic = 11,
};

/// The filter of a stored code; unknown codes give Fast Linear.
TResampleFilter ResampleFilterFromCode(int code);

/// The picture scaled to size with the filter. Named kernels run in our own separable
/// resampler; the linear and cubic ones use OpenCV, Fast Linear Qt's smooth scaling, None and
/// Nearest Neighbor pick pixels.
QImage Resample(const QImage& source, QSize size, TResampleFilter filter);

/// The part sourceRect of the picture scaled to size: what a view needs for its visible area,
/// with the filter's support reaching into the pixels around the part.
QImage ResampleRegion(const QImage& source, const QRectF& sourceRect, QSize size, TResampleFilter filter);

} // namespace orv
