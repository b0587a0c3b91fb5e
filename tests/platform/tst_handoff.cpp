#include "platform/instance/handoffclient.h"
#include "platform/instance/handoffserver.h"
#include "platform/instance/instancelock.h"
#include "platform/instance/instancenames.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>
#include <QLocalSocket>

using namespace orv;

class TestHandOff : public QObject {
    Q_OBJECT

    QTemporaryDir FRuntime;

    // The client blocks until the server has answered, so it runs off the server's thread.
    template <typename Fn>
    auto OffThread(Fn fn)
    {
        QFuture<decltype(fn())> future = QtConcurrent::run(fn);
        while (!future.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return future.result();
    }

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8()); }

    void LockNamesComeFromThePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("linux path") << "/opt/Orvella 4/OrvView4" << "_opt_orvella 4_orvview4";
        QTest::newRow("windows-style path") << "C:\\APPS\\VIEWER\\ORVVIE~1.EXE" << "c__apps_viewer_orvvie~1.exe";
    }

    void LockNamesComeFromThePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(InstanceLockName(path), name);
    }

    void OneLockPerInstallation()
    {
        auto first = std::make_unique<TInstanceLock>("_opt_a_orvview4");
        QVERIFY(first->Acquired());
        QVERIFY(!TInstanceLock("_opt_a_orvview4").Acquired());
        QVERIFY(TInstanceLock("_opt_b_orvview4").Acquired()); // another folder runs side by side
        first.reset();
        QVERIFY(TInstanceLock("_opt_a_orvview4").Acquired());
    }

    void ServerAnswersAndHandlesCommands()
    {
        THandOffServer server("_srv_orvview4", "TMainOWForm", "/srv/OrvView4");
        QVERIFY(server.Listen());
        QSignalSpy executes(&server, &THandOffServer::ExecuteReceived);
        QSignalSpy copies(&server, &THandOffServer::CopyDataReceived);
        bool handled = false;
        connect(&server, &THandOffServer::ExecuteReceived, this, [&] { handled = true; });
        const THandOffClient client("_srv_orvview4");

        const std::optional<THandOffPeer> peer = OffThread([&] { return client.Probe(); });
        QVERIFY(peer);
        QCOMPARE(peer->ClassName, QStringLiteral("TMainOWForm"));
        QCOMPARE(peer->ProgramPath, QStringLiteral("/srv/OrvView4"));

        // The client returns only once the handler has run.
        QVERIFY(OffThread([&] { return client.Execute("OrvView4", "OWM_Main", "IE\r\nhttp://x/\r\na=1; b=2") && handled; }));
        QCOMPARE(executes.size(), 1);
        QCOMPARE(executes[0][0].toStringList(), QStringList({"IE", "http://x/", "a=1; b=2"}));

        QVERIFY(OffThread([&] { return client.Execute("OrvView4", "OWM_Main", ""); }));
        QCOMPARE(executes.last()[0].toStringList(), QStringList());

        QVERIFY(!OffThread([&] { return client.Execute("OrvView4", "OtherTopic", "EXIT"); }));
        QVERIFY(!OffThread([&] { return client.Execute("Other", "OWM_Main", "EXIT"); }));
        QCOMPARE(executes.size(), 2);

        const QByteArray payload("IE\thttp://x/\tc=1\0garbage", 24);
        QVERIFY(OffThread([&] { return client.SendCopyData(payload); }));
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies[0][0].toByteArray(), payload);
    }

    void HostileFramesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("claims 2 GiB") << QByteArray("\x7f\xff\xff\xff" "E", 5);
        QTest::newRow("claims just over the limit") << QByteArray("\x00\x10\x00\x02" "E", 5);
        QTest::newRow("empty frame") << QByteArray("\x00\x00\x00\x00", 4);
    }

    void HostileFramesAreDropped()
    {
        QFETCH(QByteArray, frame);
        THandOffServer server("_hostile_orvview4", "TMainOWForm", "/h/OrvView4");
        QVERIFY(server.Listen());
        QSignalSpy executes(&server, &THandOffServer::ExecuteReceived);
        QLocalSocket socket;
        socket.connectToServer(server.SocketPath());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(frame);
        socket.flush();
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState); // the server hung up
        QVERIFY(executes.isEmpty());
        // And it still serves the next client.
        QVERIFY(OffThread([&] { return THandOffClient("_hostile_orvview4").Probe().has_value(); }));
    }

    void NothingAnswersWithoutAServer()
    {
        const THandOffClient client("_nobody_orvview4");
        QVERIFY(!client.Probe(200));
        QVERIFY(!client.Execute("OrvView4", "OWM_Main", "EXIT"));
    }

    void LongInstallationPathsStillFitASocket()
    {
        const QString lockName = InstanceLockName("/home/" + QString(240, 'x') + "/OrvView4");
        QVERIFY(QFile::encodeName(InstanceSocketPath(lockName)).size() <= 100);
        QVERIFY(InstanceSocketPath(lockName) != InstanceSocketPath(lockName + "y"));
        THandOffServer server(lockName, "TMainOWForm", "/long/OrvView4");
        QVERIFY(server.Listen());
        QVERIFY(OffThread([&] { return THandOffClient(lockName).Probe().has_value(); }));
    }

    void CommandLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one") << "EXIT" << QStringList({"EXIT"});
        QTest::newRow("crlf with final break") << "IE\r\nhttp://a/\r\n" << QStringList({"IE", "http://a/"});
        QTest::newRow("lf and cr") << "a\nb\rc" << QStringList({"a", "b", "c"});
        QTest::newRow("inner empty line kept") << "IE\n\ncookie" << QStringList({"IE", "", "cookie"});
    }

    void CommandLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitCommandLines(text), lines);
    }
};

QTEST_GUILESS_MAIN(TestHandOff)
#include "tst_handoff.moc"
