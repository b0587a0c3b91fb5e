#pragma once

#include <QEvent>
#include <QTest>
#include <QWidget>

namespace orv {

/// Counts the paints a widget receives, to tell a window at rest from one that keeps working.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }

    int Paints = 0;

    /// True once a quarter second passes without a paint, within a few seconds.
    bool ComesToRest() const
    {
        for (int round = 0; round < 20; ++round) {
            const int before = Paints;
            QTest::qWait(250);
            if (Paints == before)
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

} // namespace orv
