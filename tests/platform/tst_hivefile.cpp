/*
 * Exercises the file-backed hive store under stress: two processes writing at once, a writer
 * killed mid-save, a truncated hive, nested batches, a batch whose save fails, and a folder that
 * cannot be made. The test binary relaunches itself as the writer process, and main checks
 * ORV_CHILD_DIR before any Qt application exists. StartChild passes the folder, an id and a count
 * to the child through the environment, so parent and children share only the files in the folder.
 * Results are checked either by opening the folder again with a fresh TRegistryHives or by parsing
 * the hive bytes directly with THiveFormat::Parse.
 */
#include "platform/registry/hiveformat.h"
#include "platform/registry/registry.h"
#include "platform/registry/registryerror.h"

#include <QtTest>
#include <QProcess>

#include <csignal>

using namespace orv;

namespace {

// Because of the leading backslash, OpenKey resolves this path from the CurrentUser root and not
// from whatever key is already open.
const char* const HammerKey = "\\Software\\Hammer";

// The test program doubles as the writer process of the multi-process cases.
int RunChild()
{
    // Each child builds its own hives object over the shared folder, so the processes can see each
    // other's work only through the files on disk.
    TRegistryHives hives(qEnvironmentVariable("ORV_CHILD_DIR"));
    TRegistry registry(hives, TRegRoot::CurrentUser);
    // Exit code 3 reports a key that could not be opened or created, and the parent fails on any
    // exit code other than 0.
    if (!registry.OpenKey(QLatin1String(HammerKey), true))
        return 3;
    const QString id = qEnvironmentVariable("ORV_CHILD_ID");
    const int count = qEnvironmentVariableIntValue("ORV_CHILD_COUNT");
    // A count of 0 makes the loop endless, and the child then runs until it is killed. With a
    // count, names are v<id>_<i>, so id a with count 250 writes va_0 to va_249, and va_7 holds
    // "7". Without a count the index wraps at 50, so rewrites keep the hive at 50 names per id.
    for (int i = 0; count == 0 || i < count; ++i)
        registry.WriteString(QStringLiteral("v%1_%2").arg(id).arg(count ? i : i % 50), QString::number(i));
    return 0;
}

} // namespace

class TestHiveFile : public QObject {
    Q_OBJECT

    QProcess* StartChild(const QString& folder, const QString& id, int count)
    {
        // Parented to the test object, so the process object is freed together with it.
        auto* child = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORV_CHILD_DIR", folder);
        env.insert("ORV_CHILD_ID", id);
        env.insert("ORV_CHILD_COUNT", QString::number(count));
        child->setProcessEnvironment(env);
        // The child's output goes straight to this process's stdout and stderr, so no pipe has to
        // be drained.
        child->setProcessChannelMode(QProcess::ForwardedChannels);
        // No arguments are passed, because main recognises a child by its environment alone and
        // returns before QTest reads any arguments.
        child->start(QCoreApplication::applicationFilePath(), {});
        return child;
    }

private slots:
    // Each process writes 250 distinct names at the same time as the other. If one save overwrote
    // the other's, the reread would find fewer than 500 names or a missing va_/vb_ value.
    void TwoProcessesWritingAtOnceLoseNothing()
    {
        QTemporaryDir folder;
        const int perProcess = 250;
        QProcess* first = StartChild(folder.path(), "a", perProcess);
        QProcess* second = StartChild(folder.path(), "b", perProcess);
        QVERIFY(first->waitForFinished(240000));
        QVERIFY(second->waitForFinished(240000));
        QCOMPARE(first->exitCode(), 0);
        QCOMPARE(second->exitCode(), 0);

        TRegistryHives hives(folder.path());
        TRegistry registry(hives, TRegRoot::CurrentUser);
        QVERIFY(registry.OpenKey(QLatin1String(HammerKey), false));
        // 2 * 250 = 500, so every write from both processes must have survived.
        QCOMPARE(registry.GetValueNames().size(), 2 * perProcess);
        for (int i = 0; i < perProcess; ++i) {
            QCOMPARE(registry.ReadString(QStringLiteral("va_%1").arg(i)), QString::number(i));
            QCOMPARE(registry.ReadString(QStringLiteral("vb_%1").arg(i)), QString::number(i));
        }
    }

    // Kills an endless writer with SIGKILL once its save is under way, then checks that the hive
    // still parses with all 4000 seed values. Up to 40 rounds are allowed to catch 3 kills that
    // land while a temporary file still exists.
    void WriterKilledMidWriteLeavesAWholeFile()
    {
        QTemporaryDir folder;
        TRegistryHives hives(folder.path());
        THiveFile& hive = hives.Hive(TRegRoot::CurrentUser);
        // The large seed is written from this process before any child starts, so every later save
        // by a child has to rewrite all of it. The callback returns true so that the change is
        // written.
        QVERIFY(hive.Modify([](THiveData& data) {
            for (int i = 0; i < 4000; ++i) // big enough that a write takes a while
                data.SetValue("Software\\Seed", QStringLiteral("seed%1").arg(i), TRegValue::String(QString(40, 'x')));
            return true;
        }));
        // A write under way has its temporary file beside the hive.
        const QString temporaryPattern = QFileInfo(hive.FilePath()).fileName() + ".??????";
        // Lists only this hive's temporaries: the hive's file name followed by a dot and six
        // characters.
        const auto temporaries = [&] { return QDir(folder.path()).entryList({temporaryPattern}, QDir::Files); };
        int killedMidWrite = 0;
        for (int round = 0; round < 40 && killedMidWrite < 3; ++round) {
            // Temporaries left by earlier killed rounds are remembered, so writeStarted reacts
            // only to a new one.
            const QStringList before = temporaries();
            QString writing;
            const auto writeStarted = [&] {
                for (const QString& name : temporaries())
                    if (!before.contains(name))
                        writing = name;
                return !writing.isEmpty();
            };
            QProcess* writer = StartChild(folder.path(), "k", 0);
            QVERIFY(writer->waitForStarted());
            // The kill waits until the child's own new temporary appears, so that it lands while a
            // save is in progress.
            QTRY_VERIFY_WITH_TIMEOUT(writeStarted(), 60000);
            ::kill(pid_t(writer->processId()), SIGKILL);
            // Reaps the killed child, so the checks below see the folder exactly as the kill left
            // it.
            QVERIFY(writer->waitForFinished());
            // The temporary left behind shows that the kill came mid-write.
            if (temporaries().contains(writing))
                ++killedMidWrite;

            QFile file(hive.FilePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Parsing the raw bytes makes a half-written hive show up here as a parse failure with
            // a clear message.
            const std::optional<THiveData> data = THiveFormat::Parse(file.readAll(), TRegRoot::CurrentUser);
            QVERIFY2(data, "the hive was left half written");
            // The children write only vk_ names under Hammer, so Software\Seed must keep exactly
            // its 4000 values.
            QCOMPARE(data->FindKey("Software\\Seed")->Values.size(), 4000);
        }
        // Requires exactly 3 interrupted saves, so the test cannot pass on a run where every save
        // finished before the kill.
        QCOMPARE(killedMidWrite, 3);
        // None of the kills may have caused the hive to be set aside as damaged.
        QVERIFY(QDir(folder.path()).entryList({"*.damaged-*"}).isEmpty());
        // The next writer clears what the killed ones left behind.
        QVERIFY(hive.Modify([](THiveData&) { return true; }));
        // After a save, only the hive and its .lock file may remain; every temporary left by a
        // killed writer must be gone.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                 QStringList({"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
    }

    // Cuts 30 bytes off a saved hive. Opening it must log a warning containing "is damaged", move
    // the cut bytes unchanged into a single .damaged-* file, and behave as an empty hive.
    void TruncatedFileIsKeptAsideAndReadsEmpty()
    {
        QTemporaryDir folder;
        TRegistryHives hives(folder.path());
        {
            TRegistry registry(hives, TRegRoot::CurrentUser);
            QVERIFY(registry.OpenKey("\\Software\\Kestrine\\Orvella 4", true));
            registry.WriteString("AnimateGif", "False");
            registry.WriteString("FilmstripHeight", "200");
        }
        const QString path = hives.Hive(TRegRoot::CurrentUser).FilePath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        QVERIFY(file.resize(whole.size() - 30));
        file.close();

        // ignoreMessage fails the test if the warning is never emitted, and keeps the warning out
        // of the log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is damaged"));
        TRegistry registry(hives, TRegRoot::CurrentUser);
        QVERIFY(!registry.KeyExists("\\Software\\Kestrine\\Orvella 4"));
        const QStringList aside = QDir(folder.path()).entryList({"HKEY_CURRENT_USER.reg.damaged-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(folder.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The copy set aside is the truncated file byte for byte, so nothing in it was rewritten.
        QCOMPARE(kept.readAll(), whole.left(whole.size() - 30));

        // A new write starts a fresh file and leaves the damaged one alone.
        QVERIFY(registry.OpenKey("\\Software\\Kestrine\\Orvella 4", true));
        registry.WriteString("AnimateGif", "True");
        QCOMPARE(registry.ReadString("AnimateGif"), QStringLiteral("True"));
        // FilmstripHeight was lost along with the damaged file, so the fresh hive holds only the
        // new write.
        QCOMPARE(registry.ReadString("FilmstripHeight"), std::nullopt);
        // The same single damaged file is still there, untouched by the new save.
        QCOMPARE(QDir(folder.path()).entryList({"HKEY_CURRENT_USER.reg.damaged-*"}), aside);
    }

    // Nested TBatch guards on one hive delay the save until the outermost guard ends, and reads
    // through the same hives object already see the pending changes.
    void BatchWritesOnceAtItsEndAndIsSeenByItsOwnReads()
    {
        QTemporaryDir folder;
        TRegistryHives hives(folder.path());
        // A second hives object over the same folder plays the part of another process: it sees
        // only what has reached the disk.
        TRegistryHives otherProcess(folder.path());
        TRegistry registry(hives, TRegRoot::ClassesRoot);
        const QString hivePath = hives.Hive(TRegRoot::ClassesRoot).FilePath();
        {
            const THiveFile::TBatch outer(hives.Hive(TRegRoot::ClassesRoot));
            QVERIFY(registry.OpenKey("\\.jpg", true));
            registry.WriteString("", "Orvella.jpg");
            {
                const THiveFile::TBatch inner(hives.Hive(TRegRoot::ClassesRoot));
                registry.WriteString("Content Type", "image/jpeg");
            }
            QCOMPARE(registry.ReadString("Content Type"), QStringLiteral("image/jpeg"));
            // No hive file exists yet, which shows that neither the writes nor the end of the
            // inner guard saved anything.
            QVERIFY2(!QFileInfo::exists(hivePath), "the inner end must not write");
        }
        // Only after the outer guard ends can the separate hives object read both values,
        // including the one written inside the inner guard.
        TRegistry other(otherProcess, TRegRoot::ClassesRoot);
        QVERIFY(other.OpenKey("\\.jpg", false));
        QCOMPARE(other.ReadString(""), QStringLiteral("Orvella.jpg"));
        QCOMPARE(other.ReadString("Content Type"), QStringLiteral("image/jpeg"));
    }

    // Uses BeginBatch and EndBatch directly. A folder is put where the hive file belongs, so the
    // save at EndBatch fails; EndBatch must return false with a non-empty message, and the old
    // value reads back once the original file is restored.
    void BatchWhoseWriteFailsSaysWhyAndKeepsTheOldFile()
    {
        QTemporaryDir folder;
        TRegistryHives hives(folder.path());
        THiveFile& hive = hives.Hive(TRegRoot::CurrentUser);
        TRegistry registry(hives, TRegRoot::CurrentUser);
        QVERIFY(registry.OpenKey("\\Software\\X", true));
        registry.WriteString("Kept", "old");
        QVERIFY(hive.BeginBatch());
        registry.WriteString("Kept", "new");
        // A folder in the hive's place: the replace at the end cannot happen.
        const QString aside = hive.FilePath() + ".moved";
        // The original file is moved aside first, so it can be put back afterwards and checked for
        // the old value.
        QVERIFY(QFile::rename(hive.FilePath(), aside));
        QVERIFY(QDir().mkpath(hive.FilePath() + "/in-the-way"));
        QString error;
        QVERIFY(!hive.EndBatch(&error));
        QVERIFY(!error.isEmpty());
        // Removes the blocking folder and restores the original file before the final read.
        QVERIFY(QDir(hive.FilePath()).removeRecursively());
        QVERIFY(QFile::rename(aside, hive.FilePath()));
        QCOMPARE(registry.ReadString("Kept"), QStringLiteral("old"));
    }

    // A regular file named not-a-folder sits where the config path needs a directory, so making
    // the folder fails with ENOTDIR. LastErrorText must be the system's own text for that error.
    void FolderThatCannotBeMadeReportsTheSystemMessage()
    {
        QTemporaryDir folder;
        QFile blocker(folder.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TRegistryHives hives(folder.filePath("not-a-folder/config"));
        TRegistry registry(hives, TRegRoot::CurrentUser);
        QVERIFY(!registry.OpenKey("\\Software\\X", true));
        QCOMPARE(registry.LastErrorText(), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
        // The key does not exist either, so an open without create fails as well.
        QVERIFY(!registry.OpenKey("\\Software\\X", false));
    }
};

// Chooses the role before any QCoreApplication or QTest setup: a process started with
// ORV_CHILD_DIR set runs RunChild and exits with its code.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet("ORV_CHILD_DIR"))
        return RunChild();
    QCoreApplication app(argc, argv);
    TestHiveFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hivefile.moc"
