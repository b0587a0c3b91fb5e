#pragma once

#include <QComboBox>

class QKeyEvent;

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
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Raises Entered for Return and Enter; false for other keys.
    bool TakeEnter(const QKeyEvent& event);
};

} // namespace orv
