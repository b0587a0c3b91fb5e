/*
 * Keeps a picture's selection as one grayscale mask, 255 for selected pixels and 0 for the rest.
 * Every edit (adding a shape or mask, inverting, stretching, clearing) rewrites that mask and then
 * calls Changed. Changed derives the bounds and the traced outline from the mask, and turns a mask
 * with nothing selected back into a null image, so mask, bounds and outline agree after each edit.
 * Grips and Paint only read those derived values, mapping them into view coordinates when drawing.
 */
#include "widgets/imageselection.h"

#include "imaging/effects/selectioneffect.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace orv {

namespace {

// A zeroed mask: a fresh selection starts with no pixel in it.
QImage BlankMask(QSize size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    return mask;
}

// Coordinates outside the mask count as unselected, so TraceOutline's look one pixel past the
// bounds finds the edges along the picture's border.
bool Selected(const QImage& mask, int x, int y)
{
    return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() && mask.constScanLine(y)[x] != 0;
}

// The pixel edges where selected meets unselected, joined into runs so a large frame stays a few lines.
QList<QLine> TraceOutline(const QImage& mask, const QRect& bounds)
{
    QList<QLine> lines;
    if (bounds.isEmpty())
        return lines;
    // Horizontal edges: row y compares each pixel with the one above, running to bottom + 1 for
    // the lower edge, and x runs to right + 1, where edge is false, to close an open run. A single
    // selected pixel at (2,3) gives (2,3)-(3,3) and (2,4)-(3,4) here, and (2,3)-(2,4) and
    // (3,3)-(3,4) below: a unit square on pixel edges.
    for (int y = bounds.top(); y <= bounds.bottom() + 1; ++y) {
        int start = -1;
        for (int x = bounds.left(); x <= bounds.right() + 1; ++x) {
            const bool edge = x <= bounds.right() && Selected(mask, x, y - 1) != Selected(mask, x, y);
            if (edge && start < 0)
                start = x;
            else if (!edge && start >= 0) {
                // The run ends at x, the first pixel edge after it, so the lines lie on pixel
                // edges, not pixel centres.
                lines.append(QLine(start, y, x, y));
                start = -1;
            }
        }
    }
    // Vertical edges, likewise, comparing each pixel with its left neighbour.
    for (int x = bounds.left(); x <= bounds.right() + 1; ++x) {
        int start = -1;
        for (int y = bounds.top(); y <= bounds.bottom() + 1; ++y) {
            const bool edge = y <= bounds.bottom() && Selected(mask, x - 1, y) != Selected(mask, x, y);
            if (edge && start < 0)
                start = y;
            else if (!edge && start >= 0) {
                lines.append(QLine(x, start, x, y));
                start = -1;
            }
        }
    }
    return lines;
}

} // namespace

void TImageSelection::Clear()
{
    FMask = QImage();
    Changed();
}

void TImageSelection::AddShape(const QPainterPath& shape, QSize pictureSize, bool add)
{
    // A different picture size starts a new mask even when adding, since the pixels of two sizes
    // do not line up.
    if (!add || FMask.size() != pictureSize)
        FMask = BlankMask(pictureSize);
    {
        // The painter is scoped so it has finished with the mask before Changed reads it.
        QPainter painter(&FMask);
        // Without antialiasing the mask keeps only 0 and 255, a pixel being filled when its centre
        // lies in the shape.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(shape, Qt::white);
    }
    Changed();
}

void TImageSelection::AddMask(const QImage& mask, bool add)
{
    // A null mask adds nothing; when replacing, it clears the selection.
    if (mask.isNull()) {
        if (!add)
            Clear();
        return;
    }
    const QImage gray = mask.convertToFormat(QImage::Format_Grayscale8);
    if (!add || FMask.size() != gray.size()) {
        FMask = gray;
    } else {
        // Adding keeps the larger value of each pixel: the union of the two selections.
        for (int y = 0; y < gray.height(); ++y) {
            uchar* to = FMask.scanLine(y);
            const uchar* from = gray.constScanLine(y);
            for (int x = 0; x < gray.width(); ++x)
                to[x] = std::max(to[x], from[x]);
        }
    }
    Changed();
}

void TImageSelection::Invert()
{
    // With no selection nothing is inverted, so inverting never selects the whole picture from
    // nothing.
    if (FMask.isNull())
        return;
    // On Grayscale8 this swaps 0 and 255; a wholly selected picture becomes empty, and Changed
    // nulls it.
    FMask.invertPixels();
    Changed();
}

void TImageSelection::StretchTo(const QRect& bounds)
{
    if (IsEmpty() || bounds.isEmpty())
        return;
    // Only the bounds hold selected pixels, so just that part is scaled; the fast transformation
    // picks nearest pixels and keeps the mask at 0 and 255.
    const QImage part = FMask.copy(FBounds).scaled(bounds.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    FMask = BlankMask(FMask.size());
    for (int y = 0; y < part.height(); ++y) {
        const int row = bounds.top() + y;
        // Rows and columns that land outside the picture are skipped.
        if (row < 0 || row >= FMask.height())
            continue;
        for (int x = 0; x < part.width(); ++x) {
            const int column = bounds.left() + x;
            if (column >= 0 && column < FMask.width())
                FMask.scanLine(row)[column] = part.constScanLine(y)[x];
        }
    }
    Changed();
}

void TImageSelection::Changed()
{
    FBounds = FMask.isNull() ? QRect() : SelectionBounds(FMask);
    // Empty bounds null the mask, so IsEmpty, Mask and Outline all report no selection.
    if (FBounds.isEmpty())
        FMask = QImage(); // nothing selected is no selection
    FOutline = TraceOutline(FMask, FBounds);
}

QList<QPointF> TImageSelection::Grips() const
{
    if (IsEmpty())
        return {};
    const QRectF r(FBounds); // pixel edges: right and bottom lie after the last pixel
    const QPointF c = r.center();
    // The eight grips run clockwise from the top-left corner, alternating corners and side
    // midpoints.
    return {r.topLeft(), QPointF(c.x(), r.top()), r.topRight(), QPointF(r.right(), c.y()),
            r.bottomRight(), QPointF(c.x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), c.y())};
}

void TImageSelection::Paint(QPainter& painter, const QTransform& toView, bool grips) const
{
    if (IsEmpty())
        return;
    // save and restore hand the caller back its pen, brush and render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QList<QLineF> lines;
    lines.reserve(FOutline.size());
    // The outline is mapped into view coordinates once, for both pen passes.
    for (const QLine& line : FOutline)
        lines.append(toView.map(QLineF(line)));
    // Light under dark dashes: visible on any picture.
    painter.setPen(QPen(Qt::white, 0));
    // Zero-width pens are cosmetic: one device pixel wide at any zoom.
    painter.drawLines(lines);
    painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
    painter.drawLines(lines);
    if (grips) {
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::white);
        for (const QPointF& grip : Grips()) {
            const QPointF at = toView.map(grip);
            // Each grip is 6 by 6 view pixels centred on its point, so it keeps its size at any
            // zoom.
            painter.drawRect(QRectF(at.x() - 3, at.y() - 3, 6, 6));
        }
    }
    painter.restore();
}

} // namespace orv
