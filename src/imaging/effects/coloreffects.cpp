/*
 * Colour-depth tests and whole-picture colour conversions. Each conversion passes a non-null
 * picture through WorkingImage so that OpenCV sees four BGRA channels. It then writes into a
 * BlankLike target through MatOf. Where an OpenCV step forces alpha to opaque, KeepAlpha copies
 * the source alpha back afterwards. A null picture comes back as it was.
 */
#include "imaging/effects/coloreffects.h"

#include "imaging/effects/cvimage.h"

#include <opencv2/imgproc.hpp>

namespace orv {

bool IsOneBit(const QImage& image)
{
    return image.depth() == 1;
}

bool IsTrueColor(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

namespace {

cv::Mat Luminance(const QImage& working)
{
    cv::Mat gray;
    cv::cvtColor(ConstMatOf(working), gray, cv::COLOR_BGRA2GRAY);
    return gray;
}

} // namespace

QImage ConvertTo1Bit(const QImage& image, int threshold)
{
    if (image.isNull() || IsOneBit(image))
        return image;
    // Luminance needs the layout WorkingImage gives, since COLOR_BGRA2GRAY expects four channels.
    const cv::Mat gray = Luminance(WorkingImage(image));
    cv::Mat black;
    // Both branches write 1 for black and 0 for white, which matches the table given to PackBits
    // below. With threshold 128, grey 127 is not above 127 and becomes black, while grey 128
    // becomes white.
    if (threshold < 0)
        cv::threshold(gray, black, 0, 1, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    else
        cv::threshold(gray, black, threshold - 1, 1, cv::THRESH_BINARY_INV);
    QImage result = PackBits(black, {qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // The resolution is copied because PackBits builds a fresh picture.
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    return result;
}

QImage ConvertTo24Bit(const QImage& image)
{
    return image.isNull() ? image : WorkingImage(image);
}

QImage ConvertToGray(const QImage& image)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    QImage result = BlankLike(source, source.size());
    cv::Mat out = MatOf(result);
    // COLOR_GRAY2BGRA fills alpha with 255, so the next line restores the source alpha.
    cv::cvtColor(Luminance(source), out, cv::COLOR_GRAY2BGRA);
    KeepAlpha(source, result);
    return result;
}

QImage Negative(const QImage& image)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    QImage result = BlankLike(source, source.size());
    cv::Mat out = MatOf(result);
    // The zero in the fourth place leaves alpha as it is, so no KeepAlpha follows.
    cv::bitwise_xor(ConstMatOf(source), cv::Scalar(255, 255, 255, 0), out);
    return result;
}

QImage AutoEqualize(const QImage& image)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    cv::Mat ycrcb;
    // Alpha is dropped first because the YCrCb conversion takes three channels. Only Y is
    // equalised, so Cr and Cb keep each pixel's hue.
    cv::cvtColor(ConstMatOf(source), ycrcb, cv::COLOR_BGRA2BGR);
    cv::cvtColor(ycrcb, ycrcb, cv::COLOR_BGR2YCrCb);
    std::vector<cv::Mat> planes;
    cv::split(ycrcb, planes);
    cv::equalizeHist(planes[0], planes[0]);
    cv::merge(planes, ycrcb);
    cv::cvtColor(ycrcb, ycrcb, cv::COLOR_YCrCb2BGR);
    QImage result = BlankLike(source, source.size());
    cv::Mat out = MatOf(result);
    cv::cvtColor(ycrcb, out, cv::COLOR_BGR2BGRA);
    KeepAlpha(source, result);
    return result;
}

} // namespace orv
