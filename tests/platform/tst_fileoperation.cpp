/*
 * Runs TFileOperation copies and moves between two fresh folders and checks the files on disk
 * afterwards: contents, which names exist and whether sources survive. It also checks the
 * operation's progress, errors and cancel state. The helpers work on raw byte paths through POSIX
 * calls, so names that are not valid UTF-8 pass through untouched. init rebuilds from/ and to/
 * before each test; a test builds an operation, may install a collision handler, calls Run and
 * then inspects the result.
 */
#include "platform/fileops/fileoperation.h"
#include "support/testfiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

Q_DECLARE_METATYPE(orv::TCollisionChoice)

namespace {

bool WriteFile(const QByteArray& path, const QByteArray& bytes)
{
    // Returns false when the file cannot be opened, when fewer bytes are written than asked, or
    // when close fails, so a failed setup stops the test at its QVERIFY.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

QByteArray ReadFile(const QByteArray& path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY);
    // A marker in place of content, so comparing a missing file with any expected bytes fails and
    // shows why.
    if (fd < 0)
        return "<missing>";
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

bool Exists(const QByteArray& path)
{
    struct stat info {};
    // lstat does not follow links, so a link counts by itself even if it points nowhere.
    return ::lstat(path.constData(), &info) == 0;
}

// Every name in a folder, hidden ones included, sorted.
QList<QByteArray> Names(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    // readdir gives no order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class TstFileOperation : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FRoot;
    QByteArray FFrom;
    QByteArray FTo;

    QByteArray From(const QByteArray& name) const { return FFrom + '/' + name; }
    QByteArray To(const QByteArray& name) const { return FTo + '/' + name; }

private slots:
    void init()
    {
        QVERIFY(FRoot.isValid());
        const QByteArray root = QFile::encodeName(FRoot.path());
        // mkdir fails on an existing folder, so the folders a previous test filled must be removed
        // before they are made again.
        RemoveTreeByBytes(root + "/from");
        RemoveTreeByBytes(root + "/to");
        FFrom = root + "/from";
        FTo = root + "/to";
        QVERIFY(::mkdir(FFrom.constData(), 0755) == 0);
        QVERIFY(::mkdir(FTo.constData(), 0755) == 0);
    }

    void copiesManyFilesWithProgressAndKeepsTheSources()
    {
        QList<QByteArray> sources;
        for (int i = 0; i < 20; ++i) {
            const QByteArray name = "photo" + QByteArray::number(i) + ".jpg";
            // Each file differs in size (10000 + i bytes) and in filler letter, so a mixed-up copy
            // would show in the content check.
            QVERIFY(WriteFile(From(name), QByteArray(10000 + i, char('a' + i))));
            sources << From(name);
        }
        // The target is given with a trailing slash here, unlike the other tests.
        TFileOperation operation(TFileOperation::TKind::Copy, sources, FTo + '/');
        QSignalSpy progress(&operation, &TFileOperation::Progress);
        operation.Run();
        QVERIFY(operation.Succeeded());
        QVERIFY(!progress.isEmpty());
        // The last progress signal must report all bytes as its first argument and all 20 files as
        // its third.
        QCOMPARE(progress.last().at(0).toLongLong(), operation.TotalBytes());
        QCOMPARE(progress.last().at(2).toInt(), 20);
        QCOMPARE(operation.Done().size(), 20);
        for (int i = 0; i < 20; ++i) {
            const QByteArray name = "photo" + QByteArray::number(i) + ".jpg";
            QCOMPARE(ReadFile(To(name)), QByteArray(10000 + i, char('a' + i)));
            QVERIFY(Exists(From(name)));
        }
        QCOMPARE(Names(FTo).size(), 20); // no temporary left behind
    }

    void movesWithinOneFileSystem()
    {
        QVERIFY(WriteFile(From("a.png"), "pixels"));
        TFileOperation operation(TFileOperation::TKind::Move, {From("a.png")}, FTo);
        operation.Run();
        QVERIFY(operation.Succeeded());
        QVERIFY(!Exists(From("a.png")));
        QCOMPARE(ReadFile(To("a.png")), QByteArray("pixels"));
    }

    void movesAcrossFileSystemsByCopyCheckAndDelete()
    {
        // /dev/shm is a memory file system of its own on most systems.
        QTemporaryDir other(QStringLiteral("/dev/shm/orvmove-XXXXXX"));
        // Skips unless the temporary folder and the source lie on different devices, since only
        // then can the move not simply rename the file in place.
        struct stat a {}, b {};
        if (!other.isValid() || ::stat(FFrom.constData(), &a) != 0
            || ::stat(QFile::encodeName(other.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
            QSKIP("no second file system at hand");
        QVERIFY(WriteFile(From("far.jpg"), QByteArray(300000, 'x')));
        TFileOperation operation(TFileOperation::TKind::Move, {From("far.jpg")}, QFile::encodeName(other.path()));
        operation.Run();
        QVERIFY2(operation.Succeeded(), qPrintable(operation.Errors().join('\n')));
        QVERIFY(!Exists(From("far.jpg")));
        QCOMPARE(ReadFile(QFile::encodeName(other.path()) + "/far.jpg"), QByteArray(300000, 'x'));
        // One name only: the copy step left no temporary file beside far.jpg.
        QCOMPARE(Names(QFile::encodeName(other.path())).size(), 1);
    }

    void collision_data()
    {
        // kind is carried as an int and cast back to TFileOperation::TKind in collision().
        QTest::addColumn<int>("kind");
        QTest::addColumn<orv::TCollisionChoice>("choice");
        QTest::addColumn<QByteArray>("expectedTarget");
        QTest::addColumn<QList<QByteArray>>("expectedNames");
        QTest::addColumn<bool>("sourceKept");
        const QByteArray copy = "new";
        const int Copy = int(TFileOperation::TKind::Copy);
        const int Move = int(TFileOperation::TKind::Move);
        // Each row starts from a.jpg holding "new" in from/ and "old" in to/. Replace overwrites
        // the target, Skip and Cancel leave it, and KeepBoth writes the source beside it as
        // a(2).jpg. A move removes the source only when it actually wrote it.
        QTest::newRow("copy replace") << Copy << TCollisionChoice::Replace << copy << QList<QByteArray>{"a.jpg"} << true;
        QTest::newRow("copy skip") << Copy << TCollisionChoice::Skip << QByteArray("old") << QList<QByteArray>{"a.jpg"} << true;
        QTest::newRow("copy keep both") << Copy << TCollisionChoice::KeepBoth << QByteArray("old")
                                        << QList<QByteArray>{"a(2).jpg", "a.jpg"} << true;
        QTest::newRow("copy cancel") << Copy << TCollisionChoice::Cancel << QByteArray("old") << QList<QByteArray>{"a.jpg"} << true;
        QTest::newRow("move replace") << Move << TCollisionChoice::Replace << copy << QList<QByteArray>{"a.jpg"} << false;
        QTest::newRow("move skip") << Move << TCollisionChoice::Skip << QByteArray("old") << QList<QByteArray>{"a.jpg"} << true;
        QTest::newRow("move keep both") << Move << TCollisionChoice::KeepBoth << QByteArray("old")
                                        << QList<QByteArray>{"a(2).jpg", "a.jpg"} << false;
    }

    void collision()
    {
        QFETCH(int, kind);
        QFETCH(orv::TCollisionChoice, choice);
        QFETCH(QByteArray, expectedTarget);
        QFETCH(QList<QByteArray>, expectedNames);
        QFETCH(bool, sourceKept);
        QVERIFY(WriteFile(From("a.jpg"), "new"));
        QVERIFY(WriteFile(To("a.jpg"), "old"));
        TFileOperation operation(TFileOperation::TKind(kind), {From("a.jpg")}, FTo);
        QList<QByteArray> asked;
        // The handler records each question and gives the row's choice without applying it to
        // later files; there is only one collision, so exactly one question is expected.
        operation.SetCollisionHandler([&](const QByteArray& source, const QByteArray& target) {
            asked << source << target;
            return TCollisionAnswer{choice, false};
        });
        operation.Run();
        QCOMPARE(asked, (QList<QByteArray>{From("a.jpg"), To("a.jpg")}));
        QCOMPARE(ReadFile(To("a.jpg")), expectedTarget);
        QCOMPARE(Names(FTo), expectedNames);
        QCOMPARE(Exists(From("a.jpg")), sourceKept);
        // Only the Cancel row marks the operation cancelled; Skip does not.
        QCOMPARE(operation.WasCancelled(), choice == TCollisionChoice::Cancel);
        if (choice == TCollisionChoice::KeepBoth)
            QCOMPARE(ReadFile(To("a(2).jpg")), QByteArray("new"));
    }

    void applyToAllAsksOnce()
    {
        for (const QByteArray name : {"a.jpg", "b.jpg", "c.jpg"}) {
            QVERIFY(WriteFile(From(name), "new " + name));
            QVERIFY(WriteFile(To(name), "old"));
        }
        TFileOperation operation(TFileOperation::TKind::Copy, {From("a.jpg"), From("b.jpg"), From("c.jpg")}, FTo);
        int questions = 0;
        // The second field true makes the first answer stand for every later collision, so three
        // collisions bring one question and the last file is still replaced.
        operation.SetCollisionHandler([&](const QByteArray&, const QByteArray&) {
            ++questions;
            return TCollisionAnswer{TCollisionChoice::Replace, true};
        });
        operation.Run();
        QCOMPARE(questions, 1);
        QCOMPARE(ReadFile(To("c.jpg")), QByteArray("new c.jpg"));
    }

    void copyIntoItsOwnFolderKeepsBoth()
    {
        QVERIFY(WriteFile(From("a.jpg"), "one"));
        // The target folder is the source's own folder, so source and target are the same file;
        // the result shows both copies instead of the Replace answer being applied.
        TFileOperation operation(TFileOperation::TKind::Copy, {From("a.jpg")}, FFrom);
        operation.SetCollisionHandler([](const QByteArray&, const QByteArray&) {
            return TCollisionAnswer{TCollisionChoice::Replace, false}; // never asked
        });
        operation.Run();
        QCOMPARE(Names(FFrom), (QList<QByteArray>{"a(2).jpg", "a.jpg"}));
    }

    void cancelLeavesNoHalfFile()
    {
        // 64 << 20 is 67108864 bytes, so the copy reports progress before it ends.
        QVERIFY(WriteFile(From("big.tif"), QByteArray(64 << 20, 'b')));
        TFileOperation operation(TFileOperation::TKind::Copy, {From("big.tif")}, FTo);
        // Cancelled from the worker itself after its first chunk, so the copy is surely half done.
        connect(&operation, &TFileOperation::Progress, &operation, [&] { operation.Cancel(); }, Qt::DirectConnection);
        operation.Run();
        // A cancel mid-copy must leave neither the half-written target nor a temporary in to/, and
        // must leave the source untouched.
        QVERIFY(operation.WasCancelled());
        QVERIFY(!operation.Succeeded());
        QCOMPARE(Names(FTo), QList<QByteArray>{});
        QVERIFY(Exists(From("big.tif")));
    }

    void folderInTheWayKeepsTheSourceAndReports_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("copy") << int(TFileOperation::TKind::Copy);
        QTest::newRow("move") << int(TFileOperation::TKind::Move);
    }

    void folderInTheWayKeepsTheSourceAndReports()
    {
        QFETCH(int, kind);
        QVERIFY(WriteFile(From("a.jpg"), "mine"));
        QVERIFY(WriteFile(From("b.jpg"), "other"));
        // A folder named a.jpg sits where the first file would go. It is reported as one error
        // naming a.jpg, b.jpg still goes through, and for a move the source is kept.
        QVERIFY(::mkdir(To("a.jpg").constData(), 0755) == 0);
        TFileOperation operation(TFileOperation::TKind(kind), {From("a.jpg"), From("b.jpg")}, FTo);
        operation.Run();
        QVERIFY(!operation.Succeeded());
        QCOMPARE(operation.Errors().size(), 1);
        QVERIFY2(operation.Errors().first().contains(QStringLiteral("a.jpg")), qPrintable(operation.Errors().first()));
        QCOMPARE(ReadFile(From("a.jpg")), QByteArray("mine"));
        QCOMPARE(ReadFile(To("b.jpg")), QByteArray("other")); // the rest went on
        // a.jpg in to/ is still the folder that was in the way.
        QCOMPARE(Names(FTo), (QList<QByteArray>{"a.jpg", "b.jpg"}));
    }

    void targetFolderThatCannotBeWrittenReports()
    {
        QVERIFY(WriteFile(From("a.jpg"), "mine"));
        // The target path is a regular file, not a folder: one error, the source kept, and the
        // file's content unchanged.
        QVERIFY(WriteFile(To("file"), "not a folder"));
        TFileOperation operation(TFileOperation::TKind::Copy, {From("a.jpg")}, To("file"));
        operation.Run();
        QCOMPARE(operation.Errors().size(), 1);
        QVERIFY(Exists(From("a.jpg")));
        QCOMPARE(ReadFile(To("file")), QByteArray("not a folder"));
    }

    void nonUtf8NamesKeepTheirBytes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("copy") << int(TFileOperation::TKind::Copy);
        QTest::newRow("move") << int(TFileOperation::TKind::Move);
    }

    void nonUtf8NamesKeepTheirBytes()
    {
        QFETCH(int, kind);
        const QByteArray name = "caf\xe9 \xff.jpg"; // Latin-1 bytes: not UTF-8
        QVERIFY(WriteFile(From(name), "bytes"));
        QVERIFY(WriteFile(To(name), "old"));
        TFileOperation operation(TFileOperation::TKind(kind), {From(name)}, FTo);
        // KeepBoth forces a new name to be built from the raw bytes: the (2) goes before .jpg and
        // the other bytes stay as they were.
        operation.SetCollisionHandler([](const QByteArray&, const QByteArray&) {
            return TCollisionAnswer{TCollisionChoice::KeepBoth, false};
        });
        operation.Run();
        QVERIFY(operation.Succeeded());
        QCOMPARE(ReadFile(To("caf\xe9 \xff(2).jpg")), QByteArray("bytes"));
        QCOMPARE(ReadFile(To(name)), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TstFileOperation)
#include "tst_fileoperation.moc"
