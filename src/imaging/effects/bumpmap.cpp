#include "imaging/effects/bumpmap.h"

#include "imaging/effects/cvimage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv {

QImage BumpMap(const QImage& image, int azimuth, int elevation, int depth)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    const cv::Mat from = ConstMatOf(source);
    cv::Mat height, gx, gy;
    cv::cvtColor(from, height, cv::COLOR_BGRA2GRAY);
    height.convertTo(height, CV_32F, 1.0 / 255);
    // Sobel weighs the step over 8 pixels' worth; scaled back it is the slope per pixel.
    cv::Sobel(height, gx, CV_32F, 1, 0, 3, depth / 8.0, 0, cv::BORDER_REPLICATE);
    cv::Sobel(height, gy, CV_32F, 0, 1, 3, depth / 8.0, 0, cv::BORDER_REPLICATE);

    const double az = azimuth * std::numbers::pi / 180;
    const double el = std::clamp(elevation, 1, 90) * std::numbers::pi / 180;
    // Towards the light, in picture axes (y runs down).
    const double lx = std::cos(el) * std::cos(az), ly = -std::cos(el) * std::sin(az), lz = std::sin(el);

    QImage result = BlankLike(source, source.size());
    cv::Mat to = MatOf(result);
    for (int y = 0; y < from.rows; ++y) {
        const cv::Vec4b* in = from.ptr<cv::Vec4b>(y);
        cv::Vec4b* out = to.ptr<cv::Vec4b>(y);
        const float* sx = gx.ptr<float>(y);
        const float* sy = gy.ptr<float>(y);
        for (int x = 0; x < from.cols; ++x) {
            // The surface normal is (-sx, -sy, 1); flat ground gets lz, so it keeps its colour.
            const double shade = std::max(0.0, (-sx[x] * lx - sy[x] * ly + lz) / std::sqrt(sx[x] * sx[x] + sy[x] * sy[x] + 1.0));
            const double factor = shade / lz;
            for (int c = 0; c < 3; ++c)
                out[x][c] = cv::saturate_cast<uchar>(in[x][c] * factor);
            out[x][3] = in[x][3];
        }
    }
    return result;
}

} // namespace orv
