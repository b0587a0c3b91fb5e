/*
 * Band-pass filtering of the colour channels by frequency distance. BandMask marks the kept
 * frequencies. Each of the three colour planes goes through a forward DFT, the mask and a scaled
 * inverse DFT. The results are then merged back with the source alpha.
 */
#include "imaging/effects/fftfilter.h"

#include "imaging/effects/cvimage.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// 1 where a frequency of the (unshifted) spectrum lies in the band, else 0.
cv::Mat BandMask(int rows, int cols, double low, double high)
{
    cv::Mat mask(rows, cols, CV_32F);
    const double largest = std::hypot(cols / 2.0, rows / 2.0);
    for (int v = 0; v < rows; ++v) {
        float* row = mask.ptr<float>(v);
        // The spectrum is unshifted, so the zero frequency sits at the corners; with 100 columns,
        // u = 90 is at distance 10.
        const double dv = std::min(v, rows - v);
        for (int u = 0; u < cols; ++u) {
            const double du = std::min(u, cols - u);
            // largest is the corner of the centred grid, 70.7 for 100 by 100, so u = 10, v = 0
            // lies at 14.1 %.
            const double percent = largest > 0 ? std::hypot(du, dv) * 100 / largest : 0;
            row[u] = percent >= low && percent <= high ? 1.0f : 0.0f;
        }
    }
    return mask;
}

} // namespace

QImage FftFilter(const QImage& image, int lowPercent, int highPercent)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    QImage result = BlankLike(source, source.size());
    const cv::Mat from = ConstMatOf(source);
    cv::Mat to = MatOf(result);
    const cv::Mat band = BandMask(from.rows, from.cols, std::clamp(lowPercent, 0, 100), std::clamp(highPercent, 0, 100));
    // Putting the same mask on the real and the imaginary plane lets the per-element multiply
    // either zero or keep each complex value.
    cv::Mat planes[2] = {band, band};
    cv::Mat complexBand;
    cv::merge(planes, 2, complexBand);
    std::vector<cv::Mat> channels;
    cv::split(from, channels);
    for (int c = 0; c < 3; ++c) {
        cv::Mat values, spectrum, back;
        channels[c].convertTo(values, CV_32F);
        cv::dft(values, spectrum, cv::DFT_COMPLEX_OUTPUT);
        cv::multiply(spectrum, complexBand, spectrum);
        // DFT_SCALE divides by the pixel count, so the full band gives back the original channel
        // values.
        cv::idft(spectrum, back, cv::DFT_SCALE | cv::DFT_REAL_OUTPUT);
        back.convertTo(channels[c], CV_8U); // rounds and saturates
    }
    cv::merge(channels, to);
    KeepAlpha(source, result);
    return result;
}

} // namespace orv
