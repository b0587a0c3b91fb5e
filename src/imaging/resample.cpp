/*
 * Scales a picture, or a part of it, to a given size with one of twelve filter codes. The named
 * kernels run through a two-pass separable convolution built here, the bilinear and bicubic codes
 * through OpenCV's resize, Fast Linear through Qt's smooth scaling, and None and Nearest Neighbor
 * through Qt's fast scaling. Contributions works out, for one axis, which source pixels each
 * output pixel reads and with what weights; SeparableResample applies those weights first along
 * the rows and then down the columns.
 */
#include "imaging/resample.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace orv {

namespace {

// Support is the half-width, in source pixels at unit scale, beyond which Weight gives zero.
struct TKernel {
    double Support;
    double (*Weight)(double x);
};

double TriangleWeight(double x)
{
    x = std::abs(x);
    return x < 1 ? 1 - x : 0;
}

double HermiteWeight(double x)
{
    x = std::abs(x);
    return x < 1 ? (2 * x - 3) * x * x + 1 : 0;
}

double BellWeight(double x)
{
    x = std::abs(x);
    if (x < 0.5)
        return 0.75 - x * x;
    if (x < 1.5)
        return 0.5 * (x - 1.5) * (x - 1.5);
    return 0;
}

double BSplineWeight(double x)
{
    x = std::abs(x);
    if (x < 1)
        return (0.5 * x - 1) * x * x + 2.0 / 3;
    if (x < 2) {
        x = 2 - x;
        return x * x * x / 6;
    }
    return 0;
}

double Sinc(double x)
{
    if (x == 0)
        return 1;
    x *= M_PI;
    return std::sin(x) / x;
}

double Lanczos3Weight(double x)
{
    x = std::abs(x);
    return x < 3 ? Sinc(x) * Sinc(x / 3) : 0;
}

double MitchellWeight(double x)
{
    constexpr double b = 1.0 / 3, c = 1.0 / 3;
    x = std::abs(x);
    const double xx = x * x;
    if (x < 1)
        return ((12 - 9 * b - 6 * c) * x * xx + (-18 + 12 * b + 6 * c) * xx + (6 - 2 * b)) / 6;
    if (x < 2)
        return ((-b - 6 * c) * x * xx + (6 * b + 30 * c) * xx + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
    return 0;
}

// Linear shares the triangle kernel; codes without a kernel give null, which sends ResampleRegion
// to its other branches.
const TKernel* NamedKernel(TResampleFilter filter)
{
    static const TKernel triangle{1, TriangleWeight}, hermite{1, HermiteWeight}, bell{1.5, BellWeight},
        bspline{2, BSplineWeight}, lanczos3{3, Lanczos3Weight}, mitchell{2, MitchellWeight};
    switch (filter) {
    case TResampleFilter::Triangle:
    case TResampleFilter::Linear:
        return &triangle;
    case TResampleFilter::Hermite:
        return &hermite;
    case TResampleFilter::Bell:
        return &bell;
    case TResampleFilter::BSpline:
        return &bspline;
    case TResampleFilter::Lanczos3:
        return &lanczos3;
    case TResampleFilter::Mitchell:
        return &mitchell;
    default:
        return nullptr;
    }
}

// For each output pixel, the source pixels it draws on and their normalised weights.
struct TContributions {
    // For output pixel i, Count[i] weights start at Weights[i * Stride] and apply to the source
    // pixels from First[i] onward.
    std::vector<int> First;
    std::vector<int> Count;
    std::vector<float> Weights;
    int Stride = 0;
};

TContributions Contributions(const TKernel& kernel, double srcStart, double srcLength, int srcSize, int outSize)
{
    const double scale = outSize / srcLength;
    const double filterScale = std::min(scale, 1.0); // widen the kernel when shrinking
    // Example: shrinking 1000 pixels to 250 with the triangle gives scale 0.25, a support of 4
    // source pixels and a Stride of 10.
    const double support = kernel.Support / filterScale;
    TContributions result;
    result.Stride = int(std::ceil(support * 2)) + 2;
    result.First.resize(outSize);
    result.Count.resize(outSize);
    result.Weights.assign(size_t(outSize) * result.Stride, 0.f);
    for (int i = 0; i < outSize; ++i) {
        // Output pixel centres map back to source coordinates at pixel centres: for output 0 above
        // the centre is 2, and the taps run from 0 to 6 after clamping at the edge.
        const double center = srcStart + (i + 0.5) / scale;
        const int first = std::max(0, int(std::floor(center - support)));
        const int last = std::min(srcSize - 1, int(std::ceil(center + support)));
        double total = 0;
        int count = 0;
        float* weights = &result.Weights[size_t(i) * result.Stride];
        // The count < Stride bound keeps the writes inside this pixel's row of Weights.
        for (int j = first; j <= last && count < result.Stride; ++j, ++count) {
            const double w = kernel.Weight((j + 0.5 - center) * filterScale);
            weights[count] = float(w);
            total += w;
        }
        // Weights are normalised to sum to 1, so edge pixels, which lose taps to clamping, keep
        // their brightness; a zero total leaves them as they are.
        if (total != 0)
            for (int k = 0; k < count; ++k)
                weights[k] = float(weights[k] / total);
        result.First[i] = first;
        result.Count[i] = count;
    }
    return result;
}

QImage SeparableResample(const QImage& source, const QRectF& rect, QSize size, const TKernel& kernel)
{
    // Premultiplied pixels let colour and alpha be filtered with the same weights without dark
    // fringes at transparent edges.
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const TContributions columns = Contributions(kernel, rect.x(), rect.width(), src.width(), size.width());
    const TContributions rows = Contributions(kernel, rect.y(), rect.height(), src.height(), size.height());
    // First grows with the output index, so the first and last output rows bound every source row
    // the vertical pass reads.
    const int rowFirst = rows.First.front();
    const int rowLast = rows.First.back() + rows.Count.back() - 1;

    // Horizontal pass over the rows that the vertical pass reads, kept as floats.
    const int bandHeight = rowLast - rowFirst + 1;
    // The band holds one float ARGB quadruple per output column for each source row the vertical
    // pass needs, so no precision is lost between the passes.
    std::vector<float> band(size_t(bandHeight) * size.width() * 4);
    for (int y = 0; y < bandHeight; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(rowFirst + y));
        float* out = &band[size_t(y) * size.width() * 4];
        for (int x = 0; x < size.width(); ++x) {
            const float* w = &columns.Weights[size_t(x) * columns.Stride];
            float a = 0, r = 0, g = 0, b = 0;
            const QRgb* px = line + columns.First[x];
            for (int k = 0; k < columns.Count[x]; ++k) {
                a += w[k] * qAlpha(px[k]);
                r += w[k] * qRed(px[k]);
                g += w[k] * qGreen(px[k]);
                b += w[k] * qBlue(px[k]);
            }
            out[x * 4] = a;
            out[x * 4 + 1] = r;
            out[x * 4 + 2] = g;
            out[x * 4 + 3] = b;
        }
    }

    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    const auto clampByte = [](float v) { return v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5f); };
    for (int y = 0; y < size.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        const float* w = &rows.Weights[size_t(y) * rows.Stride];
        // Band rows are counted from rowFirst, hence the shift.
        const int first = rows.First[y] - rowFirst;
        for (int x = 0; x < size.width(); ++x) {
            float a = 0, r = 0, g = 0, b = 0;
            for (int k = 0; k < rows.Count[y]; ++k) {
                const float* px = &band[(size_t(first + k) * size.width() + x) * 4];
                a += w[k] * px[0];
                r += w[k] * px[1];
                g += w[k] * px[2];
                b += w[k] * px[3];
            }
            const int alpha = clampByte(a);
            // Ringing kernels can overshoot; premultiplied colour must not exceed alpha.
            out[x] = qRgba(std::min(clampByte(r), alpha), std::min(clampByte(g), alpha), std::min(clampByte(b), alpha), alpha);
        }
    }
    // Opaque sources come back as RGB32, so the premultiplied working format does not reach
    // callers.
    return source.hasAlphaChannel() ? result : result.convertToFormat(QImage::Format_RGB32);
}

QImage OpenCvResample(const QImage& source, const QRectF& rect, QSize size, int interpolation)
{
    // 32-bit pictures are read in place: copying a 24-megapixel picture costs more than the resize.
    const bool inPlace = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage src = inPlace ? source : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The fractional rectangle is widened to whole pixels and clipped to the picture, since
    // cv::Rect takes integers.
    const QRect whole = rect.toAlignedRect().intersected(src.rect());
    // The cv::Mat headers wrap the Qt buffers without copying, with bytesPerLine as the row step;
    // resize treats the four channels alike, so Qt's byte order needs no swap.
    const cv::Mat mat(src.height(), src.width(), CV_8UC4, const_cast<uchar*>(src.constBits()), size_t(src.bytesPerLine()));
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    // out already has the target size and type, so cv::resize writes straight into result's pixels
    // instead of allocating new ones.
    cv::Mat out(result.height(), result.width(), CV_8UC4, result.bits(), size_t(result.bytesPerLine()));
    cv::resize(mat(cv::Rect(whole.x(), whole.y(), whole.width(), whole.height())), out,
               cv::Size(size.width(), size.height()), 0, 0, interpolation);
    return source.hasAlphaChannel() ? result : result.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TResampleFilter ResampleFilterFromCode(int code)
{
    // Codes 0..11 are the enum values themselves; -1 or 12 gives FastLinear.
    return code >= 0 && code <= 11 ? TResampleFilter(code) : TResampleFilter::FastLinear;
}

QImage ResampleRegion(const QImage& source, const QRectF& sourceRect, QSize size, TResampleFilter filter)
{
    // A null picture, an empty target size or an empty region gives a null image.
    if (source.isNull() || size.isEmpty() || sourceRect.isEmpty())
        return {};
    if (const TKernel* kernel = NamedKernel(filter))
        return SeparableResample(source, sourceRect, size, *kernel);
    switch (filter) {
    case TResampleFilter::Bilinear:
        return OpenCvResample(source, sourceRect, size, cv::INTER_LINEAR);
    case TResampleFilter::Bicubic:
        return OpenCvResample(source, sourceRect, size, cv::INTER_CUBIC);
    case TResampleFilter::FastLinear: {
        // Qt's smooth scale, on the region in place: copying it out first costs more than scaling.
        const QRect region = sourceRect.toAlignedRect().intersected(source.rect());
        if (region.isEmpty() || source.depth() != 32) // a palette or packed pixels would need more than a view
            return source.copy(region).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The view shares source's pixels, starting at the region's top-left byte (4 bytes per
        // pixel at depth 32) with the source's row stride; source outlives it within this call.
        const QImage view(source.constBits() + qsizetype(region.y()) * source.bytesPerLine() + region.x() * 4,
                          region.width(), region.height(), source.bytesPerLine(), source.format());
        return view.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    default:
        // None and Nearest Neighbor arrive here: the region is copied out and scaled by picking
        // pixels.
        return source.copy(sourceRect.toAlignedRect()).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
}

QImage Resample(const QImage& source, QSize size, TResampleFilter filter)
{
    return ResampleRegion(source, QRectF(source.rect()), size, filter);
}

} // namespace orv
