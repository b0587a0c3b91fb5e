#include "core/mainwindowfinder.h"
#include "platform/registry/registry.h"
#include "viewer/recentfolders.h"
#include "support/testfiles.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>
#include <QProcess>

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

    std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(Environment());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(program, arguments);
        return process;
    }

    bool Running(const QString& program)
    {
        qputenv("XDG_RUNTIME_DIR", FRoot.filePath("runtime").toUtf8());
        return QtConcurrent::run([program] { return FindMainWindow(program); }).result();
    }

private slots:
    void initTestCase() { QDir().mkpath(FRoot.filePath("runtime")); }

    void SecondStartHandsOverAndExitCloses()
    {
        const QString program = Install("a");
        auto first = Start(program, {});
        QTRY_VERIFY_WITH_TIMEOUT(Running(program), 20000);

        QDir().mkpath(FRoot.filePath("photos"));
        const QString picture = FRoot.filePath("photos/picture.bmp");
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(picture));
        auto second = Start(program, {picture});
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
        QCOMPARE(registry.ReadString("Item1").value_or(QString()), FRoot.filePath("photos"));
    }

    void InstallationsInTwoFoldersRunSideBySide()
    {
        const QString a = Install("side-a");
        const QString b = Install("side-b");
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

    void ExitAsFirstStartEndsAtOnce()
    {
        auto process = Start(Install("lonely"), {"EXIT"});
        QVERIFY(process->waitForFinished(20000));
        QCOMPARE(process->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHandOffProcesses)
#include "tst_handoffprocesses.moc"
