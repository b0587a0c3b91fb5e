#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orv {

class TImageView;
class TPrompter;
class TSettingsStore;

/// Zoom and auto-fit of the main viewer: the zoom commands, the fits, the zoom box and the zoom
/// slider. Every zoom command first runs CheckAutoFit and does nothing while auto-fit stays on.
class TZoomController : public QObject {
    Q_OBJECT

public:
    TZoomController(TImageView& viewer, TPrompter& prompter, TSettingsStore& settings, QObject* parent = nullptr);

    bool AutoFit() const { return FAutoFit; }
    void ToggleAutoFit();
    /// True when auto-fit stays on, so the zoom command that asked must be dropped.
    bool CheckAutoFit();

    /// Sets the viewer's zoom when auto-fit is off and the value is new.
    void SetZoom(double percent);
    /// Steps by delta points: nothing below 0; from 1 % up and from 10 % down the step is 9.
    void ZoomBy(double delta);
    void ZoomToFit();
    void ZoomToBestFit();
    void ZoomToWidth();
    void ZoomToHeight();

    // The commands, each guarded by CheckAutoFit.
    void ZoomIn();
    void ZoomOut();
    void ZoomActualSize();
    void ZoomFit();
    void ZoomBestFit();
    void ZoomWidth();
    void ZoomHeight();
    /// The zoom box: "Width", "Height", "Best Fit" in any case, or a percentage ("33.33%", "50").
    void ZoomBoxEntered(const QString& text);
    /// The zoom slider at position (1 to 1000), snapped to multiples of 10 near them.
    void SliderMoved(int position);

    /// The zoom a step of delta points leads to from current: none below 0; from 1 % up and
    /// from 10 % down the step is 9.
    static std::optional<double> SteppedZoom(double current, double delta);
    /// 141 and 142 go down to 140, 148 and 149 up to 150, others stay.
    static int SnapSliderPosition(int position);
    /// The zoom box text: the shortest decimal form and "%".
    static QString ZoomBoxText(double zoom);
    /// The zoom label: one decimal and "%".
    static QString ZoomLabelText(double zoom);

signals:
    void AutoFitChanged(bool autoFit);
    /// The box, label and slider are to show this zoom (after every change, and when a zoom
    /// command is dropped, so the controls return to the current zoom).
    void ZoomDisplayChanged(double zoom);

private:
    TImageView& FViewer;
    TPrompter& FPrompter;
    TSettingsStore& FSettings;
    bool FAutoFit = true;
    bool FCheckingAutoFit = false;
};

} // namespace orv
