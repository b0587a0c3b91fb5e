/*
 * Zoom commands for the main viewer, built around an auto-fit flag that starts on and is mirrored
 * into the viewer's auto-shrink. Each command first calls CheckAutoFit, which may turn auto-fit
 * off after asking, and acts only once it is off. The viewer's zoom changes leave as
 * ZoomDisplayChanged for the box, label and slider. Static helpers step zooms, snap slider
 * positions and format zoom texts.
 */
#include "viewer/zoomcontroller.h"

#include "core/prompter.h"
#include "viewer/notificationdlg.h"
#include "widgets/imageview.h"

#include <QLocale>

#include <cmath>

namespace orv {

namespace {

std::optional<double> ParseNumber(const QString& text)
{
    bool ok = false;
    // The system locale is tried first and the C locale after, so a dot decimal can still parse
    // when the system locale rejects it.
    double value = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

TZoomController::TZoomController(TImageView& viewer, TPrompter& prompter, TSettingsStore& settings, QObject* parent)
    : QObject(parent), FViewer(viewer), FPrompter(prompter), FSettings(settings)
{
    FViewer.SetAutoShrink(FAutoFit);
    connect(&FViewer, &TImageView::ZoomChanged, this, &TZoomController::ZoomDisplayChanged);
}

void TZoomController::ToggleAutoFit()
{
    FAutoFit = !FAutoFit;
    if (FViewer.AutoShrink() != FAutoFit)
        FViewer.SetAutoShrink(FAutoFit);
    // Emitted on every toggle, even when the viewer already matched.
    emit AutoFitChanged(FAutoFit);
}

bool TZoomController::CheckAutoFit()
{
    // FCheckingAutoFit blocks re-entry while the prompt is open: a nested command sees auto-fit
    // still on and is dropped.
    if (FCheckingAutoFit || !FAutoFit)
        return FAutoFit;
    FCheckingAutoFit = true;
    const bool ask = TNotificationDlg::IsPromptEnabled(FSettings, QStringLiteral("ShowAutoFitPrompt"));
    // With the prompt turned off in the settings, auto-fit goes off silently; otherwise only OK
    // turns it off.
    if (!ask || FPrompter.AskNotification(TNotificationPrompt::DisableAutoFit) == TModalResult::Ok)
        ToggleAutoFit();
    FCheckingAutoFit = false;
    // When auto-fit stays on, the controls are put back to the current zoom, undoing whatever the
    // user typed or dragged.
    if (FAutoFit)
        emit ZoomDisplayChanged(FViewer.Zoom());
    return FAutoFit;
}

void TZoomController::SetZoom(double percent)
{
    if (!FAutoFit && percent != FViewer.Zoom())
        FViewer.SetZoom(percent);
}

std::optional<double> TZoomController::SteppedZoom(double current, double delta)
{
    if (current + delta < 0)
        return std::nullopt;
    // Keeps steps on round values: 1 + 10 would be 11, so it becomes 10; 10 − 10 would be 0, so it
    // becomes 1. From 5 a step of −10 gives −5, which is below 0, so there is no result.
    if (current == 1 && delta == 10)
        delta = 9;
    else if (current == 10 && delta == -10)
        delta = -9;
    return current + delta;
}

void TZoomController::ZoomBy(double delta)
{
    if (const std::optional<double> zoom = SteppedZoom(FViewer.Zoom(), delta))
        SetZoom(*zoom);
}

void TZoomController::ZoomToFit()
{
    if (FAutoFit)
        return;
    FViewer.Fit();
    // A fit can bring or drop scroll bars; when the picture ended up inside the view, fit again.
    const QPointF corner = FViewer.ViewToBitmap(QPointF(0, 0));
    if (corner.x() < 0 && corner.y() < 0)
        FViewer.Fit();
}

void TZoomController::ZoomToBestFit()
{
    ZoomToFit();
    // A best fit never enlarges: a 400-pixel picture fitted to 1000 pixels would be 250 %, and is
    // capped at 100.
    if (!FAutoFit && FViewer.Zoom() > 100)
        FViewer.SetZoom(100);
}

void TZoomController::ZoomToWidth()
{
    if (!FAutoFit)
        FViewer.FitToWidth();
}

void TZoomController::ZoomToHeight()
{
    if (!FAutoFit)
        FViewer.FitToHeight();
}

void TZoomController::ZoomIn()
{
    if (!CheckAutoFit())
        ZoomBy(10);
}

void TZoomController::ZoomOut()
{
    if (!CheckAutoFit())
        ZoomBy(-10);
}

void TZoomController::ZoomActualSize()
{
    if (!CheckAutoFit())
        SetZoom(100);
}

void TZoomController::ZoomFit()
{
    if (!CheckAutoFit())
        ZoomToFit();
}

void TZoomController::ZoomBestFit()
{
    if (!CheckAutoFit())
        ZoomToBestFit();
}

void TZoomController::ZoomWidth()
{
    if (!CheckAutoFit())
        ZoomToWidth();
}

void TZoomController::ZoomHeight()
{
    if (!CheckAutoFit())
        ZoomToHeight();
}

void TZoomController::ZoomBoxEntered(const QString& text)
{
    if (CheckAutoFit())
        return;
    const QString lower = text.trimmed().toLower();
    if (lower == QLatin1String("width")) {
        ZoomToWidth();
    } else if (lower == QLatin1String("height")) {
        ZoomToHeight();
    } else if (lower == QLatin1String("best fit")) {
        ZoomToBestFit();
    } else {
        const qsizetype percent = text.indexOf(QLatin1Char('%'));
        // A % counts only as the last character: "50%" gives 50, while "5%0" and "50% " (trailing
        // space) are parsed whole and fail. Zero and negative values are ignored.
        const std::optional<double> value = ParseNumber(percent >= 0 && percent == text.size() - 1 ? text.chopped(1) : text);
        if (value && *value > 0)
            SetZoom(*value);
    }
    emit ZoomDisplayChanged(FViewer.Zoom()); // a text that was no zoom gives way to the current one
}

void TZoomController::SliderMoved(int position)
{
    if (CheckAutoFit())
        return;
    // The position is snapped first: a drag to 99 sets 100.
    SetZoom(SnapSliderPosition(position));
}

int TZoomController::SnapSliderPosition(int position)
{
    // Only the last digit decides: 101 gives 100, 2 gives 1 rather than 0, and 998 gives 1000.
    const int last = position % 10;
    if (last == 1 || last == 2)
        return std::max(1, position - last); // never 0: a zoom of 0 would hide the picture
    if (last == 8 || last == 9)
        return position + 10 - last;
    return position;
}

QString TZoomController::ZoomBoxText(double zoom)
{
    // Two decimals at most: the viewer's zoom is rarely a short decimal, and the box is narrow.
    QString text = QString::number(std::round(zoom * 100) / 100, 'f', 2);
    // Trailing zeros and then a bare point are dropped: 33.333 gives "33.33%", 50.1 gives "50.1%",
    // and 100 goes from "100.00" to "100%".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text + QLatin1Char('%');
}

QString TZoomController::ZoomLabelText(double zoom)
{
    // Always one decimal: 33.333 gives 33.3% and 100 gives 100.0%.
    return QString::number(zoom, 'f', 1) + QLatin1Char('%');
}

} // namespace orv
