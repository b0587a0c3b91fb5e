#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace orv {

/// Runs fn on a pool thread while this thread goes on serving its events, and gives fn's result:
/// for a client that blocks until a server on this thread has answered.
template <typename Fn>
auto OffThread(Fn fn)
{
    QFuture<decltype(fn())> future = QtConcurrent::run(fn);
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return future.result();
}

} // namespace orv
