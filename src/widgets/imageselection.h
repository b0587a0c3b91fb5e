#pragma once

#include <QImage>
#include <QLine>
#include <QList>
#include <QPainterPath>
#include <QRect>

class QPainter;
class QTransform;

namespace orv {

/// The selection of a picture: which pixels the edits act on. Shapes and magic-wand regions are
/// combined into one mask, so inverting, cropping and the effects all read the same thing; the
/// frame drawn around it follows the mask's edges.
class TImageSelection {
public:
    bool IsEmpty() const { return FBounds.isEmpty(); }
    /// Grayscale8 of the picture's size, 255 inside, 0 outside; null when nothing is selected.
    const QImage& Mask() const { return FMask; }
    /// The smallest rectangle holding every selected pixel.
    QRect Bounds() const { return FBounds; }
    QSize PictureSize() const { return FMask.size(); }

    void Clear();
    /// A shape in picture pixels (a pixel is in it when its centre is): replaces the selection,
    /// or adds to it when add is set.
    void AddShape(const QPainterPath& shape, QSize pictureSize, bool add);
    /// A Grayscale8 mask of the picture's size, likewise.
    void AddMask(const QImage& mask, bool add);
    /// Selected and unselected pixels swap.
    void Invert();
    /// The selection stretched so that its bounds become bounds (dragging a grip); the part
    /// outside the picture is dropped.
    void StretchTo(const QRect& bounds);

    /// The frame: the pixel edges between selected and unselected pixels, in picture pixels.
    const QList<QLine>& Outline() const { return FOutline; }
    /// The grips on the bounds' corners and sides, in picture pixels.
    QList<QPointF> Grips() const;
    /// Draws the frame (and the grips) with toView mapping picture pixels to the view.
    void Paint(QPainter& painter, const QTransform& toView, bool grips) const;

private:
    void Changed();

    QImage FMask;
    QRect FBounds;
    QList<QLine> FOutline;
};

} // namespace orv
