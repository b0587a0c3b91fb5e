#pragma once

#include <QMutex>
#include <QThread>

#include <functional>

namespace orv {

/// Base of the background workers. The owner stops, pauses and watches a worker only through
/// three flags guarded by the object's own lock, never through QThread's interruption request.
///
/// A subclass puts its body in Execute(). The body loops while IsActive(), idles between work
/// items with WaitWhilePaused(), and reaches the main thread only through Synchronize().
class TKsThread : public QThread
{
    Q_OBJECT

public:
    /// A suspended worker starts with Resume(); one that is not suspended counts as running from
    /// the start, and its creator calls Resume() right after construction.
    explicit TKsThread(bool createSuspended);

    /// Clears the keep-going flag for good and raises the priority one level above normal, so
    /// the worker reaches its next check soon.
    void Stop();

    bool IsActive() const;
    bool IsPaused() const;
    void SetPaused(bool paused);
    /// True while the body runs.
    bool IsRunning() const;
    void SetRunning(bool running);

    /// Sets the thread's priority; before the thread starts it is kept for Resume().
    void SetPriority(QThread::Priority priority);

    /// Starts a suspended worker; does nothing once it has started.
    void Resume();

protected:
    /// The worker's body. Exceptions that leave it are swallowed.
    virtual void Execute() = 0;

    /// Sleeps 10 ms at a time while the worker is paused and still active.
    void WaitWhilePaused();

    /// Runs call in the main thread and waits for it. Skipped, returning false, once the worker
    /// is no longer active; an exception from call is raised again here.
    bool Synchronize(const std::function<void()>& call);

private:
    void run() final;
    // Lock must be held.
    void ApplyPriority(QThread::Priority priority);

    mutable QMutex Lock;
    bool Active = true;
    bool Running;
    bool Paused = false;
    QThread::Priority StartPriority = QThread::InheritPriority;
};

/// The owner's release of a worker after Stop(): waits up to about 2 s for its body to end, then
/// deletes it. A worker still running by then is taken from its parent and left to delete itself
/// when it ends.
void ReleaseWorker(TKsThread* worker);

} // namespace orv
