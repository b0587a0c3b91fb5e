/*
 * Turns mouse input on a TImageView's viewport into zooming, panning and selecting, and draws the
 * tool's feedback over the picture. The constructor installs an event filter on the viewport and
 * gives the view an overlay callback. eventFilter routes presses, moves, releases and double
 * clicks to Press, Move, Release and DoubleClick, and every branch returns false, so the view
 * still receives each event. A press stores the anchor in bitmap coordinates and chooses a drag
 * mode (shape, hand or grip); moves update FCurrent and repaint; the release turns the drag into a
 * selection change, a stretched selection or a zoom rectangle. The polygon tool gathers corners
 * over several presses until it is closed. PaintOverlay draws both the stored selection and the
 * shape in progress from this same state.
 */
#include "widgets/viewtools.h"

#include "widgets/imageview.h"
#include "widgets/toolcursors.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace orv {

namespace {

constexpr double GripReach = 4; // view pixels around a grip or the polygon's first corner

// floor rather than truncation, so a point just left of or above the picture (x = -0.3) maps to
// pixel -1, not 0.
QPoint PixelAt(const QPointF& bitmapPoint)
{
    return QPoint(int(std::floor(bitmapPoint.x())), int(std::floor(bitmapPoint.y())));
}

} // namespace

// FViewAlive is checked in the destructor before the view is touched.
TViewTools::TViewTools(TImageView& view, QObject* parent) : QObject(parent), FView(view), FViewAlive(&view)
{
    FView.viewport()->installEventFilter(this);
    FView.SetOverlay([this](QPainter& painter) { PaintOverlay(painter); });
}

TViewTools::~TViewTools()
{
    // The overlay lambda captures this; clearing it stops the view from calling into a destroyed
    // object, and it is done only while the view still exists.
    if (FViewAlive)
        FView.SetOverlay({});
}

void TViewTools::SetTool(TViewTool tool)
{
    // Switching tools drops any drag and any unfinished polygon, so a half-drawn shape never
    // carries over to the new tool; the selection itself stays.
    FTool = tool;
    FDrag = TDrag::None;
    FPoints.clear();
    ApplyCursor();
    FView.viewport()->update();
}

void TViewTools::SetWand(int tolerance, TWandMode mode)
{
    FWandTolerance = tolerance;
    FWandMode = mode;
}

bool TViewTools::HasSelection() const
{
    // A selection made on a picture of another size counts as none, so grips and painting ignore
    // it.
    return !FSelection.IsEmpty() && FSelection.PictureSize() == FView.ImageSize();
}

void TViewTools::Deselect()
{
    FSelection.Clear();
    // A grip drag stretches the selection's bounds, so it cannot outlive the selection; other
    // drags go on.
    if (FDrag == TDrag::Grip)
        FDrag = TDrag::None;
    FView.viewport()->update();
}

void TViewTools::InvertSelection()
{
    FSelection.Invert();
    FView.viewport()->update();
}

void TViewTools::ApplyCursor()
{
    QWidget* viewport = FView.viewport();
    switch (FTool) {
    case TViewTool::Zoom:
    case TViewTool::ZoomSelect:
        viewport->setCursor(ZoomCursor());
        break;
    case TViewTool::MagicWand:
        viewport->setCursor(MagicWandCursor());
        break;
    case TViewTool::Rectangle:
    case TViewTool::Polygon:
    case TViewTool::Oval:
    case TViewTool::Lasso:
    case TViewTool::RedEye:
    case TViewTool::Crop:
    case TViewTool::FishEye:
        viewport->setCursor(Qt::CrossCursor);
        break;
    default:
        viewport->unsetCursor();
        break;
    }
}

bool TViewTools::SelectsShapes() const
{
    switch (FTool) {
    case TViewTool::Rectangle:
    case TViewTool::Polygon:
    case TViewTool::Oval:
    case TViewTool::Lasso:
    case TViewTool::MagicWand:
        return true;
    default:
        return false;
    }
}

bool TViewTools::Round(Qt::KeyboardModifiers modifiers) const
{
    // FAlwaysRound squares every rectangle and oval; otherwise Alt does it for the current drag
    // only.
    return FAlwaysRound || (modifiers & Qt::AltModifier);
}

QPointF TViewTools::ToBitmap(const QPointF& viewPoint) const
{
    // The pointer stands for the whole view pixel it is on: take its centre.
    return FView.ViewToBitmap(viewPoint + QPointF(0.5, 0.5));
}

bool TViewTools::eventFilter(QObject* watched, QEvent* event)
{
    // Without an image, every event is left to the view.
    if (watched != FView.viewport() || !FView.HasImage())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return Press(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        Move(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        Release(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonDblClick:
        DoubleClick();
        break;
    default:
        break;
    }
    return false;
}

bool TViewTools::Press(QMouseEvent* event)
{
    const QPointF at = event->position();
    FPressView = at;
    FCurrent = FAnchor = ToBitmap(at);
    FModifiers = event->modifiers();
    FMoved = false;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // The right button zooms with the zoom tool (false in the second argument, where the left
    // button gives true) or closes an open polygon; FMayZoom, when set, can refuse any zoom.
    if (event->button() == Qt::RightButton) {
        if (FTool == TViewTool::Zoom && (!FMayZoom || FMayZoom()))
            emit ZoomClicked(at.toPoint(), false);
        else if (FTool == TViewTool::Polygon && !FPoints.isEmpty())
            FinishPolygon();
        return false;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    switch (FTool) {
    case TViewTool::Normal:
    case TViewTool::Magnifier:
        break;
    case TViewTool::Zoom:
        if (!FMayZoom || FMayZoom())
            emit ZoomClicked(at.toPoint(), true);
        break;
    case TViewTool::ZoomSelect:
        if (!FMayZoom || FMayZoom())
            FDrag = TDrag::Shape;
        break;
    case TViewTool::Hand:
        FDrag = TDrag::Hand;
        // These are the scroll positions at the press; Move offsets them by the pointer's travel,
        // so the picture follows the hand.
        FScrollStart = QPoint(FView.horizontalScrollBar()->value(), FView.verticalScrollBar()->value());
        break;
    case TViewTool::MagicWand:
        // A press on a grip of the current selection starts a stretch instead of a new wand
        // region.
        if ((FGrip = HasSelection() ? GripAt(at) : -1) >= 0) {
            FDrag = TDrag::Grip;
            break;
        }
        // Shift is passed as the flag, in the same way FAdding is for drawn shapes.
        FSelection.AddMask(MagicWandMask(FView.Image(), PixelAt(FAnchor), FWandTolerance, FWandMode), shift);
        FView.viewport()->update();
        emit SelectionChanged();
        break;
    case TViewTool::Polygon:
        // Grips count only before the first corner. The first press starts the list and records
        // Shift for the whole polygon, and later presses add corners. A press within GripReach of
        // the first corner closes the polygon once it has at least three corners.
        if (FPoints.isEmpty() && (FGrip = HasSelection() ? GripAt(at) : -1) >= 0) {
            FDrag = TDrag::Grip;
        } else if (FPoints.isEmpty()) {
            FAdding = shift;
            FPoints = {FAnchor};
        } else if (FPoints.size() >= 3
                   && QLineF(FView.BitmapToView(FPoints.first()), at).length() <= GripReach) {
            FinishPolygon();
        } else {
            FPoints.append(FAnchor);
        }
        FView.viewport()->update();
        break;
    default: // rectangle, oval, lasso, red-eye, crop, fish eye
        // Only the selection tools check grips; red-eye, crop and fish eye always start a new
        // shape drag.
        if (SelectsShapes() && (FGrip = HasSelection() ? GripAt(at) : -1) >= 0) {
            FDrag = TDrag::Grip;
            break;
        }
        FDrag = TDrag::Shape;
        FAdding = shift;
        FPoints = {FAnchor};
        break;
    }
    return false;
}

void TViewTools::Move(QMouseEvent* event)
{
    const QPointF at = event->position();
    FModifiers = event->modifiers();
    // While idle there is nothing to update, except an open polygon whose last side follows the
    // pointer.
    if (FDrag == TDrag::None && FPoints.isEmpty())
        return;
    FCurrent = ToBitmap(at);
    // FMoved becomes true once the pointer has travelled the platform's drag distance from the
    // press (10 pixels by Qt's default), and it stays true until the next press.
    if ((at - FPressView).manhattanLength() >= QApplication::startDragDistance())
        FMoved = true;
    if (FDrag == TDrag::Hand) {
        const QPointF moved = at - FPressView;
        FView.horizontalScrollBar()->setValue(FScrollStart.x() - qRound(moved.x()));
        FView.verticalScrollBar()->setValue(FScrollStart.y() - qRound(moved.y()));
        return;
    }
    // The lasso keeps every pointer position as a corner; the other shapes are rebuilt from the
    // anchor and the current point.
    if (FDrag == TDrag::Shape && FTool == TViewTool::Lasso)
        FPoints.append(FCurrent);
    FView.viewport()->update();
}

void TViewTools::Release(QMouseEvent* event)
{
    // Only the left button ends a drag; FDrag is reset before acting on it, so slots connected to
    // SelectionChanged see no drag in progress.
    if (event->button() != Qt::LeftButton)
        return;
    FModifiers = event->modifiers();
    const TDrag drag = FDrag;
    FDrag = TDrag::None;
    if (drag == TDrag::Grip) {
        FSelection.StretchTo(StretchedBounds());
        emit SelectionChanged();
    } else if (drag == TDrag::Shape && FTool == TViewTool::ZoomSelect) {
        // A zoom-select click without movement chooses no rectangle.
        if (FMoved)
            emit ZoomRectChosen(QRectF(DraggedRect(false)));
    } else if (drag == TDrag::Shape) {
        // The shape is taken before FPoints is cleared, because the lasso's shape is built from
        // those points.
        const QPainterPath shape = CurrentShape(event->modifiers());
        FPoints.clear();
        if (FMoved) {
            FinishShape(shape);
        } else if (!FAdding) {
            // A click without a drag drops the selection.
            FSelection.Clear();
            emit SelectionChanged();
        }
    }
    FView.viewport()->update();
}

void TViewTools::DoubleClick()
{
    if (FTool == TViewTool::Polygon && !FPoints.isEmpty())
        FinishPolygon();
}

QRect TViewTools::DraggedRect(bool round) const
{
    const QPoint a = PixelAt(FAnchor);
    QPoint b = PixelAt(FCurrent);
    // round squares the rectangle: the larger side wins and extends in the direction of the drag.
    // For example, anchor (10, 10) and current (14, 12) give side 4 and b = (14, 14), so the
    // result is a 5 by 5 rectangle.
    if (round) {
        const int side = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
        b = QPoint(a.x() + (b.x() < a.x() ? -side : side), a.y() + (b.y() < a.y() ? -side : side));
    }
    // Both pixels under the pointer belong to the rectangle.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QPainterPath TViewTools::CurrentShape(Qt::KeyboardModifiers modifiers) const
{
    QPainterPath shape;
    switch (FTool) {
    case TViewTool::Oval:
    case TViewTool::RedEye:
    case TViewTool::FishEye:
        shape.addEllipse(QRectF(DraggedRect(Round(modifiers))));
        break;
    case TViewTool::Lasso:
        shape.addPolygon(FPoints);
        shape.closeSubpath();
        break;
    case TViewTool::Polygon: {
        QPolygonF corners = FPoints;
        // An open polygon has FDrag None, so the pointer's position is added as a provisional last
        // corner.
        if (FDrag == TDrag::None && !corners.isEmpty())
            corners.append(FCurrent); // the side still following the pointer
        shape.addPolygon(corners);
        shape.closeSubpath();
        break;
    }
    default:
        // Zoom rectangles are never squared.
        shape.addRect(QRectF(DraggedRect(FTool != TViewTool::ZoomSelect && Round(modifiers))));
        break;
    }
    return shape;
}

void TViewTools::FinishShape(const QPainterPath& shape)
{
    FSelection.AddShape(shape, FView.ImageSize(), FAdding);
    emit SelectionChanged();
}

void TViewTools::FinishPolygon()
{
    QPolygonF corners = FPoints;
    FPoints.clear();
    // Fewer than three corners enclose nothing, so the points are dropped and the selection is
    // left unchanged.
    if (corners.size() < 3) {
        FView.viewport()->update();
        return;
    }
    QPainterPath shape;
    shape.addPolygon(corners);
    shape.closeSubpath();
    FinishShape(shape);
    FView.viewport()->update();
}

int TViewTools::GripAt(const QPointF& viewPoint) const
{
    const QList<QPointF> grips = FSelection.Grips();
    // When grips overlap at a small zoom, the first one within reach wins.
    for (int i = 0; i < grips.size(); ++i)
        if (QLineF(FView.BitmapToView(grips[i]), viewPoint).length() <= GripReach)
            return i;
    return -1;
}

QRect TViewTools::StretchedBounds() const
{
    // Grips run clockwise from the top left corner; each moves the edges it lies on.
    const QRect bounds = FSelection.Bounds();
    // right and bottom are exclusive edges, one past the last pixel, so they lie on the same pixel
    // boundaries as the pointer position.
    int left = bounds.left(), top = bounds.top(), right = bounds.right() + 1, bottom = bounds.bottom() + 1;
    // Grips sit on pixel edges: the pointer's own corner, not its pixel's centre.
    const int x = qRound(FCurrent.x() - 0.5), y = qRound(FCurrent.y() - 0.5);
    // With grips numbered 0 to 7 from the top left corner, grip 2 (the top right corner) moves
    // both right and top, while grip 3 moves only right.
    if (FGrip == 0 || FGrip == 6 || FGrip == 7)
        left = x;
    if (FGrip >= 2 && FGrip <= 4)
        right = x;
    if (FGrip <= 2)
        top = y;
    if (FGrip >= 4 && FGrip <= 6)
        bottom = y;
    // min and abs let a grip dragged past the opposite edge flip the rectangle instead of giving
    // it a negative size.
    return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                 QSize(std::abs(right - left), std::abs(bottom - top)));
}

void TViewTools::PaintOverlay(QPainter& painter) const
{
    const QRectF picture = FView.PictureRect();
    // Zoom is a percentage, so 200 maps one bitmap pixel to two view pixels; the translation puts
    // the bitmap's origin at the picture's top left.
    const double scale = FView.Zoom() / 100;
    const QTransform toView(scale, 0, 0, scale, picture.left(), picture.top());
    if (HasSelection())
        FSelection.Paint(painter, toView, SelectsShapes() && FDrag != TDrag::Grip);
    QPainterPath drawing;
    // During a grip drag the stretched bounds are drawn; a shape drag is drawn only once it has
    // moved, and an open polygon is always drawn.
    if (FDrag == TDrag::Grip)
        drawing.addRect(QRectF(StretchedBounds()));
    else if ((FDrag == TDrag::Shape && FMoved) || (FTool == TViewTool::Polygon && !FPoints.isEmpty()))
        drawing = CurrentShape(FModifiers);
    if (drawing.isEmpty())
        return;
    painter.save();
    // A white line under a black dashed one keeps the outline visible on both light and dark
    // pictures; width 0 is cosmetic, so it stays one pixel wide at any zoom.
    painter.setPen(QPen(Qt::white, 0));
    painter.drawPath(toView.map(drawing));
    painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
    painter.drawPath(toView.map(drawing));
    painter.restore();
}

} // namespace orv

#include "moc_viewtools.cpp"
