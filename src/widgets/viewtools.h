#pragma once

#include "imaging/effects/magicwand.h"
#include "widgets/imageselection.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>

#include <functional>

class QMouseEvent;

namespace orv {

class TImageView;

/// What the mouse does in the viewer.
enum class TViewTool {
    Normal, Zoom, ZoomSelect, Hand, Magnifier, Rectangle, Polygon, Oval, Lasso, MagicWand, RedEye, Crop, FishEye
};

/// The mouse side of the cursor tools in an image view: zoom clicks, the zoom rectangle, dragging
/// the picture, and drawing selections (rectangle, polygon, oval, lasso, magic wand) with their
/// frame and grips. Shift adds a shape to the selection; Alt makes rectangles square and ovals
/// round. What a finished shape means (red eyes, crop, fish eye) is left to whoever listens.
class TViewTools : public QObject {
    Q_OBJECT

public:
    explicit TViewTools(TImageView& view, QObject* parent = nullptr);
    ~TViewTools() override;

    TViewTool Tool() const { return FTool; }
    /// Drops a shape being drawn and shows the tool's cursor.
    void SetTool(TViewTool tool);
    /// Squares and circles as if Alt were held (the fish-eye tool).
    void SetAlwaysRound(bool on) { FAlwaysRound = on; }
    bool AlwaysRound() const { return FAlwaysRound; }
    void SetWand(int tolerance, TWandMode mode);
    /// Asked before a zoom click or a zoom rectangle begins; false drops it (auto-fit stays on).
    void SetZoomGuard(std::function<bool()> mayZoom) { FMayZoom = std::move(mayZoom); }

    const TImageSelection& Selection() const { return FSelection; }
    bool HasSelection() const;
    void Deselect();
    void InvertSelection();
    /// The tool's cursor again (after something else has hidden the pointer).
    void ApplyCursor();

signals:
    /// The user finished a selection, added to it, cleared it with a click, or moved a grip.
    void SelectionChanged();
    void ZoomClicked(const QPoint& viewPoint, bool zoomIn);
    /// A zoom rectangle was drawn, in picture pixels.
    void ZoomRectChosen(const QRectF& bitmapRect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TDrag { None, Shape, Hand, Grip };
    bool Press(QMouseEvent* event);
    void Move(QMouseEvent* event);
    void Release(QMouseEvent* event);
    void DoubleClick();
    /// The shape being drawn, in picture pixels, with the keys held now.
    QPainterPath CurrentShape(Qt::KeyboardModifiers modifiers) const;
    /// The pixels a drag from FAnchor to FCurrent covers, squared when round.
    QRect DraggedRect(bool round) const;
    void FinishShape(const QPainterPath& shape);
    void FinishPolygon();
    int GripAt(const QPointF& viewPoint) const;
    QRect StretchedBounds() const;
    void PaintOverlay(QPainter& painter) const;
    QPointF ToBitmap(const QPointF& viewPoint) const;
    bool SelectsShapes() const;
    bool Round(Qt::KeyboardModifiers modifiers) const;

    TImageView& FView;
    QPointer<TImageView> FViewAlive; // the view may go first when both belong to one window
    TViewTool FTool = TViewTool::Normal;
    bool FAlwaysRound = false;
    int FWandTolerance = 15;
    TWandMode FWandMode = TWandMode::Inclusive;
    std::function<bool()> FMayZoom;
    TImageSelection FSelection;

    TDrag FDrag = TDrag::None;
    bool FAdding = false;
    bool FMoved = false;
    QPointF FPressView;
    QPointF FAnchor;  // picture pixels
    QPointF FCurrent; // picture pixels
    Qt::KeyboardModifiers FModifiers;
    QPolygonF FPoints; // polygon vertices or lasso trail, picture pixels
    QPoint FScrollStart;
    int FGrip = -1;
};

} // namespace orv
