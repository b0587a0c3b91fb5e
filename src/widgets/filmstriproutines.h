#pragma once

#include <QImage>

#include <optional>

namespace orv {

// The numbers of the docked folder view's filmstrip: its height from the panel, the scroll bar
// below it, and the sprocket-hole strips above and below it. Pure functions, so the form only
// wires them to its controls.

/// Gaps between the thumbnail cells of the filmstrip, and the height of a hole strip.
inline constexpr int FilmHorizontalGap = 4;
inline constexpr int FilmVerticalGap = 2;
inline constexpr int FilmHoleStripHeight = 12;

/// The filmstrip's height, thumbnail size and pixels per scroll-bar step.
struct TFilmstripLayout {
    int Height = 0;
    int ThumbSize = 0;
    int Step = 1;
};

/// The layout for a panel of the given client height with a scroll bar of the given height
/// under the two hole strips. The step is never below 1, so it can divide.
TFilmstripLayout LayoutFilmstrip(int panelClientHeight, int scrollBarHeight);

/// What a new thumbnail size does to the thumbnails made so far.
enum class TThumbnailDiscard {
    None,    ///< keep them all
    All,     ///< a large shrink: every stored thumbnail is made again at the new size
    Smaller, ///< growth: those smaller than the new size in both width and height are made again
};

/// The discard for a change from lastSize to newSize, where largestSize is the largest size
/// applied so far; largestSize is updated to what it becomes.
TThumbnailDiscard ThumbnailDiscardFor(int newSize, int lastSize, int& largestSize);

/// The metrics of the external scroll bar that the range depends on.
struct TScrollBarMetrics {
    int ClientHeight = 0;   ///< the bar's client height
    int ArrowHeight = 0;    ///< the system's vertical scroll-arrow height
    int MinThumbHeight = 0; ///< the system's vertical scroll-thumb height
    int Minimum = 0;        ///< the bar's minimum position
};

/// The scroll bar's state for a filmstrip whose largest scroll offset is maxViewX.
struct TScrollRange {
    bool Enabled = false;
    int Steps = 0;
    int PageSize = 0;
    /// Steps plus the page size: the range's end with the page included.
    int Maximum = 0;
    /// The last position the bar's thumb reaches (Maximum - PageSize + 1), which is the number
    /// that QScrollBar calls its maximum.
    int LastPosition = 0;
};

/// The range for maximum offset maxViewX and step pixels per position. Below an offset of 1
/// everything fits: the bar is disabled at position 0 and its other numbers are 0.
TScrollRange UpdateScrollRange(int maxViewX, int step, const TScrollBarMetrics& bar);

/// The bar position for the offset viewX: the range's maximum when scrolled to the end
/// (viewX == maxViewX), else viewX / step.
int UpdateScrollPosition(int viewX, int maxViewX, int step, int maximum);

/// The offset that a quick button asks for: one press moves by the visible width less one
/// thumbnail, left or right. The control keeps the result within its range.
int QuickScrollViewX(int viewX, int thumbSize, int filmstripWidth, bool right);

/// The offset that brings the cell whose left edge is cellX (content coordinates) into sight
/// in a filmstrip of clientWidth, or viewX when the cell is already wholly visible. A cell off
/// the left is aligned to the left edge, one off the right to the right edge unless alignLeft.
int ScrollIntoView(int cellX, int viewX, int clientWidth, int thumbSize, bool alignLeft);

/// The phase of the sprocket holes for scroll offset viewX: -(viewX mod 10).
int FilmHolePhase(int viewX);

/// The hovered cell's left edge in filmstrip coordinates for the hole strips: cellX - viewX when
/// a thumbnail is hovered (cellX in content coordinates), otherwise a place off the strip.
int FilmHoleCell(std::optional<int> hoveredCellX, int viewX, int thumbSize);

/// The phase and hovered cell of the hole strips last drawn, to skip redundant redraws.
struct TFilmHoleMark {
    int Phase = 0;
    int Cell = 0;
    bool Drawn = false;
};

/// True when the holes must be drawn for phase and cell: when forced, the first time, or when
/// either changed since the last drawing. Stores them in last when it answers true.
bool FilmHolesChanged(TFilmHoleMark& last, int phase, int cell, bool forced);

/// A hole strip of the given width and 12 pixels high: white rounded holes every 10 pixels on
/// black, moved by the phase of viewX. While the pointer is over the filmstrip, hoverCell is
/// FilmHoleCell's value and the holes over that cell are grey; otherwise it is empty.
QImage DrawFilmHoles(int width, int viewX, std::optional<int> hoverCell, int thumbSize);

} // namespace orv
