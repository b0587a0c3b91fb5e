/*
 * Cuts the selection's bounding box out of a picture and whitens each pixel in proportion to how
 * little the mask selects it. A mask of another size, or one with no selected pixel, gives a null
 * image.
 */
#include "imaging/effects/selectioncopy.h"

#include "imaging/effects/selectioneffect.h"

namespace orv {

QImage CopySelection(const QImage& image, const QImage& mask)
{
    if (image.isNull() || mask.isNull() || mask.size() != image.size())
        return QImage();
    const QRect bounds = SelectionBounds(mask);
    if (bounds.isEmpty())
        return QImage();
    QImage part = image.copy(bounds).convertToFormat(QImage::Format_RGB32);
    const QImage gray = mask.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < part.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
        const uchar* weights = gray.constScanLine(y + bounds.top()) + bounds.left();
        for (int x = 0; x < part.width(); ++x) {
            const int w = weights[x];
            if (w == 255)
                continue;
            const QRgb p = row[x];
            // With weight w, each channel moves towards 255 by (255 - w) / 255. For example, w = 0
            // gives white, and c = 0 with w = 128 gives 127.
            const auto blend = [w](int c) { return (c * w + 255 * (255 - w) + 127) / 255; };
            row[x] = qRgb(blend(qRed(p)), blend(qGreen(p)), blend(qBlue(p)));
        }
    }
    return part;
}

} // namespace orv
