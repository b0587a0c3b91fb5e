#include "imaging/effects/magicwand.h"

#include "imaging/effects/cvimage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace orv {

QImage MagicWandMask(const QImage& image, QPoint seed, int tolerance, TWandMode mode)
{
    if (image.isNull() || !image.rect().contains(seed))
        return {};
    tolerance = std::clamp(tolerance, 0, 255);
    // The alpha byte plays no part: only the colour is compared.
    const QImage colour = image.convertToFormat(QImage::Format_RGB888);
    const cv::Mat pixels = ConstMatOf(colour);
    const cv::Vec3b at = pixels.at<cv::Vec3b>(seed.y(), seed.x());
    QImage result(image.size(), QImage::Format_Grayscale8);
    cv::Mat out = MatOf(result);

    if (mode == TWandMode::Global) {
        cv::Scalar low, high;
        for (int c = 0; c < 3; ++c) {
            low[c] = std::max(0, at[c] - tolerance);
            high[c] = std::min(255, at[c] + tolerance);
        }
        cv::inRange(pixels, low, high, out);
        return result;
    }

    // floodFill needs a mask one pixel larger on every side; fixed range compares with the seed.
    cv::Mat filled = cv::Mat::zeros(pixels.rows + 2, pixels.cols + 2, CV_8U);
    cv::Mat work = pixels.clone();
    const cv::Scalar diff(tolerance, tolerance, tolerance);
    cv::floodFill(work, filled, cv::Point(seed.x(), seed.y()), cv::Scalar(), nullptr, diff, diff,
                  4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
    filled(cv::Rect(1, 1, pixels.cols, pixels.rows)).copyTo(out);
    if (mode == TWandMode::Inclusive) {
        // The holes are what the outside cannot reach: fill the unselected part from the border.
        cv::Mat padded;
        cv::copyMakeBorder(out, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::Mat reach = cv::Mat::zeros(padded.rows + 2, padded.cols + 2, CV_8U);
        cv::floodFill(padded, reach, cv::Point(0, 0), cv::Scalar(), nullptr, cv::Scalar(0), cv::Scalar(0),
                      4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
        cv::Mat unreachable;
        cv::bitwise_not(reach(cv::Rect(2, 2, pixels.cols, pixels.rows)), unreachable);
        unreachable.copyTo(out);
    }
    return result;
}

} // namespace orv
