/*
 * Tests TKsThread's life cycle through TTestWorker, whose Execute runs a body supplied by each
 * test. Every worker here is created suspended, so a test can set pause, priority or stop before
 * calling Resume. WorkUntilStopped polls IsActive and waits inside WaitWhilePaused. The cases
 * cover pausing, stopping, a body that returns or throws, Synchronize passing a call to the main
 * thread, and ReleaseWorker either deleting a worker at once or leaving a still-running one to
 * delete itself.
 */
#include "core/ksthread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtTest>

#include <atomic>
#include <stdexcept>

using namespace orv;

namespace {

// A worker whose body the test supplies.
class TTestWorker : public TKsThread
{
public:
    using Body = std::function<void(TTestWorker&)>;

    TTestWorker(bool createSuspended, Body body)
        : TKsThread(createSuspended)
        , FBody(std::move(body))
    {
    }

    using TKsThread::Synchronize;
    using TKsThread::WaitWhilePaused;

    std::atomic<bool> InPauseWait = false;

protected:
    void Execute() override { FBody(*this); }

private:
    Body FBody;
};

// Keeps going until stopped, idling while paused.
void WorkUntilStopped(TTestWorker& worker)
{
    while (worker.IsActive()) {
        // Set just before the wait, so the flag is already true while the thread is blocked inside
        // it.
        worker.InPauseWait = worker.IsPaused();
        worker.WaitWhilePaused();
        QThread::msleep(1);
    }
}

} // namespace

class TestKsThread : public QObject
{
    Q_OBJECT

private slots:
    void suspendedWorkerWaitsForResume();
    void stopEndsThePauseWait();
    void stopTwiceLeavesWorkerStopped();
    void finishedBody_data();
    void finishedBody();
    void synchronizeRunsInTheMainThread();
    void synchronizeIsSkippedOnceStopped();
    void releaseDeletesAStoppedWorkerAtOnce();
    void releaseLeavesALateWorkerToDeleteItself();
};

void TestKsThread::suspendedWorkerWaitsForResume()
{
    TTestWorker worker(true, WorkUntilStopped);
    QVERIFY(!worker.IsRunning());
    // Both TKsThread's IsRunning and QThread's isRunning stay false until Resume starts the
    // thread.
    QVERIFY(!worker.isRunning());
    worker.Resume();
    QTRY_VERIFY(worker.IsRunning());
    worker.Stop();
    QVERIFY(worker.wait(10000));
    QVERIFY(!worker.IsRunning());
}

void TestKsThread::stopEndsThePauseWait()
{
    TTestWorker worker(true, WorkUntilStopped);
    worker.SetPaused(true);
    worker.Resume();
    // Once this holds, the worker is running but held inside WaitWhilePaused.
    QTRY_VERIFY(worker.InPauseWait);
    QVERIFY(worker.IsRunning());

    worker.Stop();
    QTRY_VERIFY(!worker.IsRunning());
    // Stop releases the pause wait but does not clear the paused flag.
    QVERIFY(worker.IsPaused());
    QVERIFY(worker.wait(10000));
}

void TestKsThread::stopTwiceLeavesWorkerStopped()
{
    std::atomic<bool> mayReturn = false;
    TTestWorker worker(true, [&](TTestWorker&) {
        while (!mayReturn)
            QThread::msleep(1);
    });
    // This guard lets the body return and joins the thread even when a check fails early, so the
    // worker is never destroyed while its thread runs.
    const auto release = qScopeGuard([&] {
        mayReturn = true;
        worker.wait();
    });
    worker.SetPriority(QThread::LowPriority);
    worker.Resume();
    QTRY_VERIFY(worker.IsRunning());
    QCOMPARE(worker.priority(), QThread::LowPriority);

    worker.Stop();
    // A second Stop leaves the worker exactly as the first one did.
    worker.Stop();
    QVERIFY(!worker.IsActive());
    // Stop replaces the LowPriority set earlier with HighPriority.
    QCOMPARE(worker.priority(), QThread::HighPriority);
}

void TestKsThread::finishedBody_data()
{
    QTest::addColumn<bool>("throws");
    QTest::newRow("returns") << false;
    QTest::newRow("throws") << true;
}

void TestKsThread::finishedBody()
{
    QFETCH(bool, throws);
    TTestWorker worker(true, [throws](TTestWorker&) {
        if (throws)
            throw std::runtime_error("lost connection");
    });
    worker.Resume();
    QVERIFY(worker.wait(10000));
    QVERIFY(!worker.IsRunning());
    // Ending the body, by return or by exception, clears IsRunning but leaves IsActive true, and
    // the exception does not make wait fail.
    QVERIFY(worker.IsActive());
}

void TestKsThread::synchronizeRunsInTheMainThread()
{
    std::atomic<QThread*> calledIn = nullptr;
    std::atomic<bool> ran = false;
    TTestWorker worker(true, [&](TTestWorker& self) {
        ran = self.Synchronize([&] { calledIn = QThread::currentThread(); });
    });
    worker.Resume();
    // QTRY_VERIFY keeps processing events while it waits, and the main thread needs those events
    // to run the synchronized call.
    QTRY_VERIFY(worker.isFinished());
    QVERIFY(ran);
    QCOMPARE(calledIn.load(), QCoreApplication::instance()->thread());
}

void TestKsThread::synchronizeIsSkippedOnceStopped()
{
    std::atomic<bool> called = false;
    std::atomic<bool> ran = true;
    TTestWorker worker(true, [&](TTestWorker& self) {
        ran = self.Synchronize([&] { called = true; });
    });
    // With Stop called before Resume, the body's Synchronize returns false and does not run the
    // call.
    worker.Stop();
    worker.Resume();
    QVERIFY(worker.wait(10000));
    // Gives any queued call a chance to run, so "not called" cannot simply mean "not yet".
    QCoreApplication::processEvents();
    QVERIFY(!ran);
    QVERIFY(!called);
}

void TestKsThread::releaseDeletesAStoppedWorkerAtOnce()
{
    QPointer<TTestWorker> worker = new TTestWorker(true, WorkUntilStopped);
    worker->Resume();
    QTRY_VERIFY(worker->IsRunning());
    worker->Stop();
    ReleaseWorker(worker);
    // The worker was stopped and its loop ended, so ReleaseWorker has deleted it before returning
    // and the QPointer is null.
    QVERIFY(worker.isNull());
}

void TestKsThread::releaseLeavesALateWorkerToDeleteItself()
{
    // The flag lives longer than the worker, which may outlive a failed test.
    static std::atomic<bool> mayReturn;
    mayReturn = false;
    const auto release = qScopeGuard([] { mayReturn = true; });
    QPointer<TTestWorker> worker = new TTestWorker(true, [](TTestWorker&) {
        while (!mayReturn)
            QThread::msleep(5);
    });
    worker->Resume();
    QTRY_VERIFY(worker->IsRunning());
    worker->Stop();
    ReleaseWorker(worker);
    // The body is still running, so ReleaseWorker leaves the object alive. The worker deletes
    // itself once the body returns, and QTRY waits up to 30 seconds for that.
    QVERIFY(!worker.isNull());
    QVERIFY(worker->IsRunning());

    mayReturn = true;
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 30000);
}

QTEST_GUILESS_MAIN(TestKsThread)
#include "tst_ksthread.moc"
