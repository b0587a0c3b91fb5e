#pragma once

#include "imaging/resample.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QThreadPool>
#include <QTimer>

#include <functional>

class QPainter;

namespace orv {

/// A scrollable view of one picture: zoom in percent (fractions allowed), auto-shrink, the fit
/// operations, background colour and style, the zoom filter and transparency display. It draws
/// only the visible part; with a smoothing filter the scaled part is cached, so panning redraws
/// from the cache. Knows nothing of the windows that use it (main viewer, magnifier, previews).
class TImageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    /// The background styles, by the numbers "BackGroundStyle" stores.
    enum TBackgroundStyle {
        bsSolid = 0, bsHorizontal, bsVertical, bsForwardDiagonal, bsBackwardDiagonal, bsCross,
        bsDiagonalCross, bsChessboard, bsDiagonals, bsBevelFrame, bsShadowFrame
    };

    explicit TImageView(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    /// The full picture. While a reduced stand-in is shown, the full-picture waiter is asked for
    /// it first (see SetFullImageWaiter).
    const QImage& Image() const;
    /// The bitmap drawn now, the stand-in while one is shown; never waits.
    const QImage& DrawnImage() const { return FImage; }
    bool HasImage() const { return !FImage.isNull(); }
    /// The size of the picture shown: the full picture's, also while a stand-in is drawn.
    QSize ImageSize() const { return FFullSize; }

    /// Shows a reduced decode of a picture of fullSize as that picture: zoom, scroll bars and
    /// positions are the full picture's; only the drawing comes from the smaller bitmap.
    void SetReducedImage(const QImage& reduced, QSize fullSize);
    /// Puts the full picture in place of the stand-in, keeping zoom and scroll position.
    void ReplaceReducedImage(const QImage& full);
    bool IsReduced() const { return FReduced; }
    /// Called when something needs the full picture while a stand-in is shown (its pixels, or a
    /// zoom at which the stand-in would look soft); expected to call ReplaceReducedImage.
    void SetFullImageWaiter(std::function<void()> waiter) { FFullImageWaiter = std::move(waiter); }

    /// The whole picture as an auto-shrinking view of viewportSize with that filter draws it
    /// once its smooth rendering is made, and the zoom it is for; empty when such a view draws
    /// the picture as it is. Made off the UI thread, it spares the view that work (OfferFitted).
    struct TFitted {
        QImage Tile;
        double Zoom = 0;
        TResampleFilter Filter = TResampleFilter::None;
    };
    static TFitted RenderFitted(const QImage& image, QSize viewportSize, TResampleFilter filter);
    /// Takes a rendering made by RenderFitted for the picture shown, if it is what this view
    /// would draw now.
    void OfferFitted(const TFitted& fitted);

    double Zoom() const { return FZoom; }
    /// Sets the zoom in percent, keeping the point at the view's centre in place.
    void SetZoom(double percent);
    /// With auto-shrink, a picture larger than the view is shrunk to fit it and a smaller one
    /// is shown at 100 %, also after every resize.
    bool AutoShrink() const { return FAutoShrink; }
    void SetAutoShrink(bool on);
    /// Sets the zoom keeping the picture point under viewPoint (viewport pixels) in place.
    void ZoomAt(double percent, const QPointF& viewPoint);
    /// Zooms so that a part of the picture (picture pixels) fills the view, centred in it.
    void ZoomToRect(const QRectF& bitmapRect);
    /// Fits the whole picture into the view, enlarging a small one.
    void Fit();
    void FitToWidth();
    void FitToHeight();

    /// A point of the view (viewport pixels) in picture pixels, and back.
    QPointF ViewToBitmap(const QPointF& viewPoint) const;
    QPointF BitmapToView(const QPointF& bitmapPoint) const;
    /// Where the picture lies in the view.
    QRectF PictureRect() const;

    QColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(const QColor& color);
    int BackgroundStyle() const { return FBackgroundStyle; }
    void SetBackgroundStyle(int style);
    TResampleFilter ZoomFilter() const { return FFilter; }
    void SetZoomFilter(TResampleFilter filter);
    bool ShowsAlpha() const { return FShowAlpha; }
    void SetShowsAlpha(bool on);
    void SetBorderVisible(bool visible);

    /// Drawn over the picture on every paint (selection frames, a shape being drawn); transition
    /// frames and RenderView leave it out.
    void SetOverlay(std::function<void(QPainter&)> overlay) { FOverlay = std::move(overlay); }

    /// Takes the view as it looks now (a running transition's frame included) as the start of
    /// the next transition; a running transition stops there.
    void CaptureTransitionStart();
    /// Animates from the captured start to the view as it looks now with the numbered effect over
    /// `milliseconds`, on the view's own timer at the screen's frame rate, and reports
    /// TransitionFinished at the end. Without a capture or with effect 0 nothing runs.
    void RunTransition(int effect, int milliseconds);
    bool TransitionRunning() const { return FTransitionTimer.isActive(); }
    /// The view as it looks now, in device pixels.
    QImage RenderView();

signals:
    /// A transition ended, ran out or was cut short by a new picture.
    void TransitionFinished();
    void ZoomChanged(double percent);
    /// The pointer moved over the view, at viewPoint (viewport pixels).
    void ViewMouseMoved(const QPoint& viewPoint, Qt::KeyboardModifiers modifiers);
    void ViewMousePressed(const QPoint& viewPoint, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void ViewEntered();
    void ViewLeft();
    /// The wheel turned a notch over a picture that is wholly in view, where it has nothing to
    /// scroll: 1 down (onwards), -1 up.
    void WheelBrowsed(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QSizeF ScaledSize() const;
    /// The scaled picture's pixels, a part pixel at the end included.
    QRect ScaledBounds() const;
    /// Zoom in percent of the drawn bitmap's own pixels (differs from FZoom for a stand-in).
    double BitmapZoom() const;
    void WaitForFullImage() const;
    void Place(const QImage& image, QSize fullSize, bool reduced);
    void ApplyZoom(double percent, QPointF anchorBitmap, QPointF anchorView);
    void UpdateScrollBars();
    void ApplyAutoShrink();
    double FitZoom() const;
    void PaintBackground(QPainter& painter, const QRectF& picture) const;
    void PaintPicture(QPainter& painter, const QRectF& picture);
    const QImage& DisplayImage() const;
    void RequestTile(const QRect& needed);
    void TileReady();
    void PaintView(QPainter& painter);
    void TransitionTick();
    void EndTransition();

    QImage FImage;
    QSize FFullSize;
    bool FReduced = false;
    std::function<void()> FFullImageWaiter;
    std::function<void(QPainter&)> FOverlay;
    mutable QImage FOpaqueImage; // the picture without its alpha channel, when transparency is off
    double FZoom = 100;
    bool FAutoShrink = false;
    QColor FBackground = Qt::gray;
    int FBackgroundStyle = bsSolid;
    TResampleFilter FFilter = TResampleFilter::FastLinear;
    bool FShowAlpha = true;
    int FWheelTurned = 0; // eighths of a degree not yet taken as a notch (fine-grained wheels)

    // The scaled part last drawn: its place in scaled-picture pixels and what it was made for.
    QImage FTile;
    QRect FTileRect;
    double FTileZoom = 0;
    TResampleFilter FTileFilter = TResampleFilter::None;

    // Smooth tiles are resampled off the UI thread; a result whose generation is not the latest
    // request is dropped.
    struct TTileResult {
        QImage Tile;
        QRect Rect;
        double Zoom = 0;
        TResampleFilter Filter = TResampleFilter::None;
        quint64 Generation = 0;
    };
    QThreadPool FTilePool;
    QFutureWatcher<TTileResult> FTileJob;
    quint64 FTileGeneration = 0;
    bool FTileQueued = false;
    QRect FPendingRect;
    double FPendingZoom = 0;
    TResampleFilter FPendingFilter = TResampleFilter::None;

    // The transition: its two ends, one frame buffer reused for every frame, and its clock.
    QImage FTransitionStart;
    QImage FTransitionEnd;
    QImage FTransitionFrame;
    int FTransitionEffect = 0;
    int FTransitionLength = 0;
    QElapsedTimer FTransitionClock;
    QTimer FTransitionTimer;
};

} // namespace orv
