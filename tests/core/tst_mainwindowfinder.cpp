#include "core/mainwindowfinder.h"
#include "platform/instance/handoffserver.h"
#include "platform/instance/instancenames.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace orv;

class TestMainWindowFinder : public QObject {
    Q_OBJECT

    QTemporaryDir FRuntime;

    // The search waits for the server's reply, so it runs off the thread whose events serve it;
    // nullopt when it does not end in time.
    std::optional<bool> FindOffThread(const QString& path)
    {
        QFutureWatcher<bool> watcher;
        QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
        watcher.setFuture(QtConcurrent::run([path] { return FindMainWindow(path); }));
        if (!finished.wait(30000))
            return std::nullopt;
        return watcher.result();
    }

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8()); }

    void FindsOnlyThisInstallationsWindow()
    {
        const QString mine = "/opt/Orvella/OrvView4";
        THandOffServer server(InstanceLockName(mine), "TMainOWForm", mine);
        QVERIFY(server.Listen());
        QCOMPARE(FindOffThread(mine), true);
        QCOMPARE(FindOffThread("/usr/local/orvella/OrvView4"), false); // another installation
        // Same lock name (it is lower-cased), but the path must match exactly.
        QCOMPARE(FindOffThread("/opt/orvella/OrvView4"), false);
        QCOMPARE(FindOffThread(QString()), false);
    }

    void IgnoresAnotherKindOfWindow()
    {
        const QString path = "/opt/Other/OrvView4";
        THandOffServer server(InstanceLockName(path), "TSomethingElse", path);
        QVERIFY(server.Listen());
        QCOMPARE(FindOffThread(path), false);
    }
};

QTEST_GUILESS_MAIN(TestMainWindowFinder)
#include "tst_mainwindowfinder.moc"
