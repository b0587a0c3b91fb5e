/*
 * Two effects on 32-bit pictures. SoftShadow draws the picture's alpha as a blurred shadow of one
 * colour on a larger transparent canvas, then paints the picture over it. RemoveRedEyes lowers the
 * red of strongly red pixels on a copy, handling rows in parallel.
 */
#include "imaging/effects/shadoweffects.h"

#include "imaging/effects/cvimage.h"

#include <QPainter>

#include <opencv2/imgproc.hpp>

namespace orv {

QImage SoftShadow(const QImage& image, int radius, int offsetX, int offsetY, QColor color)
{
    if (image.isNull())
        return image;
    radius = std::max(0, radius);
    const QImage source = WorkingImage(image).convertToFormat(QImage::Format_ARGB32);
    // Each side gets room for the blur, shifted by the offset. Radius 5 with offset 4 gives 1 left
    // and top and 9 right and bottom. The shadow then sits 5 pixels in, and its blurred edge just
    // reaches the canvas edge.
    const int left = std::max(0, radius - offsetX), top = std::max(0, radius - offsetY);
    const int right = std::max(0, radius + offsetX), bottom = std::max(0, radius + offsetY);
    const QSize size(source.width() + left + right, source.height() + top + bottom);

    cv::Mat shadow = cv::Mat::zeros(size.height(), size.width(), CV_8U);
    cv::Mat alpha;
    cv::extractChannel(ConstMatOf(source), alpha, 3);
    // The shadow takes the shape of the picture's alpha, so an opaque picture casts a rectangle.
    alpha.copyTo(shadow(cv::Rect(left + offsetX, top + offsetY, source.width(), source.height())));
    if (radius > 0)
        cv::GaussianBlur(shadow, shadow, cv::Size(2 * radius + 1, 2 * radius + 1), 0, 0, cv::BORDER_CONSTANT);

    QImage result(size, QImage::Format_ARGB32);
    cv::Mat out = MatOf(result);
    // The whole canvas gets the shadow colour with alpha 0. mixChannels then writes the blurred
    // shadow into channel 3 alone.
    out.setTo(cv::Scalar(color.blue(), color.green(), color.red(), 0));
    const int toAlpha[] = {0, 3};
    cv::mixChannels(&shadow, 1, &out, 1, toAlpha, 1);
    QPainter painter(&result);
    // The picture is drawn with the default SourceOver mode, so its translucent parts show the
    // shadow beneath.
    painter.drawImage(left, top, source);
    return result;
}

QImage RemoveRedEyes(const QImage& image)
{
    if (image.isNull())
        return image;
    QImage result = WorkingImage(image).copy();
    uchar* const bits = result.bits(); // detached once, before the threads write
    const qsizetype stride = result.bytesPerLine();
    cv::parallel_for_(cv::Range(0, result.height()), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int x = 0; x < result.width(); ++x) {
                const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
                // For example, (200, 50, 60) passes, since 200 > 110, and its red becomes (50 +
                // 60) / 2 = 55. Alpha is kept.
                if (r > g + b)
                    line[x] = qRgba((g + b) / 2, g, b, qAlpha(line[x]));
            }
        }
    });
    return result;
}

} // namespace orv
