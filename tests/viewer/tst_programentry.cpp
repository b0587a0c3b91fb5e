#include "core/nativefilename.h"
#include "support/testfiles.h"
#include "viewer/programentry.h"

#include <QtTest>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

class TestProgramEntry : public QObject {
    Q_OBJECT

    QTemporaryDir FRuntime;

    // A file or folder by its exact bytes, which QFile would re-encode.
    static bool MakeFile(const QByteArray& path)
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        return fd >= 0 && ::close(fd) == 0;
    }

    QByteArray Native(const QByteArray& name) const { return QFile::encodeName(FRuntime.path()) + '/' + name; }

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8()); }
    // QDir cannot name what is not valid UTF-8, so the byte-named files go by their bytes.
    void cleanupTestCase()
    {
        RemoveTreeByBytes(QFile::encodeName(FRuntime.path()));
    }

    void SecondStartCommands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("command");
        const QString picture = FRuntime.filePath("picture.jpg");
        QVERIFY(Touch(picture));
        const QString latin1 = DecodeFileName(Native("caf\xe9.jpg"));
        QVERIFY(MakeFile(EncodeFileName(latin1)));
        const QString latin1Folder = DecodeFileName(Native("d\xe9j\xe0"));
        QCOMPARE(::mkdir(EncodeFileName(latin1Folder).constData(), 0700), 0);
        QTest::newRow("no argument") << QStringList() << "";
        QTest::newRow("exit") << QStringList({"EXIT"}) << "EXIT";
        QTest::newRow("lower-case exit is a missing file") << QStringList({"exit"}) << "";
        QTest::newRow("picture") << QStringList({picture}) << picture;
        QTest::newRow("picture named in bytes not UTF-8") << QStringList({latin1}) << latin1;
        QTest::newRow("only the last argument counts") << QStringList({picture, "/no/such.jpg"}) << "";
        QTest::newRow("folder only brings the window forward") << QStringList({FRuntime.path()}) << "";
        QTest::newRow("folder named in bytes not UTF-8") << QStringList({latin1Folder}) << "";
        QTest::newRow("browser hand-off") << QStringList({"IE\thttp://x/\tc=1"}) << "IE\thttp://x/\tc=1";
    }

    void SecondStartCommands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, command);
        QCOMPARE(TProgramEntry::CommandForSecondStart(arguments), command);
        // What the running program gets back is the same name.
        QCOMPARE(TProgramEntry::ReceivedCommandLines({EncodeFileName(command)}), QStringList({command}));
    }

    void RelativePicturePathsBecomeAbsolute_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain") << QByteArray("work") << QByteArray("relative.png");
        QTest::newRow("name not UTF-8") << QByteArray("work") << QByteArray("r\xe9lative.png");
        QTest::newRow("working folder not UTF-8") << QByteArray("w\xf6rk") << QByteArray("relative.png");
        QTest::newRow("dot segments") << QByteArray("work") << QByteArray("./sub/../relative.png");
    }

    void RelativePicturePathsBecomeAbsolute()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, name);
        const QByteArray working = Native(folder);
        ::mkdir(working.constData(), 0700);
        ::mkdir((working + "/sub").constData(), 0700);
        const QByteArray file = working + "/" + name.mid(name.lastIndexOf('/') + 1);
        QVERIFY(MakeFile(file));
        const QString saved = QDir::currentPath();
        const auto restore = qScopeGuard([&] { QDir::setCurrent(saved); });
        QCOMPARE(::chdir(working.constData()), 0);
        QCOMPARE(EncodeFileName(TProgramEntry::CommandForSecondStart({DecodeFileName(name)})), file);
    }

    void RolesFollowTheLockAndTheWindowSearch()
    {
        int searches = 0;
        QList<int> timeouts;
        auto look = [&](bool found) {
            return [&, found](int timeoutMs) { return timeouts << timeoutMs, ++searches, found; };
        };
        TProgramEntry first("/opt/roles/OrvView4", look(false));
        QCOMPARE(first.DecideRole({}), TProgramEntry::TRole::FirstInstance);
        QVERIFY(first.HoldsLock());
        QCOMPARE(searches, 0);

        TProgramEntry exiting("/opt/exit/OrvView4", look(false));
        QCOMPARE(exiting.DecideRole({"EXIT", "more"}), TProgramEntry::TRole::ExitAtOnce);

        // The lock is taken: the window is found on the third look.
        TProgramEntry second("/opt/roles/OrvView4", [&](int) { return ++searches == 3; });
        QCOMPARE(second.DecideRole({"x.jpg"}), TProgramEntry::TRole::SecondInstance);
        QCOMPARE(searches, 3);

        // Never found: after 20 looks it runs beside the other one. Each look may wait for an
        // answer only within its own 100 ms, so a program that never answers costs about 2 s.
        searches = 0;
        TProgramEntry stray("/opt/roles/OrvView4", look(false));
        QCOMPARE(stray.DecideRole({}), TProgramEntry::TRole::FirstInstance);
        QCOMPARE(searches, 20);
        QVERIFY(!stray.HoldsLock());
        QCOMPARE(timeouts.size(), 20);
        for (int timeout : timeouts)
            QVERIFY2(timeout > 0 && timeout <= 100, qPrintable(QString::number(timeout)));
    }

    // A program that is ending still holds the lock while nothing answers any more: the start
    // takes the lock as soon as it is free, ends its search there and runs as the one that listens.
    void ALockLetGoDuringTheSearchIsTaken()
    {
        auto ending = std::make_unique<TProgramEntry>("/opt/ending/OrvView4", [](int) { return false; });
        QCOMPARE(ending->DecideRole({}), TProgramEntry::TRole::FirstInstance);
        int searches = 0;
        TProgramEntry next("/opt/ending/OrvView4", [&](int) {
            if (++searches == 3)
                ending->ReleaseLock();
            return false;
        });
        QCOMPARE(next.DecideRole({}), TProgramEntry::TRole::FirstInstance);
        QVERIFY(next.HoldsLock());
        QCOMPARE(searches, 3);

        // One that runs without the lock takes it once it is let go.
        TProgramEntry beside("/opt/ending/OrvView4", [](int) { return false; });
        QCOMPARE(beside.DecideRole({}), TProgramEntry::TRole::FirstInstance);
        QVERIFY(!beside.HoldsLock() && !beside.TryTakeLock());
        next.ReleaseLock();
        QVERIFY(beside.TryTakeLock());
        QVERIFY(beside.HoldsLock());
    }

    // Another user's (or a loose) fallback runtime folder is never used: the start says why and
    // runs on its own.
    void UnsafeRuntimeFolderIsRefusedWithAMessage()
    {
        QTemporaryDir temp;
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
            qunsetenv("TMPDIR");
        });
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const QByteArray folder = QFile::encodeName(temp.filePath(QStringLiteral("orvella-runtime-%1").arg(::getuid())));
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        QCOMPARE(::chmod(folder.constData(), 0777), 0);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("orvella-runtime-.*its mode is 0777, not 0700.*single-instance"));
        TProgramEntry entry("/opt/loose/OrvView4", [](int) { return false; });
        QCOMPARE(entry.DecideRole({}), TProgramEntry::TRole::FirstInstance);
        QVERIFY(!entry.HoldsLock());
        QVERIFY(QDir(QFile::decodeName(folder)).isEmpty());
        struct stat st = {};
        QCOMPARE(::stat(folder.constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0777));
    }
};

QTEST_GUILESS_MAIN(TestProgramEntry)
#include "tst_programentry.moc"
