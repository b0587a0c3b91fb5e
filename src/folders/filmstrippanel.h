#pragma once

#include "widgets/filmstriproutines.h"

#include <QWidget>

class QLabel;
class QScrollBar;
class QToolButton;

namespace orv {

class TThumbnailStrip;

/// The docked folder view's filmstrip: the row of thumbnails between its two strips of sprocket
/// holes, the quick-scroll buttons at its ends and the scroll bar under it. It keeps their
/// geometry, scrolling and hover marks in step; what a click selects is its owner's business.
class TFilmstripPanel : public QWidget {
    Q_OBJECT

public:
    explicit TFilmstripPanel(QWidget* parent = nullptr);

    TThumbnailStrip* ThumbView;
    QLabel* TopFilmImage;
    QLabel* BotFilmImage;
    QToolButton* SBtnQuickLeft;
    QToolButton* SBtnQuickRight;
    QScrollBar* ThumbScrollBar;

    /// Sizes the thumbnails to the panel's height, keeping the selected picture (else the first
    /// in sight) in sight.
    void LayoutFilmstrip();
    void UpdateScrollRange();
    void UpdateScrollPosition();
    /// Redraws both hole strips, the holes over the cell at hoverX grey (none for -1); only when
    /// they change unless forced.
    void DrawFilmHoles(int hoverX, bool forced);
    void ScrollIntoView(int index, bool alignLeft);
    /// The pointer is over the strip at x; false when only its vertical position changed.
    bool PointerMovedTo(int x);
    void PointerLeft();
    /// From now on the panel no longer lays itself out (its view is closing).
    void SetClosing() { FClosing = true; }

signals:
    /// A mouse button was released over a hole strip.
    void HoleStripReleased();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FStep = 1;
    int FLastSize = 0;
    TFilmHoleMark FHoleMark;
    int FHoverX = -1;
    bool FClosing = false;
};

} // namespace orv
