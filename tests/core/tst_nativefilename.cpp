/*
 * Tests the byte-exact file name layer. DecodeFileName and EncodeFileName turn raw names into
 * QStrings and back, including names that are not valid UTF-8, and the native functions list,
 * stat, open, rename, remove and trash files by those bytes. WriteRaw and RawExists use POSIX
 * calls on raw byte paths, so each check bypasses Qt's own name conversion. The trash case checks
 * the moved file under the TTemporaryTrash fixture's Files and Info folders.
 */
#include "core/nativefilename.h"
#include "support/trashfixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

namespace {

// Writes a file whose name is the given bytes, bypassing Qt's name conversion.
bool WriteRaw(const QByteArray& path, const QByteArray& contents)
{
    // O_TRUNC empties any existing file, and 0644 gives the owner read and write and everyone else
    // read.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure, but close still runs and must also succeed.
    const bool ok = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    return ::close(fd) == 0 && ok;
}

bool RawExists(const QByteArray& path)
{
    return ::access(path.constData(), F_OK) == 0;
}

QStringList Names(const std::vector<TNativeFileInfo>& files)
{
    QStringList names;
    for (const TNativeFileInfo& file : files)
        names << file.Name;
    // Sorting makes the result independent of the order the file system lists names in.
    names.sort();
    return names;
}

} // namespace

class TestNativeFileName : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void invalidNamesOnDisk();
    void listingKeepsOnlyFiles();
    void filesVanishingDuringTheListing();
    void unreadableFolder();
    void moveToTrashKeepsTheBytes();
};

void TestNativeFileName::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ascii") << QByteArray("a.jpg") << "a.jpg" << true;
    QTest::newRow("two-byte") << QByteArray("\xc3\xa9t\xc3\xa9.png") << QString::fromUtf8("\xc3\xa9t\xc3\xa9.png") << true;
    QTest::newRow("four-byte") << QByteArray("\xf0\x9f\x98\x80.gif") << QString::fromUtf8("\xf0\x9f\x98\x80.gif") << true;
    // Each byte outside valid UTF-8 becomes one code unit equal to 0xDC00 plus the byte, so 0xFF
    // becomes 0xDCFF here, and encoding gives back that exact byte.
    QTest::newRow("stray bytes") << QByteArray("a\xff\xfe.jpg") << QStringLiteral("a\xdcff\xdcfe.jpg") << false;
    QTest::newRow("latin-1") << QByteArray("caf\xe9.jpg") << QStringLiteral("caf\xdce9.jpg") << false;
    // A sequence cut off at the end, an overlong form and an encoded surrogate are all escaped
    // byte by byte, just like stray bytes.
    QTest::newRow("cut short") << QByteArray("x\xe2\x82") << QStringLiteral("x\xdce2\xdc82") << false;
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\xdcc0\xdcaf") << false;
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\xdced\xdca0\xdc80") << false;
    // After a stray byte, decoding starts again, so the valid sequence that follows yields its
    // normal character.
    QTest::newRow("valid after invalid") << QByteArray("\xff\xc3\xa9") << QStringLiteral("\xdcff\x00e9") << false;
}

void TestNativeFileName::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(DecodeFileName(bytes), text);
    QCOMPARE(EncodeFileName(text), bytes);
    // For valid names the result also equals Qt's own encoding.
    if (valid)
        QCOMPARE(EncodeFileName(text), QFile::encodeName(text));
}

void TestNativeFileName::invalidNamesOnDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(WriteRaw(folder + "/a\xff\xfe.jpg", "picture bytes"));

    std::vector<TNativeFileInfo> files;
    QVERIFY(ListFolderFiles(dir.path(), files));
    // The one file is listed under its escaped Name, and joining that Name to the folder encodes
    // back to the original bytes.
    QCOMPARE(files.size(), size_t(1));
    const QString path = dir.path() + QLatin1Char('/') + files[0].Name;
    QCOMPARE(EncodeFileName(path), folder + "/a\xff\xfe.jpg");
    // 13 is the length of "picture bytes".
    QCOMPARE(files[0].Size, qint64(13));

    TNativeFileInfo info;
    QVERIFY(NativeFileInfo(path, info));
    QCOMPARE(info.Name, files[0].Name);
    QCOMPARE(info.Size, qint64(13));
    QVERIFY(info.IsFile);
    QVERIFY(info.Modified.isValid() && info.Created.isValid());

    QFile file;
    QVERIFY(OpenFileForReading(file, path));
    QCOMPARE(file.readAll(), QByteArray("picture bytes"));
    file.close();

    // The target name has its own invalid byte, so the rename must encode both names.
    const QString renamed = DecodeFileName(folder + "/b\x80.jpg");
    QVERIFY(NativeRenameFile(path, renamed));
    QVERIFY(!RawExists(folder + "/a\xff\xfe.jpg"));
    QVERIFY(RawExists(folder + "/b\x80.jpg"));
    QVERIFY(NativeFileExists(renamed));
    QVERIFY(NativeIsFile(renamed) && !NativeIsFolder(renamed));
    QVERIFY(::mkdir(folder + "/dir\xff", 0755) == 0);
    QVERIFY(NativeIsFolder(DecodeFileName(folder + "/dir\xff")));
    QVERIFY(!NativeIsFile(DecodeFileName(folder + "/dir\xff")));

    QVERIFY(NativeRemoveFile(renamed));
    QVERIFY(!RawExists(folder + "/b\x80.jpg"));
    QString error;
    // Removing a file that is already gone fails and fills in the error text.
    QVERIFY(!NativeRemoveFile(renamed, &error));
    QVERIFY(!error.isEmpty());
    // A failed open leaves the QFile closed.
    QVERIFY(!OpenFileForReading(file, renamed, &error));
    QVERIFY(!file.isOpen());
    QVERIFY(RemoveTreeByBytes(folder)); // Qt's own removal leaves "dir\xff" behind
}

void TestNativeFileName::listingKeepsOnlyFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(WriteRaw(folder + "/plain.jpg", "1"));
    QVERIFY(WriteRaw(folder + "/.hidden.jpg", "1"));
    QVERIFY(::mkdir(folder + "/sub.jpg", 0755) == 0);
    // The links are one to a file, one dangling, one to itself and one to a folder.
    QVERIFY(::symlink("plain.jpg", folder + "/link.jpg") == 0);
    QVERIFY(::symlink("missing.jpg", folder + "/dangling.jpg") == 0);
    QVERIFY(::symlink("loop.jpg", folder + "/loop.jpg") == 0);
    QVERIFY(::symlink("sub.jpg", folder + "/folderlink.jpg") == 0);

    std::vector<TNativeFileInfo> files;
    QVERIFY(ListFolderFiles(dir.path(), files));
    // Only the regular file and the link to a file are listed, which leaves out the hidden file,
    // the folder, the dangling and looping links and the link to a folder.
    QCOMPARE(Names(files), (QStringList{"link.jpg", "plain.jpg"}));

    files.clear();
    // The optional filter is given each name and keeps only those it returns true for.
    QVERIFY(ListFolderFiles(dir.path(), files, nullptr, [](const QString& name) { return name.startsWith('p'); }));
    QCOMPARE(Names(files), QStringList{"plain.jpg"});
}

void TestNativeFileName::filesVanishingDuringTheListing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        QVERIFY(WriteRaw(QFile::encodeName(dir.filePath(name)), "1"));
    // Whichever file is seen first, the other two are gone before their details are read.
    std::vector<TNativeFileInfo> files;
    QString first;
    QVERIFY(ListFolderFiles(dir.path(), files, nullptr, [&](const QString& name) {
        if (first.isEmpty()) {
            first = name;
            for (const char* other : {"a.jpg", "b.jpg", "c.jpg"})
                if (name != QLatin1String(other))
                    QFile::remove(dir.filePath(other));
        }
        return true;
    }));
    // Files that vanish before their details are read are skipped, and the listing still succeeds.
    QCOMPARE(Names(files), QStringList{first});
}

void TestNativeFileName::unreadableFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::vector<TNativeFileInfo> files;
    QString error;
    const QString missing = dir.filePath("gone");
    QVERIFY(!ListFolderFiles(missing, files, &error));
    // The error text names the folder that could not be read.
    QVERIFY2(error.contains(missing), qPrintable(error));
    // Nothing is added to the list when listing fails.
    QVERIFY(files.empty());

    if (::geteuid() == 0)
        return; // permissions do not stop root
    const QString locked = dir.filePath("locked");
    QVERIFY(QDir().mkdir(locked));
    // Mode 0 stops even the owner from listing the folder, and the mode is set back afterwards so
    // QTemporaryDir can delete it.
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
    error.clear();
    QVERIFY(!ListFolderFiles(locked, files, &error));
    QVERIFY(error.contains(locked));
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

void TestNativeFileName::moveToTrashKeepsTheBytes()
{
    const TTemporaryTrash trash;
    QTemporaryDir dir;
    QVERIFY(trash.IsValid() && dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(WriteRaw(folder + "/a\xff.bmp", "bytes"));
    const QString path = DecodeFileName(folder + "/a\xff.bmp");
    QString error;
    QVERIFY2(NativeMoveToTrash(path, &error), qPrintable(error));
    QVERIFY(!RawExists(folder + "/a\xff.bmp"));
    // The trashed file keeps its raw name, and its info record is that name plus ".trashinfo".
    QVERIFY(RawExists(trash.Files() + "/a\xff.bmp"));
    QVERIFY(RawExists(trash.Info() + "/a\xff.bmp.trashinfo"));
    // Moving the now-missing file a second time fails and fills in the error text.
    QVERIFY(!NativeMoveToTrash(path, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestNativeFileName)
#include "tst_nativefilename.moc"
