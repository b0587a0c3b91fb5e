/*
 * Runs an effect on a selection's bounding box plus a margin. It then blends the effect's pixels
 * into a copy of the picture, weighted by the mask. If the mask is of another size, selects no
 * pixel, or the effect changes the part's size, the effect is run on the whole picture instead.
 */
#include "imaging/effects/selectioneffect.h"

#include "imaging/effects/cvimage.h"

#include <opencv2/imgproc.hpp>

namespace orv {

QRect SelectionBounds(const QImage& mask)
{
    // A mask in any other format gives an empty rectangle, so ApplyInSelection falls back to the
    // whole picture.
    if (mask.isNull() || mask.format() != QImage::Format_Grayscale8)
        return {};
    // For a single-channel 8-bit matrix, cv::boundingRect bounds the non-zero pixels.
    const cv::Rect bounds = cv::boundingRect(ConstMatOf(mask));
    return QRect(bounds.x, bounds.y, bounds.width, bounds.height);
}

QImage ApplyInSelection(const QImage& image, const QImage& mask, const TEffect& effect, int margin)
{
    const QRect bounds = mask.size() == image.size() ? SelectionBounds(mask) : QRect();
    if (bounds.isEmpty())
        return effect(image);
    // The margin gives the effect context and is clipped to the picture. Bounds (10, 10, 20, 20)
    // with margin 5 on a 100 × 100 picture give a part at (5, 5, 30, 30).
    const QRect part = bounds.adjusted(-margin, -margin, margin, margin).intersected(image.rect());
    const QImage source = WorkingImage(image);
    const QImage changed = WorkingImage(effect(source.copy(part)));
    if (changed.size() != part.size())
        return effect(image);

    QImage result = source.copy();
    // The bounds in the part's own coordinates: (5, 5, 20, 20) in the example above.
    const QRect inner = bounds.translated(-part.topLeft());
    const cv::Rect at(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    const cv::Rect from(inner.x(), inner.y(), inner.width(), inner.height());
    cv::Mat out = MatOf(result)(at);
    const cv::Mat weights = ConstMatOf(mask)(at);
    const cv::Mat effectPart = ConstMatOf(changed)(from);
    // Each row depends only on its own weights. out is a view into result, so the writes land in
    // result.
    cv::parallel_for_(cv::Range(0, at.height), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            uchar* o = out.ptr<uchar>(y);
            const uchar* e = effectPart.ptr<uchar>(y);
            const uchar* m = weights.ptr<uchar>(y);
            for (int x = 0; x < at.width; ++x) {
                const int w = m[x];
                for (int c = 0; c < 4; ++c)
                    o[4 * x + c] = uchar((o[4 * x + c] * (255 - w) + e[4 * x + c] * w + 127) / 255);
            }
        }
    });
    return result;
}

} // namespace orv
