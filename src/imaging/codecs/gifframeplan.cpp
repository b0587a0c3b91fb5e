#include "imaging/codecs/gifframeplan.h"

#include <algorithm>

namespace orv {

namespace {

constexpr int DisposeNone = 1;
constexpr int DisposeBackground = 2;
constexpr int DisposePrevious = 3;

// A GIF pixel is a colour or transparent: less than half opaque counts as transparent (0), as
// the palette reduction counts it, and everything else as opaque.
QRgb Stored(QRgb pixel)
{
    return qAlpha(pixel) < 128 ? 0u : (pixel | 0xff000000u);
}

QImage Transparent(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(0u);
    return image;
}

// What the animation should show: the picture at the top left of the screen, in stored pixels,
// with base left where the picture does not reach.
QImage Wanted(const QImage& base, const QImage& picture)
{
    QImage wanted = base.copy();
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = std::min(argb.width(), wanted.width());
    for (int y = 0; y < std::min(argb.height(), wanted.height()); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(wanted.scanLine(y));
        std::transform(in, in + width, out, Stored);
    }
    return wanted;
}

// The bounding box of the pixels where differs(wanted, base) holds.
template <typename Differs>
QRect BoundingBox(const QImage& wanted, const QImage& base, Differs differs)
{
    int left = wanted.width(), top = wanted.height(), right = -1, bottom = -1;
    for (int y = 0; y < wanted.height(); ++y) {
        const QRgb* w = reinterpret_cast<const QRgb*>(wanted.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(base.constScanLine(y));
        for (int x = 0; x < wanted.width(); ++x)
            if (differs(w[x], b[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The screen after a frame drawn over base (so that it shows shown) is disposed of.
QImage Disposed(const QImage& shown, const QImage& base, const TGifPlannedFrame& frame)
{
    QImage after = shown.copy();
    if (frame.Disposal != DisposeBackground && frame.Disposal != DisposePrevious)
        return after;
    for (int y = frame.Rect.top(); y <= frame.Rect.bottom(); ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(after.scanLine(y)) + frame.Rect.left();
        if (frame.Disposal == DisposeBackground)
            std::fill_n(out, frame.Rect.width(), 0u);
        else
            std::copy_n(reinterpret_cast<const QRgb*>(base.constScanLine(y)) + frame.Rect.left(), frame.Rect.width(), out);
    }
    return after;
}

// The pixels that turn base into wanted within rect: transparent where wanted is, and where
// leaveUnchanged lets a pixel that stays as it was show through.
QImage FramePixels(const QImage& wanted, const QImage& base, const QRect& rect, bool leaveUnchanged)
{
    QImage pixels = wanted.copy(rect);
    for (int y = 0; y < rect.height(); ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        const QRgb* under = reinterpret_cast<const QRgb*>(base.constScanLine(rect.top() + y)) + rect.left();
        for (int x = 0; x < rect.width(); ++x)
            if (leaveUnchanged && out[x] == under[x])
                out[x] = 0;
    }
    return pixels;
}

} // namespace

QSize GifScreenOf(const TFrameList& frames)
{
    QSize screen(0, 0);
    for (const TPicture& frame : frames)
        screen = screen.expandedTo(frame.Image.size());
    return screen;
}

QList<TGifPlannedFrame> PlanGifFrames(const TFrameList& frames, QSize screen)
{
    const QRect screenRect(QPoint(0, 0), screen);
    const bool anyAlpha = std::any_of(frames.begin(), frames.end(),
                                      [](const TPicture& frame) { return frame.Image.hasAlphaChannel(); });
    QList<TGifPlannedFrame> plan;
    QImage shown = Transparent(screen);  // the screen as the last planned frame leaves it drawn
    QImage lastBase = shown;             // the screen before that frame was drawn
    bool lastLeavesUnchanged = false;
    for (const TPicture& frame : frames) {
        const TIOParams& params = frame.Params;
        // A rectangle and disposal read from a GIF hold for a picture of the screen's size; a
        // picture from elsewhere is a whole picture, cleared away when pictures carry transparency.
        const bool fromGif = !params.GifFrameRect.isNull() && frame.Image.size() == screen;
        const QRect hint = (fromGif ? params.GifFrameRect : QRect(QPoint(0, 0), frame.Image.size())) & screenRect;
        const int disposal = fromGif ? std::clamp(params.GifDisposal, 0, 3) : anyAlpha ? DisposeBackground : DisposeNone;

        QImage base = plan.isEmpty() ? shown : Disposed(shown, lastBase, plan.last());
        QImage wanted = Wanted(base, frame.Image);
        // A frame cannot make a pixel transparent again: the one before is cleared away instead.
        const QRect showingThrough =
            BoundingBox(wanted, base, [](QRgb want, QRgb under) { return want == 0 && under != 0; });
        if (!plan.isEmpty() && !showingThrough.isNull()) {
            TGifPlannedFrame& last = plan.last();
            last.Disposal = DisposeBackground;
            last.Rect |= showingThrough;
            last.Pixels = FramePixels(shown, lastBase, last.Rect, lastLeavesUnchanged);
            base = Disposed(shown, lastBase, last);
            wanted = Wanted(base, frame.Image);
        }
        QRect rect = hint | BoundingBox(wanted, base, [](QRgb want, QRgb under) { return want != under; });
        if (rect.isEmpty())
            rect = QRect(0, 0, 1, 1);
        plan.append({rect, disposal, FramePixels(wanted, base, rect, params.GifTransparent)});
        lastBase = std::move(base);
        shown = std::move(wanted);
        lastLeavesUnchanged = params.GifTransparent;
    }
    return plan;
}

} // namespace orv
