// SIGTERM (a logout, `kill`) on the real program: it closes as for the user and writes its settings.
#include "core/settingsstore.h"
#include "platform/registry/registryhives.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace orv;

class TestTermination : public QObject {
    Q_OBJECT

private slots:
    // Each row sends one signal, and all three are expected to end the program with a normal exit
    // and saved settings.
    void TerminationSignalClosesAndWritesTheSettings_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void TerminationSignalClosesAndWritesTheSettings()
    {
        QFETCH(int, signalNumber);
        // The pictures, config, runtime and data folders all live under this temporary root, so
        // the run never reads or writes the user's own settings.
        QTemporaryDir root;
        const QString folder = root.filePath("pictures");
        QDir().mkpath(folder);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(folder + "/a.png"));
        {
            // The settings objects go out of scope before the program starts, so the program finds
            // these values in the config folder.
            TRegistryHives hives(root.filePath("config"));
            TSettingsStore settings(hives);
            QVERIFY(settings.WriteSetting("RememberFolders", "True"));
            QVERIFY(settings.WriteSetting("ShowTipsOnStartup", "False"));
        }

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        env.insert("XDG_DATA_HOME", root.filePath("data"));
        env.insert("ORVELLA_CONFIG_DIR", root.filePath("config"));
        // offscreen lets the program run with no display, and the logging rule turns on the viewer
        // category whose stderr output the loop below reads.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "orvella.viewer=true");
        QDir().mkpath(root.filePath("runtime"));
        // XDG expects the runtime folder to be owner-only.
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program.setProcessEnvironment(env);
        program.start(ORV_PROGRAM, {folder});
        QByteArray log;
        QDeadlineTimer deadline(30000);
        // Reads stderr in 100 ms steps until the start-up line appears, 30 seconds pass or the
        // program exits, so the signal comes only after start-up work is done.
        while (!log.contains("Start-up work done") && !deadline.hasExpired()
               && program.state() != QProcess::NotRunning) {
            program.waitForReadyRead(100);
            log += program.readAllStandardError();
        }
        QVERIFY2(log.contains("Start-up work done"), log.constData());

        QVERIFY(::kill(pid_t(program.processId()), signalNumber) == 0);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit); // not ended by the signal itself
        QCOMPARE(program.exitCode(), 0);

        TRegistryHives hives(root.filePath("config"));
        TSettingsStore settings(hives);
        // The test never wrote these keys, so only the closing program can have stored them.
        QCOMPARE(settings.ReadSetting("LastOpenFolders"), folder);
        QCOMPARE(settings.ReadSetting("FilmstripHeight"), QStringLiteral("158"));
        QCOMPARE(settings.ReadSetting("AnimateGif"), QStringLiteral("True"));
    }
};

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"
