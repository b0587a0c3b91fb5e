#pragma once

#include <QFrame>

class QLabel;
class QSlider;
class QWidget;

namespace orv {

/// The floating zoom panel: the zoom slider, the zoom label and a close label. It hides when it
/// loses the keyboard focus or its close label is clicked.
class TZoomPanel : public QFrame {
    Q_OBJECT

public:
    explicit TZoomPanel(QWidget* parent);

    QSlider* ZoomTrackBar;
    QLabel* LblZoom;
    QLabel* LblClose;

    /// Shows the zoom on the label and the slider without raising SliderMoved.
    void ShowZoom(double zoom);
    /// Shown: focus on the slider; hidden: the focus goes back to the window.
    void Toggle();
    /// Bottom at the button's top, horizontal centre at its left edge plus twice its width.
    void PlaceAbove(const QWidget* button);

signals:
    /// The user moved the slider (not the zoom display).
    void SliderMoved(int position);
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Close();

    bool FShowingZoom = false;
};

} // namespace orv
