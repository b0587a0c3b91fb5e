#include "core/mainwindowfinder.h"
#include "core/nativefilename.h"
#include "core/settingsstore.h"
#include "platform/instance/handoffclient.h"
#include "platform/instance/handoffserver.h"
#include "platform/instance/instancelock.h"
#include "platform/instance/instancenames.h"
#include "platform/registry/registry.h"
#include "viewer/programentry.h"
#include "viewer/recentfolders.h"
#include "support/testfiles.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>
#include <QBuffer>
#include <QProcess>
#include <QScopeGuard>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

// Two real processes of the program: the first runs, the second hands its argument over.
class TestHandOffProcesses : public QObject {
    Q_OBJECT

    QTemporaryDir FRoot;

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", FRoot.filePath("runtime"));
        env.insert("ORVELLA_CONFIG_DIR", FRoot.filePath("config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    // A copy of the program in a folder of its own: an installation.
    QString Install(const QString& folder)
    {
        QDir().mkpath(FRoot.filePath(folder));
        const QString program = FRoot.filePath(folder + "/OrvView4");
        QFile::copy(ORV_PROGRAM, program);
        return program;
    }

    // logged: the viewer's log on the error channel, for WaitForLog.
    std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments, bool logged = false)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = Environment();
        if (logged)
            env.insert("QT_LOGGING_RULES", "orvella.viewer=true");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(logged ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
        process->start(program, arguments);
        return process;
    }

    // QProcess passes arguments on as UTF-8 text; a shell puts a name's exact bytes back.
    std::unique_ptr<QProcess> StartWithBytes(const QString& program, const QByteArray& argument, bool logged = false)
    {
        QString escaped;
        for (const char c : argument)
            escaped += uchar(c) >= 0x80 || c == '\\' ? QString::asprintf("\\0%03o", uchar(c)) : QString(QLatin1Char(c));
        return Start("/bin/sh", {"-c", R"sh(exec "$0" "$(printf '%b' "$1")")sh", program, escaped}, logged);
    }

    // Waits until the process has logged line; seen keeps what was read, so each line counts once.
    static bool WaitForLog(QProcess& process, QByteArray& seen, const QByteArray& line, int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!seen.contains(line)) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
            seen += process.readAllStandardError();
        }
        seen.remove(0, seen.indexOf(line) + line.size());
        return true;
    }

    static QString LastOpenFolders(const QString& configFolder)
    {
        TRegistryHives hives(configFolder);
        return TSettingsStore(hives).ReadString("LastOpenFolders");
    }

    static QImage Green() { QImage image(8, 6, QImage::Format_RGB32); image.fill(Qt::green); return image; }

    static QByteArray BmpBytes(const QImage& image)
    {
        QBuffer picture;
        picture.open(QIODevice::WriteOnly);
        image.save(&picture, "BMP");
        return picture.data();
    }

    // Ends the running first start through its own close path.
    void Exit(const QString& program, QProcess& first)
    {
        QVERIFY(Start(program, {"EXIT"})->waitForFinished(20000));
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    }

    bool Running(const QString& program)
    {
        return QtConcurrent::run([program] { return FindMainWindow(program); }).result();
    }

    // A file made by its exact bytes, which QFile would re-encode.
    static bool MakeFile(const QByteArray& path, const QByteArray& content = {})
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
        return ::close(fd) == 0 && written;
    }

    QByteArray Native(const QByteArray& relative) const { return QFile::encodeName(FRoot.path()) + '/' + relative; }

private slots:
    void initTestCase()
    {
        QDir().mkpath(FRoot.filePath("runtime"));
        QFile::setPermissions(FRoot.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", FRoot.filePath("runtime").toUtf8());
    }

    // QDir cannot name what is not valid UTF-8, so the byte-named files go by their bytes.
    void cleanupTestCase()
    {
        RemoveTreeByBytes(QFile::encodeName(FRoot.path()));
    }

    // The handed-over name of every row reaches the main window as the second start's bytes:
    // without it a name that is not valid UTF-8 would only bring the window forward.
    void SecondStartHandsOverAndExitCloses_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("picture") << QByteArray("photos") << QByteArray("picture.bmp");
        QTest::newRow("name not UTF-8") << QByteArray("handed") << QByteArray("notes\xff.txt");
    }

    void SecondStartHandsOverAndExitCloses()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, name);
        QDir(FRoot.filePath("config")).removeRecursively(); // no folders of an earlier row reopen
        const QString program = Install("a");
        auto first = Start(program, {});
        QTRY_VERIFY_WITH_TIMEOUT(Running(program), 20000);

        QDir().mkpath(FRoot.filePath(QString::fromLatin1(folder)));
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::green);
        QBuffer picture;
        picture.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&picture, "BMP"));
        QVERIFY(MakeFile(Native(folder + '/' + name), picture.data()));
        auto second = StartWithBytes(program, Native(folder + '/' + name));
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        auto exit = Start(program, {"EXIT"});
        QVERIFY(exit->waitForFinished(20000));
        QVERIFY(first->waitForFinished(20000)); // closed through its own close path
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        // The first opened the handed-over picture's folder as a tab: its close wrote it as the
        // most recent folder.
        TRegistryHives hives(FRoot.filePath("config"));
        TRegistry registry(hives, TRegRoot::CurrentUser);
        QVERIFY(registry.OpenKey(QLatin1String(TRecentFolders::KeyPath), false));
        QCOMPARE(registry.ReadString("Item1").value_or(QString()), FRoot.filePath(QString::fromLatin1(folder)));
    }

    // This process runs as the first instance, so what arrives is seen byte for byte.
    void HandedOverNamesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("picture not UTF-8") << QByteArray("bytes/a\xff.bmp") << QByteArray("bytes/a\xff.bmp");
        QTest::newRow("Latin-1 picture") << QByteArray("bytes/caf\xe9.png") << QByteArray("bytes/caf\xe9.png");
        QTest::newRow("UTF-8 picture") << QByteArray("bytes/caf\xc3\xa9.png") << QByteArray("bytes/caf\xc3\xa9.png");
        QTest::newRow("folder not UTF-8 only brings forward") << QByteArray("bytes/d\xe9j\xe0") << QByteArray();
        QTest::newRow("missing file only brings forward") << QByteArray("bytes/gone\xff.bmp") << QByteArray();
    }

    void HandedOverNamesKeepTheirBytes()
    {
        QFETCH(QByteArray, argument);
        QFETCH(QByteArray, command);
        const QString program = Install("bytes-first");
        const QByteArray programPath = EncodeFileName(program);
        const TInstanceLock lock(InstanceLockName(programPath));
        QVERIFY(lock.Acquired());
        THandOffServer server(lock.LockName(), QLatin1String(MainWindowClassName), programPath);
        QVERIFY(server.Listen());
        QSignalSpy executes(&server, &THandOffServer::ExecuteReceived);

        ::mkdir(Native("bytes").constData(), 0700);
        ::mkdir(Native("bytes/d\xe9j\xe0").constData(), 0700);
        for (const char* file : {"a\xff.bmp", "caf\xe9.png", "caf\xc3\xa9.png"})
            QVERIFY(MakeFile(Native(QByteArray("bytes/") + file)));
        auto second = StartWithBytes(program, Native(argument));
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 20000);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(executes.size(), 1);
        const QByteArrayList lines = executes[0][0].value<QByteArrayList>();
        const QByteArrayList expected = command.isEmpty() ? QByteArrayList() : QByteArrayList({Native(command)});
        QCOMPARE(lines, expected);
        // And the window's handler reads the name the second start was given.
        if (!command.isEmpty())
            QCOMPARE(EncodeFileName(TProgramEntry::ReceivedCommandLines(lines).value(0)), Native(command));
    }

    // A first instance that is stopped (it still holds the lock, and its socket still accepts)
    // keeps a second start waiting only for the search's own 2 s, not a second per look.
    void StoppedInstanceHoldsUpASecondStartBriefly()
    {
        const QString program = Install("stopped");
        auto first = Start(program, {});
        QTRY_VERIFY_WITH_TIMEOUT(Running(program), 20000);
        QCOMPARE(::kill(pid_t(first->processId()), SIGSTOP), 0);
        const auto resume = qScopeGuard([&] { ::kill(pid_t(first->processId()), SIGCONT); });

        // Not found, the second start runs as a first one, and "EXIT" ends that at once.
        auto second = Start(program, {"EXIT"});
        QVERIFY(second->waitForFinished(8000));
        QCOMPARE(second->exitCode(), 0);

        ::kill(pid_t(first->processId()), SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(Running(program), 20000);
        QVERIFY(Start(program, {"EXIT"})->waitForFinished(20000));
        QVERIFY(first->waitForFinished(20000));
    }

    // Folders that one lower-cased, slash-free name would merge still run one instance each.
    void InstallationsInTwoFoldersRunSideBySide_data()
    {
        QTest::addColumn<QString>("oneFolder");
        QTest::addColumn<QString>("otherFolder");
        QTest::newRow("two folders") << "side-a" << "side-b";
        QTest::newRow("letter case") << "case/Orv" << "case/orv";
        QTest::newRow("underscore and slash") << "under/a_b" << "under/a/b";
    }

    void InstallationsInTwoFoldersRunSideBySide()
    {
        QFETCH(QString, oneFolder);
        QFETCH(QString, otherFolder);
        const QString a = Install(oneFolder);
        const QString b = Install(otherFolder);
        auto first = Start(a, {});
        QTRY_VERIFY_WITH_TIMEOUT(Running(a), 20000);
        auto other = Start(b, {});
        QTRY_VERIFY_WITH_TIMEOUT(Running(b), 20000);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(other->state(), QProcess::Running);
        for (const QString& program : {a, b})
            QVERIFY(Start(program, {"EXIT"})->waitForFinished(20000));
        QVERIFY(first->waitForFinished(20000));
        QVERIFY(other->waitForFinished(20000));
    }

    // Two starts with pictures of two folders: one window with two tabs, which the close
    // remembers and the next start reopens, a folder whose name is not UTF-8 among them.
    void TwoStartsMakeTwoTabsThatARestartReopens()
    {
        const QString program = Install("remember");
        QDir(FRoot.filePath("config")).removeRecursively();
        {
            TRegistryHives hives(FRoot.filePath("config"));
            QVERIFY(TSettingsStore(hives).WriteSetting("RememberFolders", "True"));
        }
        ::mkdir(Native("tabs").constData(), 0700);
        const QList<QByteArray> folders{Native("tabs/one"), Native("tabs/caf\xe9")};
        for (const QByteArray& folder : folders) {
            QCOMPARE(::mkdir(folder.constData(), 0700), 0);
            QVERIFY(MakeFile(folder + "/p.bmp", BmpBytes(Green())));
        }
        QByteArray log;
        auto first = StartWithBytes(program, folders[0] + "/p.bmp", true);
        QVERIFY(WaitForLog(*first, log, "Start-up work done"));
        auto second = StartWithBytes(program, folders[1] + "/p.bmp");
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(WaitForLog(*first, log, "Window brought forward"));
        Exit(program, *first);
        const QString remembered = DecodeFileName(folders[0]) + ";" + DecodeFileName(folders[1]);
        QCOMPARE(EncodeFileName(LastOpenFolders(FRoot.filePath("config"))), EncodeFileName(remembered));

        auto restarted = Start(program, {}, true);
        QVERIFY(WaitForLog(*restarted, log, "Start-up work done"));
        Exit(program, *restarted);
        QCOMPARE(EncodeFileName(LastOpenFolders(FRoot.filePath("config"))), EncodeFileName(remembered));
    }

    // A web site handed over by a browser is opened as a web folder, from the first start's
    // argument, a second start and a copy-data message; the copy-data brings the window forward
    // first. The Open Web Images dialog is switched off, so nothing waits for a click; the sites
    // are on a loopback port where nothing listens.
    void BrowserHandOffsReachTheWebSiteOpener()
    {
        const QString program = Install("browser");
        QDir(FRoot.filePath("config")).removeRecursively();
        {
            TRegistryHives hives(FRoot.filePath("config"));
            QVERIFY(TSettingsStore(hives).WriteSetting("ShowOpenFromIE", "False"));
        }
        QByteArray log;
        auto first = Start(program, {"IE\thttp://127.0.0.1:9/gallery/p.jpg\ta=1; b=2"}, true);
        QVERIFY(WaitForLog(*first, log, "Web site handed over: http://127.0.0.1:9/gallery/p.jpg with 2 cookies"));
        QVERIFY(WaitForLog(*first, log, "Start-up work done"));

        auto second = Start(program, {"IE\thttp://127.0.0.1:9/two/"});
        QVERIFY(second->waitForFinished(20000));
        QVERIFY(WaitForLog(*first, log, "Web site handed over: http://127.0.0.1:9/two/ with 0 cookies"));
        QVERIFY(WaitForLog(*first, log, "Window brought forward"));

        const THandOffClient client(InstanceLockName(EncodeFileName(program)));
        QVERIFY(client.SendCopyData("IE\thttp://user:secret@127.0.0.1:9/three/\tc=1"));
        QVERIFY(WaitForLog(*first, log, "Window brought forward"));
        QVERIFY(WaitForLog(*first, log, "Web site handed over: http://127.0.0.1:9/three/ with 1 cookies"));
        QVERIFY(!log.contains("secret"));
        Exit(program, *first);
    }

    // "EXIT" returns once the program has closed and let go of its lock; a start right after it
    // is then the one program that listens, and the start after that hands its picture to it.
    void AStartRightAfterExitIsTheOneThatListens()
    {
        const QString program = Install("after-exit");
        QDir(FRoot.filePath("config")).removeRecursively();
        QDir().mkpath(FRoot.filePath("after"));
        for (const char* name : {"p.bmp", "q.bmp"})
            QVERIFY(MakeFile(Native(QByteArray("after/") + name), BmpBytes(Green())));
        QByteArray log;
        auto first = Start(program, {}, true);
        QVERIFY(WaitForLog(*first, log, "Start-up work done"));
        auto exit = Start(program, {"EXIT"});
        QVERIFY(exit->waitForFinished(20000));
        {
            const TInstanceLock free(InstanceLockName(EncodeFileName(program)));
            QVERIFY2(free.Acquired(), "EXIT came back while the program still held its lock");
        }

        QByteArray nextLog;
        auto next = Start(program, {FRoot.filePath("after/p.bmp")}, true);
        QVERIFY(WaitForLog(*next, nextLog, "Start-up work done"));
        QTRY_VERIFY_WITH_TIMEOUT(Running(program), 20000);
        auto third = Start(program, {FRoot.filePath("after/q.bmp")});
        QVERIFY(third->waitForFinished(20000));
        QCOMPARE(third->exitCode(), 0);
        QVERIFY(WaitForLog(*next, nextLog, "Window brought forward"));
        Exit(program, *next);
        QVERIFY(first->waitForFinished(20000));
    }

    // A start beside a stopped program (which keeps the lock) runs on its own; once that program
    // is gone it takes the lock over and listens, so later starts find it.
    void AStartBesideAStoppedProgramTakesOverWhenItEnds()
    {
        const QString program = Install("takeover");
        QDir(FRoot.filePath("config")).removeRecursively();
        auto stopped = Start(program, {});
        QTRY_VERIFY_WITH_TIMEOUT(Running(program), 20000);
        QCOMPARE(::kill(pid_t(stopped->processId()), SIGSTOP), 0);
        QByteArray log;
        auto beside = Start(program, {}, true);
        QVERIFY(WaitForLog(*beside, log, "Start-up work done"));
        QCOMPARE(::kill(pid_t(stopped->processId()), SIGKILL), 0);
        QVERIFY(stopped->waitForFinished(20000));
        QTRY_VERIFY_WITH_TIMEOUT(Running(program), 20000);
        Exit(program, *beside);
    }

    // "EXIT" while the unsupported-format notice of the start is up (before the last run's
    // folders are open again): the program ends, and those folders stay for the next start.
    void AnExitDuringAStartUpDialogEndsAndKeepsTheFolders()
    {
        const QString program = Install("exit-dialog");
        QDir(FRoot.filePath("config")).removeRecursively();
        QDir().mkpath(FRoot.filePath("kept"));
        QVERIFY(MakeFile(Native("kept/p.bmp"), BmpBytes(Green())));
        QVERIFY(MakeFile(Native("kept/notes.txt"), "text"));
        {
            TRegistryHives hives(FRoot.filePath("config"));
            QVERIFY(TSettingsStore(hives).WriteSetting("RememberFolders", "True"));
            QVERIFY(TSettingsStore(hives).WriteSetting("LastOpenFolders", FRoot.filePath("kept")));
        }
        QByteArray log;
        auto first = Start(program, {FRoot.filePath("kept/notes.txt")}, true);
        QVERIFY(WaitForLog(*first, log, "Start-up work begins")); // the notice comes next
        auto exit = Start(program, {"EXIT"});
        QVERIFY(exit->waitForFinished(20000));
        QVERIFY(first->waitForFinished(20000));
        QCOMPARE(LastOpenFolders(FRoot.filePath("config")), FRoot.filePath("kept"));
    }

    void ExitAsFirstStartEndsAtOnce()
    {
        auto process = Start(Install("lonely"), {"EXIT"});
        QVERIFY(process->waitForFinished(20000));
        QCOMPARE(process->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHandOffProcesses)
#include "tst_handoffprocesses.moc"
