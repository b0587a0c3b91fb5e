/*
 * Each row starts a THandOffServer under the instance lock name of a program path, with a given
 * window class, and checks whether FindMainWindow finds it when searching for another path. The
 * rows show that a match needs the same path, in the same case and the same bytes, and the class
 * TMainOWForm. initTestCase points XDG_RUNTIME_DIR at a temporary folder, so the test never
 * touches the user's runtime folder.
 */
#include "core/mainwindowfinder.h"
#include "core/nativefilename.h"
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
        // FindMainWindow runs on a pool thread while QSignalSpy::wait runs this thread's event
        // loop, and that loop serves the server's replies.
        watcher.setFuture(QtConcurrent::run([path] { return FindMainWindow(path); }));
        if (!finished.wait(30000))
            return std::nullopt;
        return watcher.result();
    }

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8()); }

    void FindsOnlyThisInstallationsWindow_data()
    {
        QTest::addColumn<QByteArray>("running");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<bool>("found");
        const QByteArray mine("/opt/Orvella/OrvView4");
        QTest::newRow("this installation") << mine << "TMainOWForm" << "/opt/Orvella/OrvView4" << true;
        QTest::newRow("another installation") << mine << "TMainOWForm" << "/usr/local/orvella/OrvView4" << false;
        QTest::newRow("a folder differing in case") << mine << "TMainOWForm" << "/opt/orvella/OrvView4" << false;
        // An empty path is never found.
        QTest::newRow("no path") << mine << "TMainOWForm" << QString() << false;
        QTest::newRow("another kind of window") << mine << "TSomethingElse" << "/opt/Orvella/OrvView4" << false;
        const QByteArray bytes("/opt/Orv\xe9lla/OrvView4"); // Latin-1, not valid UTF-8
        // The searched path is the decoded form of the same bytes, which encodes back to the
        // running path.
        QTest::newRow("folder named in bytes not UTF-8") << bytes << "TMainOWForm" << DecodeFileName(bytes) << true;
        // fromUtf8 replaces the invalid byte, so this name no longer encodes back to the running
        // path's bytes.
        QTest::newRow("the same name made valid") << bytes << "TMainOWForm" << QString::fromUtf8(bytes) << false;
    }

    void FindsOnlyThisInstallationsWindow()
    {
        QFETCH(QByteArray, running);
        QFETCH(QString, className);
        QFETCH(QString, searched);
        QFETCH(bool, found);
        THandOffServer server(InstanceLockName(running), className, running);
        QVERIFY(server.Listen());
        QCOMPARE(FindOffThread(searched), found);
    }
};

QTEST_GUILESS_MAIN(TestMainWindowFinder)
#include "tst_mainwindowfinder.moc"
