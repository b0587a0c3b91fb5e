/*
 * Builds the colour adjustments in two ways. Contrast, RGB shifts, gamma and levels use a
 * per-channel lookup table over the working picture. Hue, saturation, value and lightness make a
 * round trip through full-range HSV or HLS, with alpha put back afterwards. Each public function
 * returns its input before doing any work when its arguments are neutral.
 */
#include "imaging/effects/adjusteffects.h"

#include "imaging/effects/cvimage.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace orv {

namespace {

// One table per colour channel (blue, green, red), applied to the working picture; alpha kept.
QImage Mapped(const QImage& image, const std::function<int(int channel, int value)>& map)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    // The fourth entry maps each value to itself, so alpha passes through the lookup unchanged.
    // saturate_cast clamps results outside 0..255.
    cv::Mat table(1, 256, CV_8UC4);
    for (int v = 0; v < 256; ++v)
        table.at<cv::Vec4b>(0, v) = cv::Vec4b(cv::saturate_cast<uchar>(map(0, v)), cv::saturate_cast<uchar>(map(1, v)),
                                              cv::saturate_cast<uchar>(map(2, v)), uchar(v));
    QImage result = BlankLike(source, source.size());
    cv::Mat out = MatOf(result);
    cv::LUT(ConstMatOf(source), table, out);
    return result;
}

// Through a three-channel colour space and back, with a change of the converted pixels.
QImage Converted(const QImage& image, int to, int back, const std::function<void(cv::Vec3b&)>& change)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    cv::Mat colours;
    cv::cvtColor(ConstMatOf(source), colours, cv::COLOR_BGRA2BGR);
    cv::cvtColor(colours, colours, to);
    // forEach may run on several threads, so change must touch only the pixel it is given.
    colours.forEach<cv::Vec3b>([&](cv::Vec3b& pixel, const int*) { change(pixel); });
    cv::cvtColor(colours, colours, back);
    QImage result = BlankLike(source, source.size());
    cv::Mat out = MatOf(result);
    cv::cvtColor(colours, out, cv::COLOR_BGR2BGRA);
    KeepAlpha(source, result);
    return result;
}

// For hue 10 turned by -90 degrees: -90 × 256 / 360 = -64 steps, 10 - 64 = -54, and the double
// modulo gives 202.
uchar TurnHue(uchar hue, int degrees)
{
    // The full-range conversions keep hue in 0..255 for a whole turn.
    return uchar(((int(hue) + int(std::lround(degrees * 256.0 / 360))) % 256 + 256) % 256);
}

uchar Percent(uchar value, int percent)
{
    // Positive percents move toward 255 by a share of what is left, negative ones toward 0. Value
    // 100 at +50 gives 177.5, rounded to 178, and at -50 gives 50.
    return cv::saturate_cast<uchar>(value + (percent >= 0 ? (255 - value) : value) * percent / 100.0);
}

} // namespace

QImage AdjustContrast(const QImage& image, int contrast, int brightness)
{
    if (contrast == 0 && brightness == 0)
        return image;
    // Contrast 50 doubles distances from mid grey, and 100 multiplies them by 100 because max
    // keeps the divisor at 1. Contrast -50 halves them, and -100 flattens every value to 128.
    const double factor = contrast >= 0 ? 100.0 / std::max(1, 100 - contrast) : (100.0 + contrast) / 100;
    return Mapped(image, [=](int, int v) { return int(std::lround((v - 127.5) * factor + 127.5 + brightness * 2.55)); });
}

QImage AdjustHsv(const QImage& image, int hue, int saturation, int value)
{
    if (hue == 0 && saturation == 0 && value == 0)
        return image;
    return Converted(image, cv::COLOR_BGR2HSV_FULL, cv::COLOR_HSV2BGR_FULL, [=](cv::Vec3b& p) {
        p[0] = TurnHue(p[0], hue);
        p[1] = Percent(p[1], saturation);
        p[2] = Percent(p[2], value);
    });
}

QImage AdjustHsl(const QImage& image, int hue, int saturation, int lightness)
{
    if (hue == 0 && saturation == 0 && lightness == 0)
        return image;
    return Converted(image, cv::COLOR_BGR2HLS_FULL, cv::COLOR_HLS2BGR_FULL, [=](cv::Vec3b& p) {
        p[0] = TurnHue(p[0], hue);
        // HLS holds lightness in the second channel and saturation in the third, the reverse of
        // HSV.
        p[1] = Percent(p[1], lightness);
        p[2] = Percent(p[2], saturation);
    });
}

QImage AdjustRgb(const QImage& image, int red, int green, int blue)
{
    if (red == 0 && green == 0 && blue == 0)
        return image;
    // Ordered blue, green, red to match the channel index that Mapped passes.
    const int shifts[] = {blue, green, red};
    return Mapped(image, [&](int channel, int v) { return v + shifts[channel]; });
}

QImage GammaCorrection(const QImage& image, double gamma)
{
    // A gamma of 2 lifts 64 to 255 × (64 / 255)^0.5 ≈ 127.75, stored as 128.
    if (gamma == 1 || gamma <= 0)
        return image;
    return Mapped(image, [gamma](int, int v) { return int(std::lround(255 * std::pow(v / 255.0, 1 / gamma))); });
}

QImage EqualizeRange(const QImage& image, int low, int high)
{
    if (high <= low || (low <= 0 && high >= 255))
        return image;
    // With low 50 and high 200, the value 125 maps to 127.5 and rounds to 128. Values below low go
    // negative and the table clamps them to 0.
    return Mapped(image, [=](int, int v) { return int(std::lround((v - low) * 255.0 / (high - low))); });
}

} // namespace orv
