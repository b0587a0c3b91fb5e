#include "viewer/zoombox.h"

#include "viewer/zoomcontroller.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace orv {

TZoomBox::TZoomBox(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("CmbZoomPercent"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    addItems({"Width", "Height", "Best Fit", "1%", "10%", "25%", "33.3%", "50%", "66.6%", "75%", "100%", "110%",
              "125%", "150%", "200%", "300%", "500%", "1000%"});
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("1000.00%")) + 30);
    setToolTip(QStringLiteral("Zoom Percentage"));
    setStatusTip(QStringLiteral("Adjust the Zoom Percentage."));
    // QComboBox reports Enter only for listed texts, so Enter is taken here instead and the
    // drop-down's choice and Enter each arrive once. The keys reach the box itself (the line edit
    // hands its focus to it); the filter catches what is sent to the line edit directly.
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::textActivated, this, &TZoomBox::Entered);
}

void TZoomBox::ShowZoom(double zoom)
{
    setEditText(TZoomController::ZoomBoxText(zoom));
}

bool TZoomBox::TakeEnter(const QKeyEvent& event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    emit Entered(lineEdit()->text());
    return true;
}

void TZoomBox::keyPressEvent(QKeyEvent* event)
{
    if (TakeEnter(*event))
        event->accept();
    else
        QComboBox::keyPressEvent(event);
}

bool TZoomBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && TakeEnter(*static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

} // namespace orv
