/*
 * Builds the floating zoom panel: a slider from 1 to 1000, a label wide enough for "10000.0%", and
 * an "x" label that closes it. The panel starts hidden. User moves of the slider leave as
 * SliderMoved, while ShowZoom updates both the slider and the label without that echo. The panel
 * closes itself and emits Closed when focus goes outside it or the close label is clicked.
 */
#include "viewer/zoompanel.h"

#include "viewer/zoomcontroller.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

namespace orv {

TZoomPanel::TZoomPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ZoomPanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    ZoomTrackBar = new QSlider(Qt::Horizontal, this);
    ZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    ZoomTrackBar->setRange(1, 1000);
    ZoomTrackBar->setSingleStep(10);
    ZoomTrackBar->setPageStep(100);
    ZoomTrackBar->setTickInterval(100);
    ZoomTrackBar->setTickPosition(QSlider::TicksBelow);
    ZoomTrackBar->setMinimumWidth(200);
    LblZoom = new QLabel(this);
    LblZoom->setObjectName(QStringLiteral("LblZoom"));
    LblZoom->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("10000.0%")));
    LblClose = new QLabel(QStringLiteral("x"), this);
    LblClose->setObjectName(QStringLiteral("LblClose"));
    LblClose->setAlignment(Qt::AlignTop);
    LblClose->setCursor(Qt::PointingHandCursor);
    LblClose->installEventFilter(this);
    row->addWidget(ZoomTrackBar, 1);
    row->addWidget(LblZoom);
    row->addWidget(LblClose);
    adjustSize();
    hide();

    // FShowingZoom keeps the value change made by ShowZoom from being reported as a user move.
    connect(ZoomTrackBar, &QSlider::valueChanged, this, [this](int position) {
        if (!FShowingZoom)
            emit SliderMoved(position);
    });
    // While the panel is visible, focus moving to no widget or to one outside the panel closes it;
    // this is how clicking elsewhere dismisses it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (isVisible() && (!now || !isAncestorOf(now)))
            Close();
    });
}

void TZoomPanel::ShowZoom(double zoom)
{
    FShowingZoom = true;
    LblZoom->setText(TZoomController::ZoomLabelText(zoom));
    // Rounded to the slider's whole steps: 33.3 shows as 33, and the slider clamps anything
    // outside 1 to 1000.
    ZoomTrackBar->setValue(int(std::lround(zoom)));
    FShowingZoom = false;
}

void TZoomPanel::Toggle()
{
    if (isVisible()) {
        Close();
        return;
    }
    show();
    raise();
    // The focus starts inside the panel, so the focus-change handler closes it once the focus
    // leaves.
    ZoomTrackBar->setFocus();
}

void TZoomPanel::PlaceAbove(const QWidget* button)
{
    if (!button || !parentWidget())
        return;
    // Mapped into the parent's coordinates, because the panel is moved within its parent.
    const QPoint buttonTopLeft = button->mapTo(parentWidget(), QPoint(0, 0));
    // A button at x 40 that is 24 wide centres the panel at 88, with the panel's bottom on the
    // button's top.
    const int centreX = buttonTopLeft.x() + 2 * button->width();
    move(centreX - width() / 2, buttonTopLeft.y() - height());
}

void TZoomPanel::Close()
{
    hide();
    emit Closed();
}

bool TZoomPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LblClose) {
        QFont font = LblClose->font();
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
            // Hovering bolds the "x", and leaving restores the normal weight.
            font.setBold(event->type() == QEvent::Enter);
            LblClose->setFont(font);
            break;
        case QEvent::MouseButtonRelease:
            Close();
            // The release is consumed here, so the label does not process it further.
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace orv
