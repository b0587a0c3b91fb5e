#include "widgets/imageview.h"

#include "imaging/transitions/transitionframe.h"
#include "widgets/widgetslog.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <qdrawutil.h>
#include <QScrollBar>

#include <cmath>

namespace orv {

namespace {

// Zoom limits in percent; ApplyZoom clamps every request into them.
constexpr double MinZoom = 0.01;
constexpr double MaxZoom = 100000;
// How far, in view pixels, the shadow frame's shadow lies right of and below the picture.
constexpr int ShadowDepth = 6;

// Maps the hatched styles to Qt brush patterns; the other styles give NoBrush, and PaintBackground
// draws them itself.
Qt::BrushStyle HatchOf(int style)
{
    switch (style) {
    case TImageView::bsHorizontal:
        return Qt::HorPattern;
    case TImageView::bsVertical:
        return Qt::VerPattern;
    case TImageView::bsForwardDiagonal:
        return Qt::FDiagPattern;
    case TImageView::bsBackwardDiagonal:
        return Qt::BDiagPattern;
    case TImageView::bsCross:
        return Qt::CrossPattern;
    case TImageView::bsDiagonalCross:
        return Qt::DiagCrossPattern;
    default:
        return Qt::NoBrush;
    }
}

// Only filters other than None and NearestNeighbor need a resampled tile; with those two the
// painter draws straight from the picture.
bool Smooths(TResampleFilter filter)
{
    return filter != TResampleFilter::None && filter != TResampleFilter::NearestNeighbor;
}

// The whole pixels a picture of fullSize touches at zoom: a part pixel counts, as in the paint,
// but not the last bits of a product that should have been whole (800 x 0.6125 is not 490.0).
QSize ScaledPixels(QSize fullSize, double zoom)
{
    // Rounds up so a part pixel counts: 801 pixels at 50 % give 401. The small subtraction keeps a
    // product just above a whole number on that number: 800 at 61.25 % gives 490, not 491.
    const auto whole = [zoom](int side) { return int(std::ceil(side * zoom / 100 - 1e-6)); };
    return QSize(whole(fullSize.width()), whole(fullSize.height()));
}

} // namespace

TImageView::TImageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // One thread, so at most one smooth tile is resampled at a time.
    FTilePool.setMaxThreadCount(1);
    connect(&FTileJob, &QFutureWatcher<TTileResult>::finished, this, &TImageView::TileReady);
    // Tracking reports pointer moves without a pressed button, for ViewMouseMoved.
    viewport()->setMouseTracking(true);
    // PaintBackground fills the whole viewport on each paint, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::StyledPanel);
    // Precise timing keeps transition frames close to the screen's frame interval.
    FTransitionTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTransitionTimer, &QTimer::timeout, this, &TImageView::TransitionTick);
}

void TImageView::SetImage(const QImage& image)
{
    Place(image, image.size(), false);
}

void TImageView::SetReducedImage(const QImage& reduced, QSize fullSize)
{
    // With no bitmap or no full size there is nothing to stand in for, and the bitmap is shown at
    // its own size.
    if (reduced.isNull() || fullSize.isEmpty())
        SetImage(reduced);
    else
        Place(reduced, fullSize, true);
}

void TImageView::Place(const QImage& image, QSize fullSize, bool reduced)
{
    if (TransitionRunning())
        EndTransition(); // the picture changed under it (an animation frame, a cleared view)
    FReduced = reduced;
    FFullSize = fullSize;
    FImage = image;
    FOpaqueImage = QImage();
    FTile = QImage();
    ++FTileGeneration; // a tile on its way is for the old picture
    FTileZoom = 0;
    // Auto-shrink picks the zoom for the new size; otherwise the zoom is kept and only the scroll
    // ranges follow the new size.
    if (FAutoShrink)
        ApplyAutoShrink();
    else
        UpdateScrollBars();
    // A new picture starts at its top-left corner.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void TImageView::ReplaceReducedImage(const QImage& full)
{
    if (!FReduced || full.size() != FFullSize)
        return;
    FReduced = false;
    FImage = full;
    FOpaqueImage = QImage();
    FTile = QImage(); // made from the stand-in
    ++FTileGeneration;
    FTileZoom = 0;
    viewport()->update();
}

TImageView::TFitted TImageView::RenderFitted(const QImage& image, QSize viewportSize, TResampleFilter filter)
{
    if (image.isNull() || viewportSize.isEmpty() || !Smooths(filter))
        return {};
    // As ApplyAutoShrink and RequestTile do it for the whole picture.
    const double zoom = std::min(100.0, std::min(viewportSize.width() * 100.0 / image.width(),
                                                 viewportSize.height() * 100.0 / image.height()));
    // A picture that fits at 100 % is drawn as it is, with no smooth rendering; 4000 by 3000 in an
    // 800 by 600 view gives zoom 20.
    if (zoom >= 100)
        return {};
    const QSize size = ScaledPixels(image.size(), zoom);
    if (size.isEmpty())
        return {};
    // The output size mapped back to picture pixels: at zoom 20 an 800 by 600 output reads 4000 by
    // 3000.
    const QRectF source(QPointF(0, 0), QSizeF(size) * (100 / zoom));
    return {ResampleRegion(image, source, size, filter), zoom, filter};
}

void TImageView::OfferFitted(const TFitted& fitted)
{
    if (fitted.Tile.isNull() || FReduced || fitted.Zoom != FZoom || fitted.Filter != FFilter
        || fitted.Tile.size() != ScaledPixels(FFullSize, FZoom) || (!FShowAlpha && FImage.hasAlphaChannel()))
        return;
    FTile = fitted.Tile;
    FTileRect = QRect(QPoint(0, 0), fitted.Tile.size());
    FTileZoom = fitted.Zoom;
    FTileFilter = fitted.Filter;
    ++FTileGeneration; // a tile on its way is not needed
    viewport()->update();
}

const QImage& TImageView::Image() const
{
    // May run the waiter, which is expected to put the full picture in place, so the reference
    // returned is the full picture's.
    WaitForFullImage();
    return FImage;
}

void TImageView::WaitForFullImage() const
{
    if (FReduced && FFullImageWaiter)
        FFullImageWaiter();
}

double TImageView::BitmapZoom() const
{
    if (!FReduced || FFullSize.isEmpty())
        return FZoom;
    return FZoom * FFullSize.width() / FImage.width();
}

QSizeF TImageView::ScaledSize() const
{
    return QSizeF(FFullSize.width() * FZoom / 100, FFullSize.height() * FZoom / 100);
}

QRect TImageView::ScaledBounds() const
{
    return QRect(QPoint(0, 0), ScaledPixels(FFullSize, FZoom));
}

QRectF TImageView::PictureRect() const
{
    const QSizeF scaled = ScaledSize();
    const QSize view = viewport()->size();
    // Centred when smaller than the view, else placed by the scroll bars.
    const double x = scaled.width() < view.width() ? (view.width() - scaled.width()) / 2 : -horizontalScrollBar()->value();
    const double y = scaled.height() < view.height() ? (view.height() - scaled.height()) / 2 : -verticalScrollBar()->value();
    // Floored so the picture starts on a whole view pixel.
    return QRectF(QPointF(std::floor(x), std::floor(y)), scaled);
}

QPointF TImageView::ViewToBitmap(const QPointF& viewPoint) const
{
    const QRectF picture = PictureRect();
    return (viewPoint - picture.topLeft()) * (100 / FZoom);
}

QPointF TImageView::BitmapToView(const QPointF& bitmapPoint) const
{
    return PictureRect().topLeft() + bitmapPoint * (FZoom / 100);
}

void TImageView::SetZoom(double percent)
{
    const QPointF centre(viewport()->width() / 2.0, viewport()->height() / 2.0);
    ApplyZoom(percent, ViewToBitmap(centre), centre);
}

void TImageView::ZoomAt(double percent, const QPointF& viewPoint)
{
    ApplyZoom(percent, ViewToBitmap(viewPoint), viewPoint);
}

void TImageView::ZoomToRect(const QRectF& bitmapRect)
{
    if (FImage.isNull() || bitmapRect.isEmpty())
        return;
    const QSize view = viewport()->size();
    // The smaller ratio makes the whole part fit: an 800 by 600 view and a 200 by 100 part give
    // 400 %.
    const double zoom = std::min(view.width() * 100.0 / bitmapRect.width(), view.height() * 100.0 / bitmapRect.height());
    ApplyZoom(zoom, bitmapRect.center(), QPointF(view.width() / 2.0, view.height() / 2.0));
    // Scroll bars that came with the zoom made the view smaller: centre the part again.
    const QPointF centre = bitmapRect.center() * (FZoom / 100);
    horizontalScrollBar()->setValue(qRound(centre.x() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(qRound(centre.y() - viewport()->height() / 2.0));
}

void TImageView::ApplyZoom(double percent, QPointF anchorBitmap, QPointF anchorView)
{
    percent = std::clamp(percent, MinZoom, MaxZoom);
    // An unchanged zoom does nothing: no scroll-range update and no ZoomChanged.
    if (percent == FZoom)
        return;
    // Past the stand-in's own resolution it would look soft: the full picture comes first.
    if (FReduced && percent * FFullSize.width() / FImage.width() > 100.0001)
        WaitForFullImage();
    FZoom = percent;
    // The ranges are set first, since setValue clamps to the range in force.
    UpdateScrollBars();
    // Keep the anchor's picture point under the same view point.
    const QPointF scaledAnchor = anchorBitmap * (FZoom / 100);
    // The fit operations pass zero anchors, which scroll to the top-left corner.
    horizontalScrollBar()->setValue(qRound(scaledAnchor.x() - anchorView.x()));
    verticalScrollBar()->setValue(qRound(scaledAnchor.y() - anchorView.y()));
    viewport()->update();
    emit ZoomChanged(FZoom);
}

void TImageView::UpdateScrollBars()
{
    const QSize view = viewport()->size();
    const QSize scaled = ScaledPixels(FFullSize, FZoom);
    // Each range is the scaled picture less the view; a picture that fits gets range 0 and no
    // scrolling.
    horizontalScrollBar()->setRange(0, std::max(0, scaled.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, scaled.height() - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

double TImageView::FitZoom() const
{
    // With no picture the neutral 100 % is returned.
    if (FImage.isNull())
        return 100;
    // The viewport's size without scroll bars, so a fitted picture needs none.
    const QSize view = maximumViewportSize();
    return std::min(view.width() * 100.0 / FFullSize.width(), view.height() * 100.0 / FFullSize.height());
}

void TImageView::SetAutoShrink(bool on)
{
    FAutoShrink = on;
    if (on)
        ApplyAutoShrink();
}

void TImageView::ApplyAutoShrink()
{
    if (FImage.isNull())
        return;
    ApplyZoom(std::min(100.0, FitZoom()), {}, {});
}

void TImageView::Fit()
{
    if (!FImage.isNull())
        ApplyZoom(FitZoom(), {}, {});
}

void TImageView::FitToWidth()
{
    if (FImage.isNull())
        return;
    // The height may then scroll, so leave room for the vertical scroll bar when it will show.
    double zoom = maximumViewportSize().width() * 100.0 / FFullSize.width();
    // When the height would still overflow, a vertical scroll bar will show, so its width is taken
    // off: 1000 by 2000 in a 500 by 400 view gives 50 % at first, and its 1000-pixel height
    // overflows.
    if (FFullSize.height() * zoom / 100 > maximumViewportSize().height())
        zoom = (maximumViewportSize().width() - verticalScrollBar()->sizeHint().width()) * 100.0 / FFullSize.width();
    ApplyZoom(zoom, {}, {});
}

void TImageView::FitToHeight()
{
    if (FImage.isNull())
        return;
    double zoom = maximumViewportSize().height() * 100.0 / FFullSize.height();
    // The same for the height, taking off the horizontal bar when the width would overflow.
    if (FFullSize.width() * zoom / 100 > maximumViewportSize().width())
        zoom = (maximumViewportSize().height() - horizontalScrollBar()->sizeHint().height()) * 100.0 / FFullSize.height();
    ApplyZoom(zoom, {}, {});
}

void TImageView::SetBackgroundColor(const QColor& color)
{
    FBackground = color;
    viewport()->update();
}

void TImageView::SetBackgroundStyle(int style)
{
    // Numbers outside the enum clamp to the nearest style.
    FBackgroundStyle = std::clamp(style, int(bsSolid), int(bsShadowFrame));
    viewport()->update();
}

void TImageView::SetZoomFilter(TResampleFilter filter)
{
    FFilter = filter;
    viewport()->update();
}

void TImageView::SetShowsAlpha(bool on)
{
    FShowAlpha = on;
    // The cached tile was made from the other display image; FOpaqueImage stays, as it depends on
    // FImage alone.
    FTile = QImage();
    ++FTileGeneration; // a tile on its way is for the old picture
    viewport()->update();
}

void TImageView::SetBorderVisible(bool visible)
{
    setFrameShape(visible ? QFrame::StyledPanel : QFrame::NoFrame);
}

const QImage& TImageView::DisplayImage() const
{
    if (FShowAlpha || !FImage.hasAlphaChannel())
        return FImage;
    // Converted once and cached in the mutable member, so a const call can fill it.
    if (FOpaqueImage.isNull())
        FOpaqueImage = FImage.convertToFormat(QImage::Format_RGB32);
    return FOpaqueImage;
}

void TImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Auto-shrink refits to the new size; the ranges are updated anyway, since ApplyZoom skips
    // that when the zoom is unchanged.
    if (FAutoShrink)
        ApplyAutoShrink();
    UpdateScrollBars();
}

void TImageView::scrollContentsBy(int, int)
{
    // PictureRect reads the scroll bars on each paint, so scrolling needs only a repaint and the
    // deltas go unused.
    viewport()->update();
}

bool TImageView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        emit ViewMouseMoved(move->position().toPoint(), move->modifiers());
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        emit ViewMousePressed(press->position().toPoint(), press->button(), press->modifiers());
        break;
    }
    case QEvent::Enter:
        emit ViewEntered();
        break;
    case QEvent::Leave:
        emit ViewLeft();
        break;
    default:
        break;
    }
    // The base class handles the event too, so scrolling and its own mouse handling go on.
    return QAbstractScrollArea::viewportEvent(event);
}

void TImageView::wheelEvent(QWheelEvent* event)
{
    const bool scrolls = horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
    // When the picture can scroll, a modifier is held or there is no picture, the wheel scrolls as
    // usual and any part notch is forgotten.
    if (FImage.isNull() || scrolls || event->modifiers() != Qt::NoModifier) {
        FWheelTurned = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // angleDelta counts eighths of a degree, 120 per notch; small steps add up, two of 60 making
    // one notch, and a remainder carries to the next event.
    FWheelTurned += event->angleDelta().y();
    constexpr int notch = 120;
    while (std::abs(FWheelTurned) >= notch) {
        // A negative delta (turned towards the user) browses onwards, 1; a positive one back, -1.
        const int step = FWheelTurned < 0 ? 1 : -1;
        FWheelTurned += step * notch;
        emit WheelBrowsed(step);
    }
    event->accept();
}

void TImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // A transition frame covers the whole view, and the overlay is left out.
    if (TransitionRunning() && !FTransitionFrame.isNull()) {
        painter.drawImage(0, 0, FTransitionFrame);
        return;
    }
    PaintView(painter);
    if (FOverlay && !FImage.isNull())
        FOverlay(painter);
    if (!FImage.isNull())
        qCDebug(lcWidgets) << "Picture painted:" << FImage.size(); // what the start-up benchmark waits for
}

void TImageView::PaintView(QPainter& painter)
{
    // With no picture the background gets an empty rectangle, so the frame styles draw nothing.
    const QRectF picture = FImage.isNull() ? QRectF() : PictureRect();
    PaintBackground(painter, picture);
    if (!FImage.isNull())
        PaintPicture(painter, picture);
}

void TImageView::PaintBackground(QPainter& painter, const QRectF& picture) const
{
    const QRect all = viewport()->rect();
    painter.fillRect(all, FBackground);
    // An ink that contrasts with the background: darker on light backgrounds, lighter on dark
    // ones.
    const QColor ink = FBackground.lightness() > 128 ? FBackground.darker(130) : FBackground.lighter(160);
    if (const Qt::BrushStyle hatch = HatchOf(FBackgroundStyle); hatch != Qt::NoBrush) {
        painter.fillRect(all, QBrush(ink, hatch));
    } else if (FBackgroundStyle == bsChessboard) {
        constexpr int square = 16;
        // Squares of 16 pixels; odd rows start one square in, which makes the chessboard.
        for (int y = 0; y < all.height(); y += square)
            for (int x = (y / square % 2) * square; x < all.width(); x += 2 * square)
                painter.fillRect(x, y, square, square, ink);
    } else if (FBackgroundStyle == bsDiagonals) {
        painter.save();
        painter.setPen(QPen(ink, 3));
        // Starting a full height left of the view, the 45-degree lines also reach the lower-left
        // corner.
        for (int x = -all.height(); x < all.width(); x += 12)
            painter.drawLine(x, all.height(), x + all.height(), 0);
        painter.restore();
    } else if (!picture.isEmpty() && FBackgroundStyle == bsShadowFrame) {
        // Only the shadow is drawn here; the picture drawn afterwards covers all of it but the
        // offset right and bottom edges.
        painter.fillRect(picture.translated(ShadowDepth, ShadowDepth), FBackground.darker(200));
    } else if (!picture.isEmpty() && FBackgroundStyle == bsBevelFrame) {
        QPalette bevel;
        bevel.setColor(QPalette::Light, FBackground.lighter(160));
        bevel.setColor(QPalette::Dark, FBackground.darker(160));
        // A raised bevel 3 pixels wide just outside the picture.
        qDrawShadePanel(&painter, picture.adjusted(-3, -3, 3, 3).toAlignedRect(), bevel, false, 3);
    }
}

void TImageView::PaintPicture(QPainter& painter, const QRectF& picture)
{
    const QRectF visible = picture.intersected(QRectF(viewport()->rect()));
    if (visible.isEmpty())
        return;
    const QImage& image = DisplayImage();
    const double bitmapZoom = BitmapZoom();
    const QRectF source((visible.topLeft() - picture.topLeft()) * (100 / bitmapZoom), visible.size() * (100 / bitmapZoom));
    // A stand-in is drawn about 1:1 and soon replaced: no smooth tile is made of it.
    if (bitmapZoom == 100 || !Smooths(FFilter) || FReduced) {
        painter.drawImage(visible, image, source);
        return;
    }
    // The scaled picture in its own pixels; the tile covers the visible part with a margin. Both
    // are bounded alike, or a tile one part pixel short is asked for again after every paint.
    const QRect needed = visible.translated(-picture.topLeft()).toAlignedRect().intersected(ScaledBounds());
    // The tile serves only if it was made for this zoom and filter and covers all that is visible
    // now.
    const bool tileFits = !FTile.isNull() && FTileZoom == FZoom && FTileFilter == FFilter && FTileRect.contains(needed);
    if (tileFits) {
        // The whole tile is drawn at its place; what lies outside the viewport is clipped.
        painter.drawImage(picture.topLeft() + FTileRect.topLeft(), FTile);
        return;
    }
    // Until the smooth tile is made off the UI thread, the visible part is drawn the fast way.
    painter.drawImage(visible, image, source);
    RequestTile(needed);
}

void TImageView::RequestTile(const QRect& needed)
{
    // A margin of half the needed size on each side, so panning inside it reuses the tile: a need
    // of 400 by 300 asks for 800 by 600 before clipping to the picture.
    const QRect tileRect =
        needed.adjusted(-needed.width() / 2, -needed.height() / 2, needed.width() / 2, needed.height() / 2)
            .intersected(ScaledBounds());
    if (tileRect.isEmpty())
        return;
    if (FTileJob.isRunning() && FPendingZoom == FZoom && FPendingFilter == FFilter && FPendingRect.contains(needed))
        return; // the tile on its way covers this view
    FPendingRect = tileRect;
    FPendingZoom = FZoom;
    FPendingFilter = FFilter;
    // The generation rises even when the request is only queued, so the running job's result is
    // dropped and TileReady's repaint asks again.
    const quint64 generation = ++FTileGeneration;
    const QImage image = DisplayImage(); // shared, read-only in the worker
    const double bitmapZoom = BitmapZoom();
    const QRectF source(QPointF(tileRect.topLeft()) * (100 / bitmapZoom), QSizeF(tileRect.size()) * (100 / bitmapZoom));
    const TResampleFilter filter = FFilter;
    const double zoom = FZoom;
    // One job at a time: a newer request waits for the running one and is started when it ends.
    if (FTileJob.isRunning()) {
        FTileQueued = true;
        return;
    }
    FTileQueued = false;
    // The lambda captures its own copies of everything, so the worker touches no member.
    FTileJob.setFuture(QtConcurrent::run(&FTilePool, [image, source, tileRect, filter, zoom, generation] {
        return TTileResult{ResampleRegion(image, source, tileRect.size(), filter), tileRect, zoom, filter, generation};
    }));
}

void TImageView::TileReady()
{
    const TTileResult result = FTileJob.result();
    // Only the latest request's result is installed; an older one, for a replaced picture, zoom or
    // view, is dropped.
    if (result.Generation == FTileGeneration) {
        FTile = result.Tile;
        FTileRect = result.Rect;
        FTileZoom = result.Zoom;
        FTileFilter = result.Filter;
        viewport()->update();
    } else if (FTileQueued) {
        viewport()->update(); // the next paint asks for the tile it needs now
    }
    FTileQueued = false;
}

QImage TImageView::RenderView()
{
    // Rendered at the device pixel ratio, so the snapshot matches the screen on high-density
    // displays.
    const qreal ratio = viewport()->devicePixelRatioF();
    QImage view((QSizeF(viewport()->size()) * ratio).toSize(), QImage::Format_RGB32);
    view.setDevicePixelRatio(ratio);
    view.fill(FBackground);
    QPainter painter(&view);
    // PaintView only, so the overlay is not part of the snapshot.
    PaintView(painter);
    return view;
}

void TImageView::CaptureTransitionStart()
{
    if (TransitionRunning() && !FTransitionFrame.isNull()) {
        std::swap(FTransitionStart, FTransitionFrame); // from where the running one has got to
        // Stopping the timer ends the running transition, and listeners hear TransitionFinished.
        FTransitionTimer.stop();
        emit TransitionFinished();
        return;
    }
    FTransitionStart = RenderView();
}

void TImageView::RunTransition(int effect, int milliseconds)
{
    // With no effect or no capture the capture is dropped, so a later transition cannot start from
    // a stale picture.
    if (effect <= 0 || FTransitionStart.isNull() || milliseconds <= 0) {
        FTransitionStart = QImage();
        return;
    }
    FTransitionEnd = RenderView();
    FTransitionEffect = effect;
    FTransitionLength = milliseconds;
    const QScreen* display = screen();
    // A screen under 10 Hz, or none, is taken as 60 Hz; 60 Hz gives a 16 ms interval, 144 Hz 6 ms.
    const qreal hertz = display && display->refreshRate() >= 10 ? display->refreshRate() : 60;
    FTransitionTimer.setInterval(std::max(1, int(1000 / hertz)));
    FTransitionClock.start();
    FTransitionTimer.start();
    TransitionTick(); // the first frame at once: the old picture
}

void TImageView::TransitionTick()
{
    // The fraction of the length elapsed, rising from 0; at 1 the transition ends.
    const double progress = double(FTransitionClock.elapsed()) / FTransitionLength;
    if (progress >= 1) {
        EndTransition();
        return;
    }
    RenderTransitionFrame(FTransitionEffect, FTransitionStart, FTransitionEnd, progress, FTransitionFrame);
    // The frame takes the ends' device pixel ratio, so drawing it at 0,0 fills the view at the
    // right scale.
    FTransitionFrame.setDevicePixelRatio(FTransitionEnd.devicePixelRatio());
    viewport()->update();
}

void TImageView::EndTransition()
{
    FTransitionTimer.stop();
    FTransitionStart = QImage();
    FTransitionEnd = QImage();
    FTransitionFrame = QImage();
    // The stopped timer makes TransitionRunning false, so this repaint draws the picture the
    // normal way.
    viewport()->update();
    emit TransitionFinished();
}

} // namespace orv

#include "moc_imageview.cpp"
