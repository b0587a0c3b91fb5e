/*
 * Draws the viewer's own cursors and the glyphs of its cursor tool buttons with QPainter.
 * ZoomCursor and MagicWandCursor each hand a drawing lambda to DrawnCursor, which runs it twice on
 * one transparent pixmap with two different pens. CursorToolIcon first asks the icon theme,
 * through ToolIcon, for the Normal, Zoom and Magnifier tools and returns the theme's icon when
 * there is one. Every other tool, and those three when the theme has nothing, gets a 16-pixel
 * drawing in dark grey, with a pointer-like outline as the default.
 */
#include "widgets/toolcursors.h"

#include "widgets/toolicons.h"
#include "widgets/viewtools.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orv {

namespace {

// A 32-pixel cursor drawn twice, wide and light then thin and dark, so it shows on any picture.
template <typename Draw>
QCursor DrawnCursor(Draw draw, int hotX, int hotY)
{
    // The pixmap is filled transparent first because a new QPixmap's contents are undefined, and
    // only the strokes should show in the cursor.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The light 3.5-wide stroke goes first and the 1.5-wide dark one over it, so every dark line
    // keeps a 1-pixel light rim on each side ((3.5 - 1.5) / 2 = 1).
    draw(painter, QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    draw(painter, QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap));
    // The hotspot is given in pixmap pixels, so it must lie within the 32 by 32 square.
    return QCursor(pixmap, hotX, hotY);
}

} // namespace

QCursor ZoomCursor()
{
    // A lens circle of radius 8 centred at (11, 11) with a plus inside, and a handle starting just
    // outside the rim (about 8.5 pixels from the centre) and running down to the right; the
    // hotspot is the lens centre.
    return DrawnCursor(
        [](QPainter& painter, const QPen& pen) {
            painter.setPen(pen);
            painter.drawEllipse(QPointF(11, 11), 8, 8);
            painter.drawLine(QPointF(17, 17), QPointF(27, 27));
            painter.drawLine(QPointF(7, 11), QPointF(15, 11));
            painter.drawLine(QPointF(11, 7), QPointF(11, 15));
        },
        11, 11);
}

QCursor MagicWandCursor()
{
    // A wand from (8, 8) to (28, 28) with five short rays fanning round its upper tip; the hotspot
    // is that tip.
    return DrawnCursor(
        [](QPainter& painter, const QPen& pen) {
            painter.setPen(pen);
            painter.drawLine(QPointF(8, 8), QPointF(28, 28));
            for (const QLineF& ray : {QLineF(4, 8, 1, 8), QLineF(8, 4, 8, 1), QLineF(5, 5, 3, 3), QLineF(11, 5, 13, 3),
                                      QLineF(5, 11, 3, 13)})
                painter.drawLine(ray);
        },
        8, 8);
}

// tool is cast to TViewTool, and any value outside the listed cases reaches the default arms.
QIcon CursorToolIcon(int tool)
{
    const auto theme = [](const char* name) { return ToolIcon(name); };
    QIcon icon;
    switch (TViewTool(tool)) {
    case TViewTool::Normal:
        icon = theme("edit-select");
        break;
    case TViewTool::Zoom:
        icon = theme("zoom-in");
        break;
    case TViewTool::Magnifier:
        icon = theme("edit-find");
        break;
    default:
        break;
    }
    // A null icon means either the theme has no icon for the name (ToolIcon returns null then) or
    // the tool is not one of the three themed ones; both go on to the drawn glyph.
    if (!icon.isNull())
        return icon;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dashed pen draws the outlines of the selection tools; the cases with solid glyphs
    // replace it with their own pen.
    painter.setPen(QPen(QColor(40, 40, 40), 1.2, Qt::DashLine));
    switch (TViewTool(tool)) {
    case TViewTool::Rectangle:
        // Half-pixel coordinates put the thin outline on pixel centres, which keeps it crisp.
        painter.drawRect(QRectF(2.5, 3.5, 11, 9));
        break;
    case TViewTool::Oval:
        painter.drawEllipse(QRectF(1.5, 3.5, 13, 9));
        break;
    case TViewTool::Polygon:
        painter.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(5, 2), QPointF(14, 5), QPointF(11, 14)}));
        break;
    case TViewTool::Lasso: {
        QPainterPath loop;
        loop.moveTo(3, 12);
        // Two cubic curves bow out past the square and close the loop back at its start, (3, 12).
        loop.cubicTo(-2, 2, 16, -1, 14, 8);
        loop.cubicTo(13, 13, 6, 13, 3, 12);
        painter.drawPath(loop);
        break;
    }
    // A dashed frame drawn first, then the pen turns solid for the small magnifier inside it.
    case TViewTool::ZoomSelect:
        painter.drawRect(QRectF(1.5, 1.5, 13, 13));
        painter.setPen(QPen(QColor(40, 40, 40), 1.5));
        painter.drawEllipse(QPointF(7, 7), 3, 3);
        painter.drawLine(QPointF(9, 9), QPointF(12, 12));
        break;
    case TViewTool::Hand:
        painter.setPen(QPen(QColor(40, 40, 40), 1.5));
        // A four-way cross, followed by an arrowhead at each of its four ends.
        for (const QLineF& arrow : {QLineF(8, 1, 8, 15), QLineF(1, 8, 15, 8)})
            painter.drawLine(arrow);
        painter.drawPolyline(QPolygonF({QPointF(6, 3), QPointF(8, 1), QPointF(10, 3)}));
        painter.drawPolyline(QPolygonF({QPointF(6, 13), QPointF(8, 15), QPointF(10, 13)}));
        painter.drawPolyline(QPolygonF({QPointF(3, 6), QPointF(1, 8), QPointF(3, 10)}));
        painter.drawPolyline(QPolygonF({QPointF(13, 6), QPointF(15, 8), QPointF(13, 10)}));
        break;
    case TViewTool::MagicWand:
        painter.setPen(QPen(QColor(40, 40, 40), 1.5));
        painter.drawLine(QPointF(5, 5), QPointF(15, 15));
        painter.drawLine(QPointF(1, 5), QPointF(3, 5));
        painter.drawLine(QPointF(5, 1), QPointF(5, 3));
        painter.drawLine(QPointF(2, 2), QPointF(3, 3));
        break;
    case TViewTool::RedEye:
        painter.setPen(QPen(QColor(40, 40, 40), 1.2));
        painter.drawEllipse(QRectF(1.5, 4.5, 13, 7));
        // The brush is set after the outline, so it fills only the pupil drawn next.
        painter.setBrush(QColor(220, 30, 30));
        painter.drawEllipse(QPointF(8, 8), 2.5, 2.5);
        break;
    case TViewTool::Crop:
        painter.setPen(QPen(QColor(40, 40, 40), 1.5));
        painter.drawPolyline(QPolygonF({QPointF(4, 1), QPointF(4, 12), QPointF(15, 12)}));
        painter.drawPolyline(QPolygonF({QPointF(1, 4), QPointF(12, 4), QPointF(12, 15)}));
        break;
    case TViewTool::FishEye:
        painter.setPen(QPen(QColor(40, 40, 40), 1.2));
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.drawEllipse(QRectF(4.5, 1.5, 7, 13));
        painter.drawEllipse(QRectF(1.5, 4.5, 13, 7));
        break;
    default:
        painter.setPen(QPen(QColor(40, 40, 40), 1.2));
        // This is the fallback glyph for any other tool, including Normal, Zoom and Magnifier when
        // the theme has no icon for them.
        painter.drawPolygon(QPolygonF({QPointF(4, 1), QPointF(4, 13), QPointF(7, 10), QPointF(10, 15), QPointF(11, 9)}));
        break;
    }
    return QIcon(pixmap);
}

} // namespace orv
