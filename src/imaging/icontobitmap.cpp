/*
 * Renders an icon into a transparent 16 × 16 QImage or QPixmap for menus. Both overloads size and
 * clear the target, then share one drawing helper.
 */
#include "imaging/icontobitmap.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace orv {

namespace {

constexpr int MenuImageSide = 16;

void DrawIcon(const QIcon& icon, QPaintDevice& device)
{
    QPainter painter(&device);
    // Source mode copies the icon's pixels, alpha included, instead of blending them over the
    // cleared target. If the icon's pixmap comes out smaller, the rest stays transparent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, icon.pixmap(QSize(MenuImageSide, MenuImageSide)));
}

} // namespace

void IconToBitmap(const QIcon& icon, QImage* bitmap)
{
    if (!bitmap)
        return;
    *bitmap = QImage(MenuImageSide, MenuImageSide, QImage::Format_ARGB32_Premultiplied);
    bitmap->fill(Qt::transparent);
    DrawIcon(icon, *bitmap);
}

void IconToBitmap(const QIcon& icon, QPixmap* bitmap)
{
    if (!bitmap)
        return;
    *bitmap = QPixmap(MenuImageSide, MenuImageSide);
    bitmap->fill(Qt::transparent);
    DrawIcon(icon, *bitmap);
}

} // namespace orv
