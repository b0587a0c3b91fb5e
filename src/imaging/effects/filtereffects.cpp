/*
 * Neighbourhood filters on the 32-bit working picture, plus one noise filter for 1-bit pictures.
 * Most go through Filtered, which prepares a BlankLike target and hands a source Mat and a
 * writable target Mat to a lambda. Effects that must not touch alpha copy it back with KeepAlpha
 * afterwards. Most return the picture unchanged for a strength that would do nothing.
 */
#include "imaging/effects/filtereffects.h"

#include "imaging/effects/coloreffects.h"
#include "imaging/effects/cvimage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace orv {

namespace {

// Runs a filter that reads source and writes target (both 32-bit working pictures) and
// returns the target.
template <typename Filter>
QImage Filtered(const QImage& image, Filter filter)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    QImage result = BlankLike(source, source.size());
    // The target already has the same size and CV_8UC4 type, so OpenCV writes into the picture's
    // own buffer. A filter whose output changed size or type would get a new buffer and leave
    // result unwritten.
    cv::Mat out = MatOf(result);
    filter(ConstMatOf(source), out);
    return result;
}

} // namespace

QImage GaussianBlur(const QImage& image, double sigma)
{
    if (sigma <= 0)
        return image;
    return Filtered(image, [sigma](const cv::Mat& in, cv::Mat& out) {
        // Size(0, 0) lets OpenCV derive the kernel size from sigma; alpha is blurred along with
        // the colours.
        cv::GaussianBlur(in, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    });
}

QImage Blur(const QImage& image, int radius)
{
    if (radius <= 0)
        return image;
    return Filtered(image, [radius](const cv::Mat& in, cv::Mat& out) {
        // Radius 2 gives a 5 by 5 mean.
        cv::blur(in, out, cv::Size(2 * radius + 1, 2 * radius + 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    });
}

QImage Emboss(const QImage& image)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    cv::Mat gray;
    cv::cvtColor(ConstMatOf(source), gray, cv::COLOR_BGRA2GRAY);
    // The weights sum to 0, so flat areas come out as the 128 offset. Values rising toward the
    // lower right raise the result, and values falling lower it.
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << -1, -1, 0, -1, 0, 1, 0, 1, 1);
    cv::filter2D(gray, gray, CV_8U, kernel, cv::Point(-1, -1), 128, cv::BORDER_REPLICATE);
    QImage result = BlankLike(source, source.size());
    cv::Mat out = MatOf(result);
    cv::cvtColor(gray, out, cv::COLOR_GRAY2BGRA);
    KeepAlpha(source, result);
    return result;
}

QImage Mosaic(const QImage& image, int block)
{
    if (block <= 1)
        return image;
    return Filtered(image, [block](const cv::Mat& in, cv::Mat& out) {
        // Each task takes whole rows of blocks, so no two threads write the same cell.
        cv::parallel_for_(cv::Range(0, (in.rows + block - 1) / block), [&](const cv::Range& rows) {
            for (int row = rows.start; row < rows.end; ++row)
                for (int x = 0; x < in.cols; x += block) {
                    // Cells on the right and bottom are trimmed: width 10 with block 4 gives cells
                    // 4, 4 and 2 pixels wide.
                    const cv::Rect cell(x, row * block, std::min(block, in.cols - x), std::min(block, in.rows - row * block));
                    // The mean covers all four channels, alpha included.
                    out(cell).setTo(cv::mean(in(cell)));
                }
        });
    });
}

QImage ReduceNoise(const QImage& image, int passes, int mode)
{
    if (!IsOneBit(image) || passes <= 0)
        return image;
    // Indexed8 holds one index byte per pixel, which medianBlur and PackBits both work on.
    const QImage bytes = image.convertToFormat(QImage::Format_Indexed8);
    // Black is the index of the darker palette entry, whichever order the table has.
    const uchar black = qGray(bytes.color(1)) < qGray(bytes.color(0)) ? 1 : 0;
    cv::Mat indices = ConstMatOf(bytes).clone();
    cv::Mat median;
    for (int pass = 0; pass < passes; ++pass) {
        // A 3 by 3 median sets each pixel to the majority of its neighbourhood.
        cv::medianBlur(indices, median, 3);
        // Mode 2 keeps black pixels, so only white specks fill in; any other mode lets both
        // colours change.
        if (mode == 1) // only black specks go: white stays white
            indices.copyTo(median, indices != black);
        else if (mode == 2)
            indices.copyTo(median, indices == black);
        median.copyTo(indices);
    }
    QImage result = PackBits(indices, bytes.colorTable());
    // The resolution is copied because PackBits builds a fresh picture.
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    return result;
}

QImage Spray(const QImage& image, int amount, quint32 seed)
{
    // Amount 1 gives reach 0 and no change; amount 10 gives reach 5, so offsets run from -5 to 5.
    const int reach = amount / 2;
    if (reach <= 0)
        return image;
    return Filtered(image, [reach, seed](const cv::Mat& in, cv::Mat& out) {
        const int span = 2 * reach + 1;
        cv::parallel_for_(cv::Range(0, in.rows), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                quint32 state = seed * 2654435761u + quint32(y) * 40503u + 1; // one stream per row: same result on any thread count
                // This is a 32-bit xorshift step. Each pixel draws two numbers, the x offset
                // first, so the order of the draws fixes the result.
                const auto next = [&state] {
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    return state;
                };
                quint32* line = out.ptr<quint32>(y);
                for (int x = 0; x < in.cols; ++x) {
                    // Offsets past the edge are clamped, so border pixels are picked more often.
                    const int sx = std::clamp(x + int(next() % span) - reach, 0, in.cols - 1);
                    const int sy = std::clamp(y + int(next() % span) - reach, 0, in.rows - 1);
                    // Whole 32-bit pixels are copied, alpha included.
                    line[x] = in.ptr<quint32>(sy)[sx];
                }
            }
        });
    });
}

QImage Sharpen(const QImage& image, int amount, double sigma)
{
    if (amount <= 0 || sigma <= 0)
        return image;
    const QImage source = WorkingImage(image);
    return Filtered(source, [&](const cv::Mat& in, cv::Mat& out) {
        cv::Mat blurred;
        cv::GaussianBlur(in, blurred, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
        // This is unsharp masking. Amount 50 gives weight 0.5, so a value of 100 over a blurred 80
        // becomes 150 - 40 = 110, saturated to 0..255.
        const double weight = amount / 100.0;
        cv::addWeighted(in, 1 + weight, blurred, -weight, 0, out);
    });
}

QImage UserFilter(const QImage& image, const std::array<int, 9>& weights, int divisor, int bias)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    QImage result = Filtered(source, [&](const cv::Mat& in, cv::Mat& out) {
        cv::Mat kernel(3, 3, CV_32F);
        for (int i = 0; i < 9; ++i)
            kernel.at<float>(i / 3, i % 3) = float(weights[size_t(i)]) / float(divisor == 0 ? 1 : divisor);
        cv::filter2D(in, out, CV_8U, kernel, cv::Point(-1, -1), bias, cv::BORDER_REPLICATE);
    });
    // filter2D changed alpha as well, so it is restored here.
    KeepAlpha(source, result);
    return result;
}

QImage Morph(const QImage& image, TMorphFilter filter, int radius)
{
    if (radius <= 0)
        return image;
    const QImage source = WorkingImage(image);
    QImage result = Filtered(source, [&](const cv::Mat& in, cv::Mat& out) {
        // int(filter) indexes this table, so the enum's values 0 to 3 must mean erode, dilate,
        // open and close, in that order.
        static const int operations[] = {cv::MORPH_ERODE, cv::MORPH_DILATE, cv::MORPH_OPEN, cv::MORPH_CLOSE};
        // A square of side 2 * radius + 1, so radius 1 gives 3 by 3.
        const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * radius + 1, 2 * radius + 1));
        cv::morphologyEx(in, out, operations[int(filter)], square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    });
    KeepAlpha(source, result);
    return result;
}

} // namespace orv
