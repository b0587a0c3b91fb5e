#include "imaging/effects/cvimage.h"

#include <opencv2/core.hpp>

namespace orv {

QImage WorkingImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

namespace {

int MatType(const QImage& image)
{
    switch (image.depth()) {
    case 8:
        return CV_8UC1;
    case 24:
        return CV_8UC3;
    case 32:
        return CV_8UC4;
    default:
        return -1;
    }
}

} // namespace

cv::Mat MatOf(QImage& image)
{
    const int type = MatType(image);
    if (type < 0 || image.isNull())
        return {};
    return cv::Mat(image.height(), image.width(), type, image.bits(), size_t(image.bytesPerLine()));
}

cv::Mat ConstMatOf(const QImage& image)
{
    const int type = MatType(image);
    if (type < 0 || image.isNull())
        return {};
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

QImage BlankLike(const QImage& image, QSize size)
{
    QImage blank(size, image.format());
    blank.setColorTable(image.colorTable());
    blank.setDotsPerMeterX(image.dotsPerMeterX());
    blank.setDotsPerMeterY(image.dotsPerMeterY());
    return blank;
}

void KeepAlpha(const QImage& source, QImage& target)
{
    const cv::Mat from = ConstMatOf(source);
    cv::Mat to = MatOf(target);
    const int pairs[] = {3, 3};
    cv::mixChannels(&from, 1, &to, 1, pairs, 1);
}

QImage PackBits(const cv::Mat& indices, const QList<QRgb>& colorTable)
{
    QImage result(indices.cols, indices.rows, QImage::Format_Mono);
    result.setColorTable(colorTable);
    for (int y = 0; y < result.height(); ++y) {
        const uchar* in = indices.ptr<uchar>(y);
        uchar* out = result.scanLine(y);
        std::fill(out, out + result.bytesPerLine(), 0);
        for (int x = 0; x < result.width(); ++x)
            out[x >> 3] |= uchar((in[x] & 1) << (7 - (x & 7)));
    }
    return result;
}

} // namespace orv
