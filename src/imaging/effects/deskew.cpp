/*
 * Estimates the tilt of lines by projection profiles and levels the picture with it. DetectSkew
 * reduces a downscaled grey copy to marked points, either edges or dark pixels. It then scores
 * candidate angles with Sharpness. Orient measures only the central part of the picture but
 * rotates the whole of it.
 */
#include "imaging/effects/deskew.h"

#include "imaging/effects/cvimage.h"
#include "imaging/effects/geometryeffects.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace orv {

namespace {

// How sharply the points gather on rows when projected across lines tilted by angle: the sum
// of the squared counts of the rows.
double Sharpness(const std::vector<cv::Point>& points, double angle, int height)
{
    const double radians = angle * M_PI / 180, c = std::cos(radians), s = std::sin(radians);
    // Rows are shifted by reach so that negative projections still get an index; projected points
    // outside the 4h + 4 rows are not counted.
    const int reach = height * 2 + 2;
    std::vector<int> rows(size_t(reach * 2), 0);
    for (const cv::Point& p : points) {
        const int row = int(std::lround(p.y * c + p.x * s)) + reach;
        if (row >= 0 && row < int(rows.size()))
            ++rows[size_t(row)];
    }
    double sum = 0;
    // Squaring rewards concentration: 10 points on one row score 100, while the same points spread
    // over 10 rows score 10.
    for (const int n : rows)
        sum += double(n) * n;
    return sum;
}

} // namespace

double DetectSkew(const QImage& image, const TSkewSearch& search)
{
    if (image.isNull() || search.Precision <= 0)
        return 0;
    const QImage source = WorkingImage(image);
    cv::Mat gray;
    cv::cvtColor(ConstMatOf(source), gray, cv::COLOR_BGRA2GRAY);
    if (search.ResampleWidth > 0 && gray.cols > search.ResampleWidth) {
        // The height follows the aspect ratio, with at least 1 row; INTER_AREA averages pixels
        // instead of skipping them.
        const int height = std::max(1, int(std::lround(double(gray.rows) * search.ResampleWidth / gray.cols)));
        cv::resize(gray, gray, cv::Size(search.ResampleWidth, height), 0, 0, cv::INTER_AREA);
    }
    cv::Mat marks;
    if (search.EdgeDetect)
        cv::Canny(gray, marks, 50, 150);
    else
        cv::threshold(gray, marks, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    std::vector<cv::Point> points;
    cv::findNonZero(marks, points);
    // Fewer than two points give no profile to compare.
    if (points.size() < 2)
        return 0;

    // A coarse search by whole degrees, then finer steps around the best.
    double best = 0, bestScore = Sharpness(points, 0, gray.rows);
    // The score at 0 is the starting best, and only strictly higher scores replace it, so ties
    // keep the level answer or the earlier angle. The bound to + step / 2 keeps the last angle
    // despite floating-point drift in the running sum.
    const auto look = [&](double from, double to, double step) {
        for (double angle = from; angle <= to + step / 2; angle += step) {
            const double score = Sharpness(points, angle, gray.rows);
            if (score > bestScore) {
                bestScore = score;
                best = angle;
            }
        }
    };
    // With Range 15 the coarse pass tries 31 whole degrees. The fine pass then tries 21 steps of
    // 0.1 within a degree of the winner, clamped to the range.
    look(-search.Range, search.Range, std::max(1.0, search.Precision));
    const double centre = best;
    look(std::max(-search.Range, centre - 1), std::min(search.Range, centre + 1), search.Precision);
    // Lines tilted counter-clockwise by a gather at a; they are levelled by turning back.
    return -std::round(best / search.Precision) * search.Precision;
}

QImage Orient(const QImage& image, QColor background)
{
    const int w = image.width(), h = image.height();
    if (w < 7 || h < 7)
        return image;
    // The margin is 10 % on each side: a 100 by 80 picture is cropped from (10, 8) to 80 by 64.
    const int marginX = w * 10 / 100, marginY = h * 10 / 100;
    const double angle = DetectSkew(Crop(image, QRect(marginX, marginY, w - 2 * marginX, h - 2 * marginY)));
    // An exact comparison works because DetectSkew returns exactly 0 when it finds nothing, and
    // otherwise a rounded multiple of the precision.
    return angle == 0 ? image : Rotate(image, angle, true, background);
}

} // namespace orv
