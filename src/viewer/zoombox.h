#pragma once

#include <QComboBox>

namespace orv {

/// The zoom box `CmbZoomPercent`: the listed zooms plus free text. Entered is raised once for a
/// listed item chosen from the drop-down and once for Enter on any text, listed or not.
class TZoomBox : public QComboBox {
    Q_OBJECT

public:
    explicit TZoomBox(QWidget* parent);

    /// Shows the zoom as the box does: at most two decimals, then "%".
    void ShowZoom(double zoom);

signals:
    void Entered(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orv
