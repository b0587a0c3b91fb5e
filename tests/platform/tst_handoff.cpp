/*
 * Exercises single-instance support: lock names derived from the installation path, the instance
 * lock, and the private runtime folder used when XDG_RUNTIME_DIR is unset. It also covers the
 * local-socket hand-off between a running THandOffServer and a THandOffClient. The server stays on
 * the test thread while client calls that wait for its answer run through OffThread or
 * QtConcurrent. Other tests send raw frames, or stand up a socket owned by another user, to check
 * that the server drops bad input and that the client refuses such a listener. CommandLines checks
 * how command text splits into lines.
 */
#include "platform/instance/handoffclient.h"
#include "platform/instance/handoffmessage.h"
#include "platform/instance/handoffserver.h"
#include "platform/instance/instancelock.h"
#include "platform/instance/instancenames.h"
#include "support/offthread.h"

#include <QtTest>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orv;

class TestHandOff : public QObject {
    Q_OBJECT

    QTemporaryDir FRuntime;

private slots:
    // Every lock and socket of these tests goes into this private temporary folder instead of the
    // user's real runtime folder.
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8()); }

    void LockNamesComeFromThePath_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("readable");
        // The readable part is the path lower-cased, with slashes, backslashes and the colon
        // turned into underscores, as both rows show.
        QTest::newRow("linux path") << QByteArray("/opt/Orvella 4/OrvView4") << "_opt_orvella 4_orvview4";
        QTest::newRow("windows-style path") << QByteArray("C:\\APPS\\VIEWER\\ORVVIE~1.EXE") << "c__apps_viewer_orvvie~1.exe";
    }

    void LockNamesComeFromThePath()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, readable);
        const QString name = InstanceLockName(path);
        QCOMPARE(name.left(readable.size() + 1), readable + "-");
        // After the readable part and its hyphen come 16 more characters: readable size + 1 + 16 =
        // size + 17.
        QCOMPARE(name.size(), readable.size() + 17);
        QCOMPARE(InstanceLockName(path), name); // the same installation always meets its own lock
    }

    // Paths the readable part alone would merge: each folder still runs its own instance.
    void LockNamesKeepFoldersApart_data()
    {
        QTest::addColumn<QByteArray>("one");
        QTest::addColumn<QByteArray>("other");
        QTest::newRow("letter case") << QByteArray("/opt/Orv/OrvView4") << QByteArray("/opt/orv/OrvView4");
        QTest::newRow("underscore and slash") << QByteArray("/a_b/OrvView4") << QByteArray("/a/b/OrvView4");
        QTest::newRow("bytes not UTF-8") << QByteArray("/opt/\xff/OrvView4") << QByteArray("/opt/\xfe/OrvView4");
    }

    void LockNamesKeepFoldersApart()
    {
        QFETCH(QByteArray, one);
        QFETCH(QByteArray, other);
        QVERIFY(InstanceLockName(one) != InstanceLockName(other));
        // Both locks are held at the same time, so distinct names really let two instances run.
        const TInstanceLock first(InstanceLockName(one));
        QVERIFY(first.Acquired());
        QVERIFY(TInstanceLock(InstanceLockName(other)).Acquired());
    }

    // Without $XDG_RUNTIME_DIR the lock and socket go to a folder in the shared temporary
    // folder, where anyone may have made that name first: only a private folder of ours is used.
    void FallbackRuntimeFolderIsPrivate_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("used");
        // Each row prepares the fallback folder before the lock and server are made; only a
        // missing folder or one of ours with mode 0700 is accepted.
        QTest::newRow("missing, so made") << "missing" << true;
        QTest::newRow("ours, private") << "0700" << true;
        QTest::newRow("readable by others") << "0755" << false;
        QTest::newRow("open to all") << "0777" << false;
        QTest::newRow("another user's") << "other owner" << false;
        QTest::newRow("symbolic link to a private folder") << "link" << false;
        QTest::newRow("a file") << "file" << false;
    }

    void FallbackRuntimeFolderIsPrivate()
    {
        QFETCH(QString, setup);
        QFETCH(bool, used);
        QTemporaryDir temp;
        // The scope guard puts both variables back even when a QCOMPARE or QSKIP returns early, so
        // later tests still use FRuntime.
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray savedTemp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
            if (savedTemp.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", savedTemp);
        });
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));

        // The fallback folder is orvella-runtime-<uid> inside TMPDIR, here the test's own
        // temporary folder.
        const QString folder = temp.filePath(QStringLiteral("orvella-runtime-%1").arg(::getuid()));
        const QByteArray native = QFile::encodeName(folder);
        const QByteArray elsewhere = QFile::encodeName(temp.filePath("elsewhere"));
        if (setup.startsWith('0')) {
            // mkdir's mode is cut by the umask, so chmod sets the exact bits; "0755" parsed as
            // octal gives 0755.
            QCOMPARE(::mkdir(native, 0700), 0);
            QCOMPARE(::chmod(native, mode_t(setup.toUInt(nullptr, 8))), 0);
        } else if (setup == "other owner") {
            if (::getuid() != 0)
                QSKIP("only root can make a folder that belongs to another user");
            QCOMPARE(::mkdir(native, 0700), 0);
            QCOMPARE(::chown(native, 65534, 65534), 0);
        } else if (setup == "link") {
            QCOMPARE(::mkdir(elsewhere, 0700), 0);
            QCOMPARE(::symlink(elsewhere, native), 0);
        } else if (setup == "file") {
            QVERIFY(QFile(folder).open(QIODevice::WriteOnly));
        }
        struct stat before = {};
        ::lstat(native, &before);

        const QString lockName = InstanceLockName("/opt/fallback/OrvView4");
        const TInstanceLock lock(lockName);
        THandOffServer server(lockName, "TMainOWForm", "/opt/fallback/OrvView4");
        QCOMPARE(lock.Acquired(), used);
        QCOMPARE(server.Listen(), used);
        QString error;
        // InstanceRuntimeFolder is expected to give the folder only when it is usable, else an
        // empty string with the reason in error.
        QCOMPARE(InstanceRuntimeFolder(&error), used ? folder : QString());
        struct stat after = {};
        QCOMPARE(::lstat(native, &after), 0);
        if (used) {
            QVERIFY(S_ISDIR(after.st_mode));
            QCOMPARE(after.st_uid, ::getuid());
            QCOMPARE(after.st_mode & 07777, mode_t(0700));
            QVERIFY(error.isEmpty());
            QVERIFY(server.SocketPath().startsWith(folder + "/"));
            return;
        }
        // Refused with a reason naming the folder, and left exactly as it was.
        QVERIFY2(error.contains(folder), qPrintable(error));
        QCOMPARE(lock.ErrorText(), error);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        // Nothing was created inside; for the link row this looks through the link into the
        // elsewhere folder.
        QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    }

    void OneLockPerInstallation()
    {
        // Held through unique_ptr so reset() can release the first lock mid-test and let the same
        // name be taken again.
        auto first = std::make_unique<TInstanceLock>("_opt_a_orvview4");
        QVERIFY(first->Acquired());
        QVERIFY(!TInstanceLock("_opt_a_orvview4").Acquired());
        QVERIFY(TInstanceLock("_opt_b_orvview4").Acquired()); // another folder runs side by side
        first.reset();
        QVERIFY(TInstanceLock("_opt_a_orvview4").Acquired());
    }

    void ServerAnswersAndHandlesCommands()
    {
        THandOffServer server("_srv_orvview4", "TMainOWForm", "/srv/\xff/OrvView4");
        QVERIFY(server.Listen());
        QSignalSpy executes(&server, &THandOffServer::ExecuteReceived);
        QSignalSpy copies(&server, &THandOffServer::CopyDataReceived);
        bool handled = false;
        connect(&server, &THandOffServer::ExecuteReceived, this, [&] { handled = true; });
        const THandOffClient client("_srv_orvview4");

        const std::optional<THandOffPeer> peer = OffThread([&] { return client.Probe(); });
        QVERIFY(peer);
        QCOMPARE(peer->ClassName, QStringLiteral("TMainOWForm"));
        QCOMPARE(peer->ProgramPath, QByteArray("/srv/\xff/OrvView4")); // exact bytes, not valid UTF-8

        // The client returns only once the handler has run.
        QVERIFY(OffThread([&] { return client.Execute("OrvView4", "OWM_Main", "IE\r\nhttp://x/\r\na=1; b=2") && handled; }));
        QCOMPARE(executes.size(), 1);
        // The command text is split into lines at each CRLF; the line with semicolons stays whole.
        QCOMPARE(executes[0][0].value<QByteArrayList>(), QByteArrayList({"IE", "http://x/", "a=1; b=2"}));

        QVERIFY(OffThread([&] { return client.Execute("OrvView4", "OWM_Main", ""); }));
        // Empty text still counts as a command and arrives as an empty list.
        QCOMPARE(executes.last()[0].value<QByteArrayList>(), QByteArrayList());

        // A file name arrives as the bytes it was sent in.
        QVERIFY(OffThread([&] { return client.Execute("OrvView4", "OWM_Main", "/p/a\xff\xc3.bmp"); }));
        QCOMPARE(executes.last()[0].value<QByteArrayList>(), QByteArrayList({"/p/a\xff\xc3.bmp"}));

        // A wrong topic or a wrong service name makes Execute fail and raises no signal, so the
        // count stays at 3.
        QVERIFY(!OffThread([&] { return client.Execute("OrvView4", "OtherTopic", "EXIT"); }));
        QVERIFY(!OffThread([&] { return client.Execute("Other", "OWM_Main", "EXIT"); }));
        QCOMPARE(executes.size(), 3);

        // The length 24 keeps the embedded NUL and the bytes after it: 16 bytes of tab-separated
        // text, the NUL, then 7 more. Copy data must arrive unsplit and unchanged.
        const QByteArray payload("IE\thttp://x/\tc=1\0garbage", 24);
        QVERIFY(OffThread([&] { return client.SendCopyData(payload); }));
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies[0][0].toByteArray(), payload);
    }

    // A held reply keeps its sender waiting until it is released; a closed server takes no new
    // connection but still answers the one it holds.
    void AHeldReplyComesWhenReleased()
    {
        THandOffServer server("_held_orvview4", "TMainOWForm", "/held/OrvView4");
        QVERIFY(server.Listen());
        connect(&server, &THandOffServer::ExecuteReceived, this, [&](const QByteArrayList& lines) {
            if (lines == QByteArrayList{"EXIT"})
                server.HoldReply();
        });
        const THandOffClient client("_held_orvview4");
        QVERIFY(OffThread([&] { return client.Execute("OrvView4", "OWM_Main", "/p/a.bmp"); })); // not held
        // EXIT is sent from a worker thread so it can stay blocked while this thread keeps
        // serving.
        QFuture<bool> exit = QtConcurrent::run([&] { return client.Execute("OrvView4", "OWM_Main", "EXIT"); });
        QSignalSpy executes(&server, &THandOffServer::ExecuteReceived);
        QVERIFY(executes.wait(5000));
        QTest::qWait(200); // room for a reply that should not come
        QVERIFY(!exit.isFinished());
        // After Close a new Probe gets no answer within 500 ms, yet the held EXIT reply still
        // reaches its client once released, and Execute reports true.
        server.Close();
        QVERIFY(!OffThread([&] { return client.Probe(500).has_value(); }));
        server.ReleaseHeldReplies();
        QTRY_VERIFY(exit.isFinished());
        QVERIFY(exit.result());
    }

    void HostileFramesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("frame");
        // Each frame is written raw over a plain QLocalSocket; the row names say what its length
        // field claims.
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
        // The frame never reaches ExecuteReceived.
        QVERIFY(executes.isEmpty());
        // And it still serves the next client.
        QVERIFY(OffThread([&] { return THandOffClient("_hostile_orvview4").Probe().has_value(); }));
    }

    // A socket another user's program listens on (the kernel records the listener's user at
    // listen()) gets no command and is not taken for the running window.
    void ClientSendsNothingToAnotherUsersProgram()
    {
        if (::geteuid() != 0)
            QSKIP("only root can listen as another user");
        const QString lockName = "_impostor_orvview4";
        const QByteArray path = QFile::encodeName(InstanceSocketPath(lockName));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // address is zero-filled and strncpy copies at most one byte less than sun_path, so the
        // path stays NUL-terminated.
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Only listen() runs as the other user. seteuid(0) comes back before its result is
        // checked, so a failed check cannot leave the test running as that user.
        QCOMPARE(::seteuid(65534), 0);
        const int listened = ::listen(fd, 8);
        QCOMPARE(::seteuid(0), 0);
        QCOMPARE(listened, 0);

        QLocalServer impostor;
        QVERIFY(impostor.listen(qintptr(fd)));
        QByteArray received;
        connect(&impostor, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket* socket = impostor.nextPendingConnection()) {
                // The impostor greets each connection with an Identity message shaped like a real
                // server's and records anything the client sends.
                socket->write(EncodeHandOffMessage({THandOffKind::Identity, "TMainOWForm\n/imp/OrvView4"}));
                connect(socket, &QLocalSocket::readyRead, this, [&, socket] { received += socket->readAll(); });
            }
        });
        const THandOffClient client(lockName);
        QVERIFY(!OffThread([&] { return client.Probe().has_value(); }));
        // Neither probing nor executing may trust that greeting, and the file path in the command
        // must never reach the impostor.
        QVERIFY(!OffThread([&] { return client.Execute("OrvView4", "OWM_Main", "/home/me/private.png", {}, 2000); }));
        QCOMPARE(received, QByteArray());
    }

    void NothingAnswersWithoutAServer()
    {
        const THandOffClient client("_nobody_orvview4");
        // With no server listening both calls fail; Probe gets a 200 ms limit so the test stays
        // short.
        QVERIFY(!client.Probe(200));
        QVERIFY(!client.Execute("OrvView4", "OWM_Main", "EXIT"));
    }

    void LongInstallationPathsStillFitASocket()
    {
        // A path of over 240 bytes still yields a socket path of at most 100 bytes, and lock names
        // differing only at their end keep distinct socket paths.
        const QString lockName = InstanceLockName("/home/" + QByteArray(240, 'x') + "/OrvView4");
        QVERIFY(QFile::encodeName(InstanceSocketPath(lockName)).size() <= 100);
        QVERIFY(InstanceSocketPath(lockName) != InstanceSocketPath(lockName + "y"));
        THandOffServer server(lockName, "TMainOWForm", "/long/OrvView4");
        QVERIFY(server.Listen());
        QVERIFY(OffThread([&] { return THandOffClient(lockName).Probe().has_value(); }));
    }

    void CommandLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArrayList>("lines");
        // Lines split at CRLF, LF or a lone CR. A final break adds no empty line, an inner empty
        // line stays, and bytes are kept as they are.
        QTest::newRow("empty") << QByteArray() << QByteArrayList();
        QTest::newRow("one") << QByteArray("EXIT") << QByteArrayList({"EXIT"});
        QTest::newRow("crlf with final break") << QByteArray("IE\r\nhttp://a/\r\n") << QByteArrayList({"IE", "http://a/"});
        QTest::newRow("lf and cr") << QByteArray("a\nb\rc") << QByteArrayList({"a", "b", "c"});
        QTest::newRow("inner empty line kept") << QByteArray("IE\n\ncookie") << QByteArrayList({"IE", "", "cookie"});
        QTest::newRow("bytes not UTF-8 kept") << QByteArray("/p/\xff\xc3\n") << QByteArrayList({"/p/\xff\xc3"});
    }

    void CommandLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, lines);
        QCOMPARE(SplitCommandLines(text), lines);
    }
};

QTEST_GUILESS_MAIN(TestHandOff)
#include "tst_handoff.moc"
