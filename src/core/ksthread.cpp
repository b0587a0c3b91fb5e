#include "core/ksthread.h"

#include "core/corelog.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <exception>

namespace orv {

TKsThread::TKsThread(bool createSuspended)
    : Running(!createSuspended)
{
}

void TKsThread::Stop()
{
    QMutexLocker locker(&Lock);
    Active = false;
    ApplyPriority(QThread::HighPriority);
}

bool TKsThread::IsActive() const
{
    QMutexLocker locker(&Lock);
    return Active;
}

bool TKsThread::IsPaused() const
{
    QMutexLocker locker(&Lock);
    return Paused;
}

void TKsThread::SetPaused(bool paused)
{
    QMutexLocker locker(&Lock);
    Paused = paused;
}

bool TKsThread::IsRunning() const
{
    QMutexLocker locker(&Lock);
    return Running;
}

void TKsThread::SetRunning(bool running)
{
    QMutexLocker locker(&Lock);
    Running = running;
}

void TKsThread::SetPriority(QThread::Priority priority)
{
    QMutexLocker locker(&Lock);
    ApplyPriority(priority);
}

void TKsThread::Resume()
{
    QMutexLocker locker(&Lock);
    if (!isRunning() && !isFinished())
        start(StartPriority);
}

void TKsThread::ApplyPriority(QThread::Priority priority)
{
    // QThread refuses a priority before the thread runs, so keep it for the start.
    if (isRunning())
        setPriority(priority);
    else
        StartPriority = priority;
}

void TKsThread::WaitWhilePaused()
{
    while (IsPaused() && IsActive())
        QThread::msleep(10);
}

bool TKsThread::Synchronize(const std::function<void()>& call)
{
    if (!IsActive())
        return false;
    bool ran = false;
    std::exception_ptr failure;
    // Checked again in the main thread: a Stop that came while the call was queued must win, as
    // the owner may be gone by the time the call would run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            if (!IsActive())
                return;
            ran = true;
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    return ran;
}

void TKsThread::run()
{
    SetRunning(true);
    try {
        Execute();
    } catch (const std::exception& error) {
        // Background errors reach no user; the log is their only trace.
        qCWarning(lcCore) << "a worker thread ended with an exception:" << error.what();
    } catch (...) {
        qCWarning(lcCore) << "a worker thread ended with an exception";
    }
    SetRunning(false);
}

void ReleaseWorker(TKsThread* worker)
{
    if (!worker)
        return;
    for (int poll = 0; poll < 200 && worker->IsRunning(); ++poll)
        QThread::msleep(10);
    if (!worker->IsRunning()) {
        worker->wait();
        delete worker;
        return;
    }
    worker->setParent(nullptr);
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // The body may have ended between the last poll and the connection.
    if (worker->isFinished())
        worker->deleteLater();
}

} // namespace orv
