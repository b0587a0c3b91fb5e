/*
 * Cuts from the viewer's picture the piece a magnifier shows around a view point. The client size
 * divided by the level gives a view rectangle centred on the point, whose corners are mapped to
 * picture coordinates and floored. Pixels outside the picture take the viewer's background colour;
 * the rest are copied as they are.
 */
#include "widgets/magnifierbitmap.h"

#include "widgets/imageview.h"

#include <QPainter>

#include <cmath>

namespace orv {

QImage MagnifierBitmap(const TImageView& viewer, QPoint viewPoint, QSize magnifierClient, int level)
{
    const QImage& picture = viewer.Image();
    if (picture.isNull() || level < 1)
        return {};
    const int width = magnifierClient.width() / level;
    const int height = magnifierClient.height() / level;
    const QPoint topLeftView(viewPoint.x() - width / 2, viewPoint.y() - height / 2);
    const QPointF first = viewer.ViewToBitmap(topLeftView);
    const QPointF last = viewer.ViewToBitmap(topLeftView + QPoint(width, height));
    // A QRect from two points includes both corners: first (10.4, 5.9) and last (20.0, 15.2) give
    // (10,5) to (20,15), 11 by 11 pixels.
    const QRect source(QPoint(int(std::floor(first.x())), int(std::floor(first.y()))),
                       QPoint(int(std::floor(last.x())), int(std::floor(last.y()))));
    if (source.isEmpty())
        return {};
    const bool alpha = picture.hasAlphaChannel();
    QImage bitmap(source.size(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The fill is needed only here, since a source inside the picture overwrites every pixel of
    // the bitmap.
    if (!picture.rect().contains(source))
        bitmap.fill(viewer.BackgroundColor());
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source); // alpha is copied, not blended
    const QRect inside = source.intersected(picture.rect());
    painter.drawImage(inside.topLeft() - source.topLeft(), picture, inside);
    return bitmap;
}

} // namespace orv
