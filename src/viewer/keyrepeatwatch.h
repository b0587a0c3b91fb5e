#pragma once

#include <QObject>

class QWidget;

namespace orv {

/// Tells when a key held down in a window starts repeating and when it is let go.
class TKeyRepeatWatch : public QObject {
    Q_OBJECT

public:
    TKeyRepeatWatch(QWidget& window, QObject* parent = nullptr);

signals:
    void RepeatingChanged(bool repeating);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& FWindow;
    bool FRepeating = false;
};

} // namespace orv
