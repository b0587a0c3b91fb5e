/*
 * Runs the magnifier: a second TImageView inside the main viewer's viewport, with its scroll bars
 * off, moved to centre on the pointer and filled with MagnifierBitmap's enlargement at FLevel.
 * Enter and leave signals from both views feed one presence count, and moves over either view are
 * turned into viewer coordinates before ViewerMouseMoved places and redraws it. DrawMagnifier
 * hides it again while the slide show timer runs, the tool is off or the pointer is over neither
 * view.
 */
#include "viewer/magnifier.h"

#include "core/settingsstore.h"
#include "widgets/imageview.h"
#include "widgets/magnifierbitmap.h"


namespace orv {

TMagnifier::TMagnifier(TImageView& viewer, TSettingsStore& settings, std::function<bool()> slideShowTimerRunning,
                       QObject* parent)
    : QObject(parent), FViewer(viewer), FSettings(settings), FSlideShowTimerRunning(std::move(slideShowTimerRunning))
{
    FView = new TImageView(viewer.viewport());
    FView->setObjectName(QStringLiteral("MagnifierView"));
    FView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FView->SetAutoShrink(true);
    FView->hide();
    connect(FView, &TImageView::ViewEntered, this, &TMagnifier::PointerEntered);
    connect(FView, &TImageView::ViewLeft, this, &TMagnifier::PointerLeft);
    // A move over the magnifier is a move over the viewer at the magnifier's offset.
    connect(FView, &TImageView::ViewMouseMoved, this,
            [this](const QPoint& point) { ViewerMouseMoved(FView->pos() + FView->viewport()->pos() + point); });
    // A press on the magnifier is sent again as the main viewer's own press signal, with the point
    // moved into viewer coordinates, so press handlers need to watch only one view.
    connect(FView, &TImageView::ViewMousePressed, this,
            [this](const QPoint& point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
                emit FViewer.ViewMousePressed(FView->pos() + FView->viewport()->pos() + point, button, modifiers);
            });
    connect(&viewer, &TImageView::ViewEntered, this, &TMagnifier::PointerEntered);
    connect(&viewer, &TImageView::ViewLeft, this, &TMagnifier::PointerLeft);
    connect(&viewer, &TImageView::ViewMouseMoved, this, [this](const QPoint& point) {
        PointerEntered(); // a move proves presence even when the enter event was missed
        ViewerMouseMoved(point);
    });
    ReadSettings();
}

void TMagnifier::ReadSettings()
{
    // The level goes through SetLevel, which raises a stored value below 1 to 1.
    FView->resize(FSettings.ReadInt("MagnifyViewWidth"), FSettings.ReadInt("MagnifyViewHeight"));
    SetLevel(FSettings.ReadInt("MagnifyViewLevel"));
    FView->SetBorderVisible(FSettings.ReadBool("MagnifyViewFrame"));
    FView->viewport()->setCursor(FSettings.ReadBool("MagnifyHideCursor") ? Qt::BlankCursor : Qt::CrossCursor);
    FShowOptions = FSettings.ReadBool("MagnifyShowOptions");
}

void TMagnifier::WriteSettings() const
{
    FSettings.WriteInt("MagnifyViewWidth", FView->width());
    FSettings.WriteInt("MagnifyViewHeight", FView->height());
    FSettings.WriteInt("MagnifyViewLevel", FLevel);
    FSettings.WriteBool("MagnifyViewFrame", FView->frameShape() != QFrame::NoFrame);
    FSettings.WriteBool("MagnifyHideCursor", FView->viewport()->cursor().shape() == Qt::BlankCursor);
    FSettings.WriteBool("MagnifyShowOptions", FShowOptions);
}

void TMagnifier::SetActive(bool active)
{
    FMagnifierActive = active;
    if (!active)
        FView->hide();
}

void TMagnifier::PointerEntered()
{
    // The viewer and the magnifier can each add one, so the count stays in 0..2; entering both
    // gives 2, and leaving one of them keeps the magnifier shown at 1.
    FPresence = qMin(2, FPresence + 1);
}

void TMagnifier::PointerLeft()
{
    FPresence = qMax(0, FPresence - 1);
    if (!(FPresence > 0 && FMagnifierActive))
        FView->hide();
}

void TMagnifier::ViewerMouseMoved(QPoint viewPoint)
{
    // A move to the same point as the last one is skipped; the start value (-99, -99) lets the
    // first move through.
    if (!FMagnifierActive || viewPoint == FLastPosition)
        return;
    FLastPosition = viewPoint;
    FView->show();
    // Centred on the pointer: a 200x150 magnifier at viewer point (300, 200) is moved to (200,
    // 125).
    FView->move(viewPoint - QPoint(FView->width() / 2, FView->height() / 2));
    DrawMagnifier(viewPoint);
}

void TMagnifier::DrawMagnifier(QPoint viewPoint)
{
    // Checked after the show() in ViewerMouseMoved, so a magnifier shown there is hidden again at
    // once when any of these holds.
    if ((FSlideShowTimerRunning && FSlideShowTimerRunning()) || !FMagnifierActive || FPresence < 1) {
        FView->hide();
        return;
    }
    FView->SetImage(MagnifierBitmap(FViewer, viewPoint, FView->viewport()->size(), FLevel));
    FView->Fit(); // the bitmap fills the magnifier's client area
}

} // namespace orv
