/*
 * Runs the built launcher as a child process in temporary installation folders and checks its work
 * with update-desktop-database, xdg-mime and gio. Every child gets Environment(), which points the
 * XDG data and config homes and the program's config folder into the temporary root, so the user's
 * own files are never touched. initTestCase sets XDG_RUNTIME_DIR in this process, so children
 * inherit it through the system environment. MakeInstallation copies the launcher and the document
 * icon, then adds either the real main program or a shell script that records its arguments. Tree
 * snapshots a folder's files and bytes so a test can show that uninstall restored it.
 */
#include "core/filetypes.h"
#include "core/mainwindowfinder.h"
#include "core/nativefilename.h"
#include "launcher/desktopentry.h"
#include "launcher/filetypehandler.h"
#include "platform/instance/handoffserver.h"
#include "platform/instance/instancelock.h"
#include "platform/instance/instancenames.h"
#include "platform/registry/registry.h"
#include "support/testfiles.h"

#include <QtTest>
#include <QDirIterator>
#include <QImage>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

using namespace orv;

// The launcher as a user meets it: a real process beside the main program, with the desktop's
// own tools reading what it wrote.
class TestOrvStart : public QObject {
    Q_OBJECT

    QTemporaryDir FRoot;

    // Absolute, because these paths are handed to child processes and compared with what they
    // write.
    QString Path(const QString& relative) const { return QFileInfo(FRoot.filePath(relative)).absoluteFilePath(); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", Path("data"));
        env.insert("XDG_CONFIG_HOME", Path("config"));
        env.insert("ORVELLA_CONFIG_DIR", Path("orvella"));
        env.insert("XDG_CURRENT_DESKTOP", "X-Generic");
        // The offscreen Qt platform lets the real main program run without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    // Returns the child's trimmed standard output. A child that runs past 30 s returns "(did not
    // finish)", which no comparison expects, and *exitCode keeps the caller's value.
    QByteArray Output(const QString& program, const QStringList& arguments, int* exitCode = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(program, arguments);
        if (!process.waitForFinished(30000))
            return "(did not finish)";
        if (exitCode)
            *exitCode = process.exitCode();
        return process.readAllStandardOutput().trimmed();
    }

    void RunLauncher(const QString& folder, const QStringList& arguments) const
    {
        int exitCode = -1;
        // The launcher must print nothing and exit with 0.
        QCOMPARE(Output(Path(folder + "/orvstart"), arguments, &exitCode), QByteArray());
        QCOMPARE(exitCode, 0);
    }

    // The launcher beside a main program: a stand-in that writes down its arguments, or the real one.
    QString MakeInstallation(const QString& folder, bool realProgram) const
    {
        QDir().mkpath(Path(folder));
        QFile::copy(ORV_LAUNCHER, Path(folder + "/orvstart"));
        QFile::copy(ORV_DOC_ICON, Path(folder + "/orv-doc.ico"));
        if (realProgram) {
            QFile::copy(ORV_PROGRAM, Path(folder + "/OrvView4"));
        } else {
            QFile script(Path(folder + "/OrvView4"));
            script.open(QIODevice::WriteOnly);
            script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"${0%/*}/args.tmp\"\n"
                         "mv \"${0%/*}/args.tmp\" \"${0%/*}/args.txt\"\n");
            script.close();
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        // The path the launcher derives for its main program from its own location.
        return MainAppPathFor(Path(folder + "/orvstart"));
    }

    // Every file and folder below the folder with its bytes.
    static QMap<QString, QByteArray> Tree(const QString& folder)
    {
        QMap<QString, QByteArray> tree;
        QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            QFile file(entries.next());
            // Folders are recorded as "(folder)". Keys are relative paths, so two snapshots
            // compare with plain map equality.
            QByteArray content("(folder)");
            if (!entries.fileInfo().isDir())
                content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
            tree.insert(QDir(folder).relativeFilePath(file.fileName()), content);
        }
        return tree;
    }

    static void WriteText(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(Path("runtime"));
        // The runtime folder is owner-only (0700).
        QFile::setPermissions(Path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", Path("runtime").toUtf8());
    }

    // Removes by byte paths, because a file below was named through ::rename with raw bytes.
    void cleanupTestCase() { RemoveTreeByBytes(QFile::encodeName(FRoot.path())); }

    // -install leaves the user's default alone until the preferences make us the default, which
    // the uninstall gives back; the data folder is then as it was before.
    void installDefaultUninstall()
    {
        const QString mainApp = MakeInstallation("stub", false);
        QVERIFY(!mainApp.isEmpty());
        WriteText(Path("data/applications/foreign-viewer.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Foreign\nExec=/bin/true %F\nMimeType=image/jpeg;\n");
        // Builds mimeinfo.cache for the foreign entry; the tool must print nothing.
        QCOMPARE(Output("update-desktop-database", {Path("data/applications")}), QByteArray());
        const QByteArray mimeApps = "[Default Applications]\nimage/jpeg=foreign-viewer.desktop\n";
        WriteText(Path("config/mimeapps.list"), mimeApps);
        const QMap<QString, QByteArray> before = Tree(Path("data"));

        RunLauncher("stub", {"-install"});
        const TInstallation installation(mainApp, Path("data"), Path("config"));
        const QString ours = TDesktopEntry(installation).FileName();
        QVERIFY(QFile::exists(Path("data/applications/" + ours)));
        QVERIFY(QFile::exists(TDesktopEntry(installation).IconPath()));
        // Install adds our entry but leaves the user's default on the foreign viewer.
        QCOMPARE(Output("xdg-mime", {"query", "default", "image/jpeg"}), QByteArray("foreign-viewer.desktop"));
        QVERIFY(Output("gio", {"mime", "image/jpeg"}).contains(ours.toUtf8()));
        QVERIFY(Tree(Path("data")).value("applications/mimeinfo.cache").contains(ours.toUtf8()));
        TRegistryHives hives(Path("orvella"));
        TRegistry user(hives, TRegRoot::CurrentUser);
        // The launcher records the main program path in the user hive.
        QVERIFY(user.OpenKey("\\Software\\Kestrine\\Orvella 4", false));
        QCOMPARE(user.ReadString("FullAppPath").value_or(QString()), mainApp);

        TFileTypeHandler handler(hives, installation);
        QVERIFY(handler.SetDefaultHandler(".jpg"));
        QCOMPARE(Output("xdg-mime", {"query", "default", "image/jpeg"}), ours.toUtf8());
        handler.ClearDefaultHandler(".jpg");
        QCOMPARE(Output("xdg-mime", {"query", "default", "image/jpeg"}), QByteArray("foreign-viewer.desktop"));

        // Made the default again, so the uninstall itself must hand the default back.
        QVERIFY(handler.SetDefaultHandler(".jpg"));
        RunLauncher("stub", {"-uninstall"});
        QCOMPARE(Tree(Path("data")), before);
        // mimeapps.list must be byte-identical to the text written before install.
        QCOMPARE(Tree(Path("config")).value("mimeapps.list"), mimeApps);
        QVERIFY(!handler.AnyTypeAssociated());
    }

    void startsTheMainProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("forwarded");
        // With no argument the script receives none, and args.txt stays empty.
        QTest::newRow("no argument") << QStringList() << false;
        QTest::newRow("picture") << QStringList{"/pictures/a b.jpg"} << true;
        // "-INSTALL" is not an option, so it is passed on like a file name.
        QTest::newRow("option in capitals") << QStringList{"-INSTALL"} << true;
    }

    void startsTheMainProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, forwarded);
        MakeInstallation("stub", false);
        // The "stub" folder is reused across rows, so a file left by an earlier row is removed
        // first.
        QFile::remove(Path("stub/args.txt"));
        RunLauncher("stub", arguments);
        // The launcher can return before the script writes, so the test polls.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Path("stub/args.txt")), 10000);
        QFile args(Path("stub/args.txt"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // A forwarded call gets the launcher's own path first, then the arguments unchanged.
        const QStringList expected = forwarded ? QStringList{Path("stub/orvstart")} + arguments : QStringList();
        QCOMPARE(QString::fromUtf8(args.readAll()), expected.isEmpty() ? QString() : expected.join('\n') + '\n');
    }

    // A picture given to the launcher, or double-clicked through the desktop entry, reaches the
    // running main program over the hand-off channel (this process plays that program), by its bytes.
    void handsOverToTheRunningProgram()
    {
        const QString mainApp = MakeInstallation("real", true);
        const QByteArray programPath = EncodeFileName(mainApp);
        // This process takes the instance lock named from the program's bytes and listens as the
        // running main program.
        const TInstanceLock lock(InstanceLockName(programPath));
        QVERIFY(lock.Acquired());
        THandOffServer server(lock.LockName(), QLatin1String(MainWindowClassName), programPath);
        QVERIFY(server.Listen());
        QSignalSpy executes(&server, &THandOffServer::ExecuteReceived);

        const QByteArray picture = QFile::encodeName(Path("caf")) + "\xe9.bmp";
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(Path("plain.bmp")));
        // QImage saves under a plain name; ::rename then gives the file its byte name.
        QVERIFY(::rename(QFile::encodeName(Path("plain.bmp")).constData(), picture.constData()) == 0);
        // A shell puts the name's exact bytes back, which QProcess would re-encode.
        int exitCode = -1;
        // $0 is the launcher; printf '%b' turns the escape in $1 into a raw byte, so the launcher
        // receives the renamed file's exact name.
        Output("/bin/sh", {"-c", R"sh(exec "$0" "$(printf '%b' "$1")")sh", Path("real/orvstart"), Path("caf") + "\\0351.bmp"}, &exitCode);
        QCOMPARE(exitCode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(executes.size(), 1, 20000);
        // The first execute carries exactly the picture's bytes as a one-element list.
        QCOMPARE(executes[0][0].value<QByteArrayList>(), QByteArrayList{picture});

        RunLauncher("real", {"-install"});
        const TDesktopEntry entry(TInstallation(mainApp, Path("data"), Path("config")));
        QVERIFY(image.save(Path("plain.bmp")));
        // gio runs the entry's Exec line, which starts the launcher, which hands the file over as
        // the second execute.
        Output("gio", {"launch", entry.FilePath(), Path("plain.bmp")}, &exitCode);
        QCOMPARE(exitCode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(executes.size(), 2, 20000);
        QCOMPARE(executes[1][0].value<QByteArrayList>(), QByteArrayList{QFile::encodeName(Path("plain.bmp"))});
        // Removes the entry and associations that -install created.
        RunLauncher("real", {"-uninstall"});
    }
};

QTEST_GUILESS_MAIN(TestOrvStart)
#include "tst_orvstart.moc"
