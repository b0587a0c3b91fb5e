/*
 * Tests MoveToTrash against a TTemporaryTrash. Files are named by raw bytes through POSIX calls,
 * so names that are not UTF-8 reach the code unchanged. init makes a fresh trash and scratch
 * folder before each test and cleanup removes both, so every test starts with an empty trash. The
 * tests check the .trashinfo contents, name clashes, a refused move, a missing file, and a file on
 * another file system going to that disk's own trash.
 */
#include "platform/shell/trash.h"
#include "support/trashfixture.h"

#include <QDateTime>
#include <QtTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

namespace {

// Creates or truncates the file with mode 0644; returns true only when one write call took the
// whole content and close succeeded.
bool WriteBytes(const QByteArray& path, const QByteArray& content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure; nothing retries the rest.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // close runs even after a failed write, and its result is checked as well.
    return ::close(fd) == 0 && written;
}

QByteArray ReadBytes(const QByteArray& path)
{
    QFile file;
    // Opened with open() on the byte path so that QFile never converts the name; AutoCloseHandle
    // makes file close the descriptor.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray();
    return file.readAll();
}

bool Exists(const QByteArray& path)
{
    struct stat st;
    // lstat, not stat, so a dangling symbolic link still counts as existing.
    return ::lstat(path.constData(), &st) == 0;
}

// The names in a folder, by their bytes.
QList<QByteArray> NamesIn(const QByteArray& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    ::closedir(dir);
    // Sorted so that comparisons with expected lists do not depend on readdir's order.
    std::sort(names.begin(), names.end());
    return names;
}

// The value of key in a .trashinfo file.
QByteArray InfoValue(const QByteArray& info, const QByteArray& key)
{
    // Returns the value of the first line that starts with key=, so "Path=/a%20b" gives "/a%20b";
    // an absent key gives an empty value.
    for (const QByteArray& line : info.split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return QByteArray();
}

} // namespace

// Moving files to the freedesktop trash by their exact bytes.
class TestTrash : public QObject {
    Q_OBJECT

    std::unique_ptr<TTemporaryTrash> FTrash;
    // Both are re-created in init for each test; cleanup resets the folder first, then the trash.
    std::unique_ptr<QTemporaryDir> FFolder;

    // Joins the encoded folder path with the raw name bytes, so the name itself is never
    // converted.
    QByteArray InFolder(const QByteArray& name) const { return QFile::encodeName(FFolder->path()) + '/' + name; }

private slots:
    void init()
    {
        FTrash = std::make_unique<TTemporaryTrash>();
        FFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(FTrash->IsValid() && FFolder->isValid());
    }

    void cleanup()
    {
        // The scratch folder's contents are removed by their bytes before the QTemporaryDir object
        // is dropped.
        RemoveTreeByBytes(QFile::encodeName(FFolder->path()));
        FFolder.reset();
        FTrash.reset();
    }

    void ANameThatIsNotUtf8GoesToTheHomeTrashWithItsInfo()
    {
        const QByteArray name = "caf\xe9 50% [1].jpg"; // Latin-1: not valid UTF-8
        const QByteArray path = InFolder(name);
        QVERIFY(WriteBytes(path, "picture"));
        // One second of slack on each side lets a DeletionDate written in whole seconds fall
        // inside the window.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QString error;
        QByteArray trashedPath;
        QVERIFY2(MoveToTrash(path, &error, &trashedPath), qPrintable(error));

        QVERIFY(!Exists(path));
        QCOMPARE(NamesIn(FTrash->Files()), QList<QByteArray>{name});
        QCOMPARE(trashedPath, FTrash->Files() + '/' + name);
        QCOMPARE(ReadBytes(trashedPath), QByteArray("picture"));
        QCOMPARE(NamesIn(FTrash->Info()), QList<QByteArray>{name + ".trashinfo"});
        const QByteArray info = ReadBytes(FTrash->Info() + '/' + name + ".trashinfo");
        QVERIFY2(info.startsWith("[Trash Info]\n"), info.constData());
        const QByteArray recorded = InfoValue(info, "Path");
        // Path is percent-encoded byte by byte: 0xE9 becomes %E9, a space %20, % itself %25, and
        // the brackets %5B and %5D.
        QVERIFY2(recorded.contains("caf%E9%2050%25%20%5B1%5D.jpg"), recorded.constData());
        // Decoding gives back exactly the original byte path.
        QCOMPARE(QByteArray::fromPercentEncoding(recorded), path);
        const QDateTime deleted = QDateTime::fromString(QString::fromLatin1(InfoValue(info, "DeletionDate")), Qt::ISODate);
        QVERIFY(deleted.isValid());
        QVERIFY(deleted >= before && deleted <= QDateTime::currentDateTime().addSecs(1));
    }

    void ANameTakenInTheTrashGetsAnotherOne()
    {
        QTemporaryDir other;
        const QByteArray first = InFolder("a.jpg");
        const QByteArray second = QFile::encodeName(other.path()) + "/a.jpg";
        const QByteArray third = InFolder("a");
        QVERIFY(WriteBytes(first, "1") && WriteBytes(second, "2") && WriteBytes(third, "3"));
        // A file left in the trash without its info file keeps its name too.
        QVERIFY(MoveToTrash(third));
        // Deleting the info file leaves "a" in files/ with no info, and that name must still count
        // as taken.
        QVERIFY(::unlink((FTrash->Info() + "/a.trashinfo").constData()) == 0);
        QVERIFY(WriteBytes(InFolder("a"), "4"));

        // first gets a.jpg; second, from another folder, becomes a(2).jpg, with the number before
        // the extension; the new "a" finds the orphan and gets a(2).
        QVERIFY(MoveToTrash(first));
        QVERIFY(MoveToTrash(second));
        QVERIFY(MoveToTrash(InFolder("a")));
        QCOMPARE(ReadBytes(FTrash->Files() + "/a.jpg"), QByteArray("1"));
        QCOMPARE(ReadBytes(FTrash->Files() + "/a(2).jpg"), QByteArray("2"));
        QCOMPARE(ReadBytes(FTrash->Files() + "/a(2)"), QByteArray("4"));
        const QByteArray info = ReadBytes(FTrash->Info() + "/a(2).jpg.trashinfo");
        QCOMPARE(QByteArray::fromPercentEncoding(InfoValue(info, "Path")), second);
        // The orphan's info file stays absent; nothing re-creates it.
        QVERIFY(!Exists(FTrash->Info() + "/a.trashinfo"));
    }

    void AReadOnlyFolderKeepsItsFileAndLeavesNoInfo()
    {
        const QByteArray path = InFolder("kept\xff.png");
        QVERIFY(WriteBytes(path, "picture"));
        const QByteArray folder = QFile::encodeName(FFolder->path());
        // 0555 removes the folder's write bit, so the file cannot be unlinked from it.
        QVERIFY(::chmod(folder.constData(), 0555) == 0);
        QString error;
        bool moved = false;
        {
            // The move runs only while obey is alive, inside this block.
            const TObeyFilePermissions obey;
            QVERIFY(obey.Active());
            moved = MoveToTrash(path, &error);
        }
        ::chmod(folder.constData(), 0755);
        QVERIFY(!moved);
        // The error carries the system's text for EACCES; the checks below require the file to
        // stay in place and the trash to stay empty.
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(error));
        QCOMPARE(ReadBytes(path), QByteArray("picture"));
        QVERIFY(NamesIn(FTrash->Info()).isEmpty());
        QVERIFY(NamesIn(FTrash->Files()).isEmpty());
    }

    void AMissingFileIsReported()
    {
        QString error;
        QVERIFY(!MoveToTrash(InFolder("gone.jpg"), &error));
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(error));
    }

    void AFileOnAnotherDiskGoesToTheTrashAtItsTop()
    {
        // /dev/shm is a memory file system on most systems: a disk apart from the temporary folder.
        struct stat shm;
        struct stat data;
        // The top of the home trash's disk is the Files path up to "/Trash"; the test is skipped
        // unless /dev/shm exists, is writable and lies on another device.
        if (::stat("/dev/shm", &shm) != 0 || ::stat(FTrash->Files().left(FTrash->Files().lastIndexOf("/Trash")).constData(), &data) != 0
            || shm.st_dev == data.st_dev || ::access("/dev/shm", W_OK) != 0)
            QSKIP("no second writable file system at /dev/shm");
        // realpath resolves /dev/shm to its real directory and returns memory from malloc, which
        // is freed right after copying.
        char* real = ::realpath("/dev/shm", nullptr);
        const QByteArray top(real);
        std::free(real);
        // The per-user trash at a disk's top is named .Trash- followed by the user's numeric id.
        const QByteArray ownTrash = top + "/.Trash-" + QByteArray::number(::getuid());
        if (Exists(ownTrash))
            QSKIP("a trash of this user is already there; it is left alone");
        QTemporaryDir folder(QFile::decodeName(top) + QStringLiteral("/orvtrash-XXXXXX"));
        QVERIFY(folder.isValid());
        const QByteArray path = QFile::encodeName(folder.path()) + "/far\xfe.jpg";
        QVERIFY(WriteBytes(path, "far"));
        QString error;
        const bool moved = MoveToTrash(path, &error);
        const QByteArray name = "far\xfe.jpg";
        const QByteArray info = ReadBytes(ownTrash + "/info/" + name + ".trashinfo");
        const QByteArray content = ReadBytes(ownTrash + "/files/" + name);
        struct stat trash;
        // The top trash must be readable, writable and searchable by its owner only: mode 0700.
        const bool trashIsPrivate = ::stat(ownTrash.constData(), &trash) == 0 && (trash.st_mode & 0777) == 0700;
        // Everything is read and the trash is removed before any check, so a failed check leaves
        // nothing behind in /dev/shm.
        RemoveTreeByBytes(ownTrash);
        QVERIFY2(moved, qPrintable(error));
        QVERIFY(trashIsPrivate);
        QCOMPARE(content, QByteArray("far"));
        // Relative to the top of its disk, as the top's trash records paths.
        QCOMPARE(QByteArray::fromPercentEncoding(InfoValue(info, "Path")),
                 QFile::encodeName(folder.path()).mid(top.size() + 1) + '/' + name);
        // The home trash must stay empty when the file went to the other disk.
        QVERIFY(NamesIn(FTrash->Files()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTrash)
#include "tst_trash.moc"
