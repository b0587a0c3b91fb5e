#pragma once

#include <QObject>

class QSocketNotifier;

namespace orv {

/// Turns SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C in a terminal) into a Qt signal
/// in the thread that owns this object, through a self-pipe: a signal handler may do nothing but
/// write a byte. Until it is destroyed the program no longer ends at once on these signals; it is
/// up to the receiver to close as it would for the user. One instance per process.
class TTerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

    /// Whether the handlers are installed (a pipe could be made).
    bool IsActive() const { return FNotifier != nullptr; }

signals:
    /// The first termination signal that arrived; later ones until the next event loop pass are
    /// folded into it.
    void Received(int signalNumber);

private:
    void Drain();

    QSocketNotifier* FNotifier = nullptr;
};

} // namespace orv
