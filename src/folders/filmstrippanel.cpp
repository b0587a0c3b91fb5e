/*
 * Lays out the filmstrip panel: quick-scroll buttons on both sides of a column that stacks a
 * film-hole strip, the thumbnail strip, a second hole strip and a horizontal scroll bar. The
 * scroll bar counts in steps of FStep pixels of the thumbnails' ViewX, and each side updates the
 * other. Updates made from code go through QSignalBlocker so they do not loop back. Every scroll
 * or hover redraws both hole strips from one image. The resize and mouse handlers do nothing once
 * FClosing is set.
 */
#include "folders/filmstrippanel.h"

#include "widgets/thumbnailstrip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int ScrollBarHeight = 16;
constexpr int QuickButtonWidth = 17;

} // namespace

TFilmstripPanel::TFilmstripPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LargeFilmPanel"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    SBtnQuickLeft = new QToolButton(this);
    SBtnQuickLeft->setObjectName(QStringLiteral("SBtnQuickLeft"));
    SBtnQuickLeft->setText(QStringLiteral("<"));
    SBtnQuickLeft->setToolTip(QStringLiteral("Quick Left"));
    SBtnQuickRight = new QToolButton(this);
    SBtnQuickRight->setObjectName(QStringLiteral("SBtnQuickRight"));
    SBtnQuickRight->setText(QStringLiteral(">"));
    SBtnQuickRight->setToolTip(QStringLiteral("Quick Right"));
    for (QToolButton* quick : {SBtnQuickLeft, SBtnQuickRight}) {
        quick->setAutoRaise(true);
        QFont bold = quick->font();
        bold.setBold(true);
        quick->setFont(bold);
        quick->setFixedWidth(QuickButtonWidth);
        quick->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        quick->setAutoRepeat(true);
    }
    auto* film = new QVBoxLayout;
    film->setContentsMargins(0, 0, 0, 0);
    film->setSpacing(0);
    TopFilmImage = new QLabel(this);
    TopFilmImage->setObjectName(QStringLiteral("TopFilmImage"));
    BotFilmImage = new QLabel(this);
    BotFilmImage->setObjectName(QStringLiteral("BotFilmImage"));
    for (QLabel* strip : {TopFilmImage, BotFilmImage}) {
        strip->setFixedHeight(FilmHoleStripHeight);
        strip->setMinimumWidth(1);
        strip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The panel filters the hole strips' mouse events; mouse tracking lets moves arrive with
        // no button pressed.
        strip->installEventFilter(this);
        strip->setMouseTracking(true);
    }
    ThumbView = new TThumbnailStrip(this);
    ThumbView->setObjectName(QStringLiteral("ThumbView"));
    ThumbScrollBar = new QScrollBar(Qt::Horizontal, this);
    ThumbScrollBar->setObjectName(QStringLiteral("ThumbScrollBar"));
    ThumbScrollBar->setFixedHeight(ScrollBarHeight);
    ThumbScrollBar->setSingleStep(4);
    ThumbScrollBar->setPageStep(16);
    ThumbScrollBar->setFocusPolicy(Qt::NoFocus);
    film->addWidget(TopFilmImage);
    film->addWidget(ThumbView);
    film->addWidget(BotFilmImage);
    film->addWidget(ThumbScrollBar);
    // The stretch keeps the strips at the top when the panel is taller than they need.
    film->addStretch();
    row->addWidget(SBtnQuickLeft);
    row->addLayout(film, 1);
    row->addWidget(SBtnQuickRight);

    // Scrolling started in the thumbnails moves the scroll bar to match.
    connect(ThumbView, &TThumbnailStrip::ViewXChanged, this, [this] { UpdateScrollPosition(); });
    connect(ThumbScrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        // position * FStep need not land exactly on MaxViewX, so the last scroll bar position
        // snaps to the true end.
        if (ThumbScrollBar->value() == ThumbScrollBar->maximum() && position > 0)
            ThumbView->SetViewX(ThumbView->MaxViewX());
        else
            ThumbView->SetViewX(position * FStep);
        DrawFilmHoles(-1, false);
        // Focus goes back to the thumbnails so the keys keep working after the scroll bar is used.
        ThumbView->setFocus();
    });
    const auto quick = [this](bool right) {
        // QuickScrollViewX computes the new offset from the current one, the thumbnail size and
        // the visible width; autorepeat repeats it while a button is held.
        ThumbView->SetViewX(QuickScrollViewX(ThumbView->ViewX(), ThumbView->ThumbnailSize(), ThumbView->width(), right));
        UpdateScrollPosition();
    };
    connect(SBtnQuickLeft, &QToolButton::clicked, this, [quick] { quick(false); });
    connect(SBtnQuickRight, &QToolButton::clicked, this, [quick] { quick(true); });
}

// Returns whether the holes were redrawn, so an unchanged x costs the caller nothing.
bool TFilmstripPanel::PointerMovedTo(int x)
{
    if (x == FHoverX)
        return false; // only horizontal moves count
    FHoverX = x;
    DrawFilmHoles(FHoverX, false);
    return true;
}

void TFilmstripPanel::PointerLeft()
{
    FHoverX = -1;
    // -1 means no pointer, which draws the holes without a hover mark.
    DrawFilmHoles(-1, false);
}

void TFilmstripPanel::ScrollIntoView(int index, bool alignLeft)
{
    if (index < 0)
        return;
    ThumbView->SetViewX(orv::ScrollIntoView(ThumbView->CellLeft(index), ThumbView->ViewX(), ThumbView->width(),
                                            ThumbView->ThumbnailSize(), alignLeft));
    UpdateScrollPosition();
}

void TFilmstripPanel::LayoutFilmstrip()
{
    const QList<int> highlighted = ThumbView->Highlighted();
    // Remembers the last highlighted thumbnail, or else the one at the middle of the first visible
    // cell, to scroll back to after the size changes.
    int keep = highlighted.isEmpty() ? ThumbView->IndexAt(QPoint(ThumbView->ThumbnailSize() / 2, ThumbView->height() / 2))
                                     : highlighted.last();
    const TFilmstripLayout layout = orv::LayoutFilmstrip(height(), ScrollBarHeight);
    // FStep is refreshed on every call, even when the early return below skips the rest.
    FStep = layout.Step;
    // The same size, or a size below 1, needs no relayout.
    if (layout.ThumbSize == FLastSize || layout.ThumbSize < 1)
        return;
    FLastSize = layout.ThumbSize;
    ThumbView->setFixedHeight(layout.Height);
    ThumbView->SetThumbnailSize(layout.ThumbSize);
    DrawFilmHoles(-1, true);
    UpdateScrollRange();
    ScrollIntoView(keep, true);
}

void TFilmstripPanel::UpdateScrollRange()
{
    const TScrollRange range =
        orv::UpdateScrollRange(ThumbView->MaxViewX(), FStep,
                               {ThumbScrollBar->height(), style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                                style()->pixelMetric(QStyle::PM_ScrollBarSliderMin), 0});
    // Without the blocker, setRange and setValue would emit valueChanged and move the thumbnails.
    const QSignalBlocker quiet(ThumbScrollBar);
    ThumbScrollBar->setEnabled(range.Enabled);
    if (!range.Enabled) {
        // When the strip does not scroll, the bar is shown disabled at 0 of 0.
        ThumbScrollBar->setRange(0, 0);
        ThumbScrollBar->setValue(0);
        return;
    }
    ThumbScrollBar->setRange(0, range.Steps);
    ThumbScrollBar->setPageStep(range.PageSize);
    UpdateScrollPosition();
}

void TFilmstripPanel::UpdateScrollPosition()
{
    const QSignalBlocker quiet(ThumbScrollBar);
    const int viewX = ThumbView->ViewX();
    // At the end of the strip the bar shows its maximum; otherwise viewX / FStep. For example,
    // viewX 130 with FStep 16 gives 8.
    ThumbScrollBar->setValue(viewX >= ThumbView->MaxViewX() && viewX > 0 ? ThumbScrollBar->maximum() : viewX / FStep);
    DrawFilmHoles(FHoverX, false);
}

void TFilmstripPanel::DrawFilmHoles(int hoverX, bool forced)
{
    const int viewX = ThumbView->ViewX();
    const int size = ThumbView->ThumbnailSize();
    std::optional<int> hovered;
    if (hoverX >= 0) {
        // The hovered cell is looked up at height FilmVerticalGap inside the thumbnail strip.
        const int index = ThumbView->IndexAt(QPoint(hoverX, FilmVerticalGap));
        if (index >= 0)
            hovered = ThumbView->CellLeft(index);
    }
    const int phase = FilmHolePhase(viewX);
    const int cell = FilmHoleCell(hovered, viewX, size);
    // The image is rebuilt only when the hole phase or hovered cell changed, or when forced.
    if (!FilmHolesChanged(FHoleMark, phase, cell, forced))
        return;
    // The width is at least 1 so the image is never empty, even before the strip has been laid
    // out.
    const QImage holes = orv::DrawFilmHoles(std::max(1, ThumbView->width()), viewX,
                                            hoverX >= 0 ? std::optional<int>(cell) : std::nullopt, size);
    const QPixmap pixmap = QPixmap::fromImage(holes);
    TopFilmImage->setPixmap(pixmap);
    BotFilmImage->setPixmap(pixmap);
}

void TFilmstripPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Once FClosing is set, resizes no longer lay out the strip.
    if (FClosing)
        return;
    LayoutFilmstrip();
    UpdateScrollRange();
    DrawFilmHoles(-1, true);
}

bool TFilmstripPanel::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == TopFilmImage || watched == BotFilmImage) && !FClosing) {
        // A move over a hole strip redraws the holes without a hover mark.
        if (event->type() == QEvent::MouseMove)
            DrawFilmHoles(-1, false);
        else if (event->type() == QEvent::MouseButtonRelease)
            emit HoleStripReleased();
    }
    // Events are passed on, not consumed, so the labels still get them.
    return QWidget::eventFilter(watched, event);
}

} // namespace orv
