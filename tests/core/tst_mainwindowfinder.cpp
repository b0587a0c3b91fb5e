#include "core/mainwindowfinder.h"
#include "platform/instance/handoffserver.h"
#include "platform/instance/instancenames.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace orv;

class TestMainWindowFinder : public QObject {
    Q_OBJECT

    QTemporaryDir FRuntime;

    bool FindOffThread(const QString& path)
    {
        QFuture<bool> found = QtConcurrent::run([path] { return FindMainWindow(path); });
        while (!found.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return found.result();
    }

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8()); }

    void FindsOnlyThisInstallationsWindow()
    {
        const QString mine = "/opt/Orvella/OrvView4";
        THandOffServer server(InstanceLockName(mine), "TMainOWForm", mine);
        QVERIFY(server.Listen());
        QVERIFY(FindOffThread(mine));
        QVERIFY(!FindOffThread("/usr/local/orvella/OrvView4")); // another installation
        // Same lock name (it is lower-cased), but the path must match exactly.
        QVERIFY(!FindOffThread("/opt/orvella/OrvView4"));
        QVERIFY(!FindOffThread(QString()));
    }

    void IgnoresAnotherKindOfWindow()
    {
        const QString path = "/opt/Other/OrvView4";
        THandOffServer server(InstanceLockName(path), "TSomethingElse", path);
        QVERIFY(server.Listen());
        QVERIFY(!FindOffThread(path));
    }
};

QTEST_GUILESS_MAIN(TestMainWindowFinder)
#include "tst_mainwindowfinder.moc"
