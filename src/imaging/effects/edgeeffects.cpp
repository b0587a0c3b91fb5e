/*
 * Shen-Castan edge detection on the luminance. The grey picture is smoothed by the ISEF along both
 * axes, and the sign of smoothed minus original gives the band-limited Laplacian. Its zero
 * crossings where the smoothed values rise become candidates. Each candidate gets an adaptive
 * gradient from window means read off integral images. A rank threshold, optional thinning and
 * hysteresis tracing then paint the kept pixels black on white.
 */
#include "imaging/effects/edgeeffects.h"

#include "imaging/effects/cvimage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orv {

namespace {

// The infinite symmetric exponential filter, as a causal and an anti-causal recursive pass
// along one axis of a float image (rows when vertical).
void IsefPass(cv::Mat& image, double b, bool vertical)
{
    // These gains make a flat line pass unchanged. With b = 0.9, b1 = 0.0526 and b2 = 0.0474, and
    // b1 / (1 - b) + b2 / (1 - b) = 1.
    const float b1 = float((1 - b) / (1 + b)), b2 = float(b) * b1, decay = float(b);
    const int length = vertical ? image.rows : image.cols;
    const int lines = vertical ? image.cols : image.rows;
    cv::parallel_for_(cv::Range(0, lines), [&](const cv::Range& range) {
        const auto n = static_cast<size_t>(length);
        // Each worker has its own buffers, since lines run in parallel.
        std::vector<float> causal(n), anti(n), x(n);
        for (int line = range.start; line < range.end; ++line) {
            for (int i = 0; i < length; ++i)
                x[size_t(i)] = vertical ? image.at<float>(i, line) : image.at<float>(line, i);
            causal[0] = b1 * x[0];
            for (int i = 1; i < length; ++i)
                causal[size_t(i)] = b1 * x[size_t(i)] + decay * causal[size_t(i - 1)];
            anti[size_t(length - 1)] = b2 * x[size_t(length - 1)];
            for (int i = length - 2; i >= 0; --i)
                anti[size_t(i)] = b2 * x[size_t(i)] + decay * anti[size_t(i + 1)];
            for (int i = 0; i < length; ++i) {
                // The anti-causal term is taken from i + 1 so that the centre sample is counted
                // only once, in the causal pass.
                const float value = causal[size_t(i)] + (i + 1 < length ? anti[size_t(i + 1)] : 0.0f);
                (vertical ? image.at<float>(i, line) : image.at<float>(line, i)) = value;
            }
        }
    });
}

// A zero crossing of the band-limited Laplacian where the smoothed picture rises across it.
bool IsCandidate(const cv::Mat& bli, const cv::Mat& smooth, int y, int x)
{
    if (!bli.at<uchar>(y, x))
        return false;
    // Callers pass only interior pixels, so the four neighbours read here exist.
    const float dy = smooth.at<float>(y + 1, x) - smooth.at<float>(y - 1, x);
    const float dx = smooth.at<float>(y, x + 1) - smooth.at<float>(y, x - 1);
    // The first neighbour found off the Laplacian decides: the pixel is a candidate when the
    // smoothed picture increases toward that neighbour.
    if (!bli.at<uchar>(y + 1, x))
        return dy > 0;
    if (!bli.at<uchar>(y, x + 1))
        return dx > 0;
    if (!bli.at<uchar>(y - 1, x))
        return dy < 0;
    if (!bli.at<uchar>(y, x - 1))
        return dx < 0;
    return false;
}

} // namespace

QImage ShenCastanEdges(const QImage& image, const TShenCastanParams& params)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    cv::Mat gray;
    cv::cvtColor(ConstMatOf(source), gray, cv::COLOR_BGRA2GRAY);
    cv::Mat original;
    gray.convertTo(original, CV_32F);
    cv::Mat smooth = original.clone();
    IsefPass(smooth, params.Smoothing, true);
    IsefPass(smooth, params.Smoothing, false);
    // The comparison yields a mask, 255 where smoothing raised the value and 0 elsewhere.
    const cv::Mat bli = smooth - original > 0;

    // WindowSize 7 gives half 3, a 7 by 7 window; below 4 it still gives 3 by 3.
    const int rows = gray.rows, cols = gray.cols, half = std::max(1, params.WindowSize / 2);
    // Sums of the smoothed picture where the Laplacian is on, and everywhere, for window means.
    cv::Mat on, all, count;
    cv::Mat smoothOn = cv::Mat::zeros(smooth.size(), CV_32F);
    smooth.copyTo(smoothOn, bli);
    // Integral images have one extra row and column, so the clipped window corners bottom and
    // right may equal rows and cols.
    cv::integral(smoothOn, on, CV_64F);
    cv::integral(smooth, all, CV_64F);
    // Dividing by 255 turns the mask into 0 and 1, so this integral counts pixels.
    cv::integral(bli / 255, count, CV_32S);
    cv::Mat gradient = cv::Mat::zeros(gray.size(), CV_32F);
    std::vector<float> strengths;
    for (int y = 1; y < rows - 1; ++y)
        for (int x = 1; x < cols - 1; ++x) {
            if (!IsCandidate(bli, smooth, y, x))
                continue;
            const int top = std::max(0, y - half), bottom = std::min(rows, y + half + 1);
            const int left = std::max(0, x - half), right = std::min(cols, x + half + 1);
            const auto box = [&](const cv::Mat& sums, auto type) {
                using T = decltype(type);
                return double(sums.at<T>(bottom, right) - sums.at<T>(top, right) - sums.at<T>(bottom, left)
                              + sums.at<T>(top, left));
            };
            const double onCount = box(count, int()), total = double((bottom - top) * (right - left));
            const double onSum = box(on, double()), offSum = box(all, double()) - onSum;
            // A window that is all on or all off has no second mean to compare, and would divide
            // by zero.
            if (onCount == 0 || onCount == total)
                continue;
            // The strength is the difference between the mean smoothed value off the Laplacian and
            // on it, within the window.
            const float strength = float(std::abs(offSum / (total - onCount) - onSum / onCount));
            gradient.at<float>(y, x) = strength;
            strengths.push_back(strength);
        }

    cv::Mat edges(gray.size(), CV_8U, cv::Scalar(255));
    if (!strengths.empty()) {
        // With 1000 candidates and Ratio 0.99, at is 990. nth_element puts the 991st smallest
        // strength there, so only about the top 1 % can start edges.
        const size_t at = std::min(strengths.size() - 1, size_t(params.Ratio * double(strengths.size())));
        std::nth_element(strengths.begin(), strengths.begin() + qsizetype(at), strengths.end());
        // The floor keeps zero-strength pixels from seeding edges.
        const float high = std::max(strengths[at], 1e-3f);
        const float low = params.Hysteresis ? high / 2 : high;
        if (params.ThinFactor > 0) {
            cv::Mat strongest;
            cv::dilate(gradient, strongest, cv::Mat());
            // A 3 by 3 dilation gives each pixel the strongest value around it. With ThinFactor
            // 0.8, a pixel of 5 beside one of 10 is cleared.
            gradient.setTo(0, gradient < strongest * params.ThinFactor);
        }
        // Follow from every strong pixel through its 8-neighbours above the low threshold.
        std::vector<cv::Point> stack;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                if (gradient.at<float>(y, x) >= high && edges.at<uchar>(y, x)) {
                    // Setting 0 both paints the pixel black and marks it visited, so no pixel is
                    // pushed twice. The explicit stack avoids deep recursion on long edges.
                    edges.at<uchar>(y, x) = 0;
                    stack.push_back({x, y});
                    while (!stack.empty()) {
                        const cv::Point p = stack.back();
                        stack.pop_back();
                        for (int ny = std::max(0, p.y - 1); ny <= std::min(rows - 1, p.y + 1); ++ny)
                            for (int nx = std::max(0, p.x - 1); nx <= std::min(cols - 1, p.x + 1); ++nx)
                                if (edges.at<uchar>(ny, nx) && gradient.at<float>(ny, nx) >= low) {
                                    edges.at<uchar>(ny, nx) = 0;
                                    stack.push_back({nx, ny});
                                }
                    }
                }
    }
    // The edges are written as opaque grey into a new RGB32 picture.
    QImage result(source.size(), QImage::Format_RGB32);
    cv::Mat out = MatOf(result);
    cv::cvtColor(edges, out, cv::COLOR_GRAY2BGRA);
    return result;
}

QImage ConvertToSketch(const QImage& image)
{
    return ShenCastanEdges(image);
}

} // namespace orv
