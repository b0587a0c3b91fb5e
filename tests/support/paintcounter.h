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

    /// True once half a second passes without a paint, within ten seconds. A view that keeps
    /// asking for itself paints many times a second; a busy machine only delays a late tile.
    bool ComesToRest() const
    {
        for (int round = 0; round < 20; ++round) {
            const int before = Paints;
            QTest::qWait(500);
            if (Paints == before)
                return true;
        }
        return false;
    }

    /// After a rest: no more than one late paint in the next second (work that still arrives
    /// on a loaded machine), where a view that never rests paints again and again.
    bool StaysAtRest() const
    {
        const int settled = Paints;
        QTest::qWait(1000);
        return Paints <= settled + 1;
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
