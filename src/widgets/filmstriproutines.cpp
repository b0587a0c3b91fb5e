/*
 * Geometry and drawing helpers for a film strip of thumbnails. They compute the strip's height and
 * thumbnail size, when cached thumbnails are to be dropped, the scroll bar's range and position in
 * steps, and the scroll targets for paging and for bringing a cell into view. DrawFilmHoles
 * renders the perforation row and greys the holes over the hovered cell. FilmHolesChanged lets a
 * caller skip redrawing when neither the phase nor the hovered cell has moved.
 */
#include "widgets/filmstriproutines.h"


#include <algorithm>

namespace orv {

namespace {

constexpr int HoleSpacing = 10;
// A hole runs from (x + 2, 2) to (x + 7, 9), the far edges excluded, with a corner ellipse of 4 x 6.
constexpr int HoleLeft = 2;
constexpr int HoleTop = 2;
constexpr int HoleWidth = 5;
constexpr int HoleHeight = 7;

// Whether the pixel (x, y) of the hole's box lies inside its rounded outline, judged at the
// pixel's centre.
bool InHole(int x, int y)
{
    constexpr double rx = 2;
    constexpr double ry = 3;
    const double cx = x + 0.5;
    const double cy = y + 0.5;
    // The pixel centre is clamped to the inner rectangle, whose corners are the ellipse centres.
    // For pixel (0,0) that gives (2,3), and the normalised distance 0.5625 + 0.694 exceeds 1, so
    // the corner stays black. Pixel (2,0) gives dy only, 0.694, so it is inside.
    const double nearX = std::clamp(cx, rx, HoleWidth - rx);
    const double nearY = std::clamp(cy, ry, HoleHeight - ry);
    const double dx = (cx - nearX) / rx;
    const double dy = (cy - nearY) / ry;
    return dx * dx + dy * dy <= 1;
}

} // namespace

TFilmstripLayout LayoutFilmstrip(int panelClientHeight, int scrollBarHeight)
{
    TFilmstripLayout layout;
    layout.Height = panelClientHeight - 2 * FilmHoleStripHeight - scrollBarHeight;
    layout.ThumbSize = layout.Height - 2 * FilmVerticalGap;
    // Each scroll step is a quarter of the strip height, and at least 1.
    layout.Step = std::max(1, layout.Height / 4);
    return layout;
}

TThumbnailDiscard ThumbnailDiscardFor(int newSize, int lastSize, int& largestSize)
{
    // With largest 500 and new 250, the new size is more than 200 below, so all thumbnails go and
    // largest becomes 250. A new 450 keeps largest at 500 and gives Smaller only if it beats
    // lastSize.
    if (newSize < largestSize - 200) {
        largestSize = newSize;
        return TThumbnailDiscard::All;
    }
    largestSize = std::max(largestSize, newSize);
    return newSize > lastSize ? TThumbnailDiscard::Smaller : TThumbnailDiscard::None;
}

TScrollRange UpdateScrollRange(int maxViewX, int step, const TScrollBarMetrics& bar)
{
    TScrollRange range;
    if (maxViewX < 1 || step < 1)
        return range;
    range.Enabled = true;
    // For maxViewX 100 and step 30 this gives 130 / 30 = 4 steps. With a client height of 200,
    // arrows of 17 and Minimum 0, the page is 166 / 5 = 33, Maximum is 37 and LastPosition is 5.
    range.Steps = (maxViewX + step) / step;
    range.PageSize = std::max((bar.ClientHeight - 2 * bar.ArrowHeight) / (range.Steps - bar.Minimum + 1), bar.MinThumbHeight);
    range.Maximum = range.Steps + range.PageSize;
    range.LastPosition = range.Maximum - std::max(range.PageSize, 1) + 1;
    return range;
}

int UpdateScrollPosition(int viewX, int maxViewX, int step, int maximum)
{
    // At the far end the thumb goes to maximum even when maxViewX is not a multiple of step.
    if (viewX == maxViewX)
        return maximum;
    return viewX / std::max(step, 1);
}

int QuickScrollViewX(int viewX, int thumbSize, int filmstripWidth, bool right)
{
    // A quick scroll moves by one strip width minus a thumbnail, so one thumbnail stays in sight.
    return right ? viewX + filmstripWidth - thumbSize : viewX + thumbSize - filmstripWidth;
}

int ScrollIntoView(int cellX, int viewX, int clientWidth, int thumbSize, bool alignLeft)
{
    // A cell left of the view is put one gap past the left edge. A cell past the right is put at
    // the left, or one gap inside the right edge.
    if (cellX < viewX)
        return cellX - FilmHorizontalGap;
    if (cellX > viewX + clientWidth - thumbSize - FilmHorizontalGap)
        return alignLeft ? cellX - FilmHorizontalGap : cellX + thumbSize + FilmHorizontalGap - clientWidth;
    return viewX;
}

int FilmHolePhase(int viewX)
{
    // For a non-negative viewX the phase lies in -9..0; for example, 237 gives -7.
    return -(viewX % HoleSpacing);
}

int FilmHoleCell(std::optional<int> hoveredCellX, int viewX, int thumbSize)
{
    if (hoveredCellX)
        return *hoveredCellX - viewX;
    // With nothing hovered, the cell is placed two cells left of the view, so no hole turns grey.
    return -2 * (thumbSize + FilmHorizontalGap);
}

bool FilmHolesChanged(TFilmHoleMark& last, int phase, int cell, bool forced)
{
    // forced redraws even when the phase and cell match the last drawing.
    if (!forced && last.Drawn && last.Phase == phase && last.Cell == cell)
        return false;
    last.Phase = phase;
    last.Cell = cell;
    last.Drawn = true;
    return true;
}

QImage DrawFilmHoles(int width, int viewX, std::optional<int> hoverCell, int thumbSize)
{
    // The width is at least 1, so a zero width still gives a valid image.
    QImage strip(std::max(width, 1), FilmHoleStripHeight, QImage::Format_RGB32);
    strip.fill(Qt::black);
    const int phase = FilmHolePhase(viewX);
    // C++ division truncates toward zero, which is what places the grey holes.
    int greyFirst = 0;
    int greyEnd = 0;
    if (hoverCell) {
        greyFirst = (*hoverCell - phase) / HoleSpacing;
        // With hoverCell 35 and phase -7, greyFirst is 42 / 10 = 4. The +9 rounds the end up, so a
        // hole only partly under the cell still turns grey.
        greyEnd = (*hoverCell + thumbSize + FilmHorizontalGap - phase + 9) / HoleSpacing;
    }
    // The loop starts at -1 and runs one hole past the width, so the partial holes that the phase
    // shifts across either edge are drawn; the bounds check clips them.
    for (int i = -1; i <= width / HoleSpacing + 1; ++i) {
        const int x = HoleSpacing * i + phase + HoleLeft;
        const QRgb colour = (hoverCell && greyFirst <= i && i < greyEnd) ? qRgb(128, 128, 128) : qRgb(255, 255, 255);
        for (int y = 0; y < HoleHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(HoleTop + y));
            for (int dx = 0; dx < HoleWidth; ++dx)
                if (x + dx >= 0 && x + dx < strip.width() && InHole(dx, y))
                    line[x + dx] = colour;
        }
    }
    return strip;
}

} // namespace orv
