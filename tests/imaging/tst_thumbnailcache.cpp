/*
 * Checks the thumbnail cache laid out by the freedesktop thumbnail specification. Entries are
 * named by the MD5 of the file URI under normal or large, carry text fields for URI, modification
 * time and size, and have private permissions; unreadable files get fail entries. Each test gets
 * its own cache root from init, while source pictures share one temporary folder. Save writes a
 * picture under any byte name, and Entries lists what the cache wrote. The cache must still hand
 * out thumbnails when its folders cannot be written, and must not cache files that lie inside it.
 */
#include "support/testfiles.h"
#include "support/testpictures.h"
#include "core/nativefilename.h"
#include "imaging/imageio.h"
#include "imaging/thumbnailcache.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QImageReader>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace orv;

namespace {

// Whether the lookup worked is ignored; the tests only call this on files they have just made.
TNativeFileInfo Info(const QString& path)
{
    TNativeFileInfo info;
    NativeFileInfo(path, info);
    return info;
}

// Moves the file's modification time by seconds, as an edit a while later would.
bool ShiftModified(const QString& path, int seconds)
{
    const qint64 modified = Info(path).Modified.toSecsSinceEpoch() + seconds;
    // Access and modification times both get the shifted second with zero nanoseconds, so the
    // change is in whole seconds, as Thumb::MTime stores it.
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    // AT_FDCWD with flags 0 resolves the path like a plain open: relative to the working folder
    // and through symbolic links.
    return ::utimensat(AT_FDCWD, EncodeFileName(path).constData(), times, 0) == 0;
}

QString Text(const QString& entry, const char* key)
{
    QFile file;
    if (!OpenFileForReading(file, entry))
        return QStringLiteral("(no entry)");
    // QImageReader::text() cuts keys at their first colon; the image keeps them whole.
    return QImageReader(&file, "png").read().text(QLatin1String(key));
}

bool IsBlue(const QImage& image)
{
    // Pixel (2, 2) is sampled, and a null image counts as not blue.
    return !image.isNull() && qBlue(image.pixel(2, 2)) > 200 && qRed(image.pixel(2, 2)) < 50;
}

} // namespace

class TestThumbnailCache : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    // Cache root for the current test. It does not exist until the cache writes there.
    QString FRoot;
    // Counts roots so that every test and every data row gets a fresh one.
    int FRoots = 0;

    // Saves a picture under name's exact bytes (Qt's writers cannot reach every name).
    QString Save(const QByteArray& name, const QImage& image)
    {
        // The picture is written under a plain name and then renamed. This lets the final name be
        // any bytes and replaces a file already there.
        const QString saved = FFolder.filePath(QStringLiteral("saving.png"));
        const QString path = DecodeFileName(QFile::encodeName(FFolder.path()) + '/' + name);
        return SavePicture(saved, TPicture{image, {}}) && NativeRenameFile(saved, path) ? path : QString();
    }

    QStringList Entries() const
    {
        QStringList entries;
        // Hidden files and subfolders are included, so fail entries and anything half-written show
        // up. A root that is missing or is a file lists nothing.
        QDirIterator it(FRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
        return entries;
    }

private slots:
    void init()
    {
        // init runs before every test function and every data row, so each one starts with an
        // empty cache.
        FRoot = FFolder.filePath(QStringLiteral("cache%1").arg(++FRoots));
    }

    // Removal goes by bytes, so names that are not UTF-8 are removed too.
    void cleanupTestCase() { RemoveTreeByBytes(QFile::encodeName(FFolder.path())); }

    void EntriesCarryTheFreedesktopFields_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("uriName");
        QTest::newRow("plain") << QByteArray("plain.png") << QByteArray("plain.png");
        // The URI percent-encodes bytes outside the safe set: the space as %20 and the accent's
        // two UTF-8 bytes as %C3%A9. In the last row the invalid byte, '#' and '%' become %FF, %23
        // and %25.
        QTest::newRow("space and accent") << QByteArray("a b\xc3\xa9.png") << QByteArray("a%20b%C3%A9.png");
        QTest::newRow("not UTF-8") << QByteArray("bad\xff#%.png") << QByteArray("bad%FF%23%25.png");
    }

    void EntriesCarryTheFreedesktopFields()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, uriName);
        const QString path = Save(name, Ramp(800, 600));
        QVERIFY(!path.isEmpty());
        const TThumbnailCache cache(FRoot);
        TPicture thumbnail;
        QString writeError;
        QVERIFY(cache.Thumbnail(path, 96, thumbnail, false, &writeError));
        QVERIFY2(writeError.isEmpty(), qPrintable(writeError));
        // 800 × 600 fitted to 96 gives 96 × 72. The stored entry checked below has the normal
        // size, 128 × 96.
        QCOMPARE(thumbnail.Image.size(), QSize(96, 72));

        // The temporary folder's path has no character that needs escaping.
        const QByteArray uri = "file://" + QFile::encodeName(FFolder.path()) + '/' + uriName;
        QCOMPARE(TThumbnailCache::FileUri(path), uri);
        // The entry's name is the hex MD5 of the URI bytes, under normal/ because a 96 cell fits
        // the 128 size.
        const QString entry = FRoot + QStringLiteral("/normal/")
            + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
        QCOMPARE(Entries(), QStringList{entry});
        QCOMPARE(Text(entry, "Thumb::URI"), QString::fromLatin1(uri));
        QCOMPARE(Text(entry, "Thumb::MTime"), QString::number(Info(path).Modified.toSecsSinceEpoch()));
        QCOMPARE(Text(entry, "Thumb::Size"), QString::number(Info(path).Size));
        QCOMPARE(QImage(entry).size(), QSize(128, 96));
        // Uncompressed text, where the strictest readers of the cache look for it.
        QFile png(entry);
        QVERIFY(png.open(QIODevice::ReadOnly));
        // The 22 bytes are the chunk type, the key, its NUL separator and the start of the URI, so
        // the field must sit in an uncompressed tEXt chunk.
        QVERIFY(png.readAll().contains(QByteArray("tEXtThumb::URI\0file://", 22)));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(entry).constData(), &st), 0);
        // Entries are 0600 and their folder 0700, as the specification asks of a private cache.
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(::stat(QFile::encodeName(FRoot + QStringLiteral("/normal")).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);

        // Found again, with the original's dimensions.
        TPicture found;
        QCOMPARE(cache.Find(path, Info(path), 96, found), TThumbnailCache::TFound::Thumbnail);
        // Find reports the original's 800 × 600, not the thumbnail's size.
        QCOMPARE(QSize(found.Params.Width, found.Params.Height), QSize(800, 600));
    }

    void StaleEntriesAreRemade_data()
    {
        QTest::addColumn<bool>("sameTime");
        QTest::newRow("modified later") << false;
        QTest::newRow("same time, other size") << true;
    }

    void StaleEntriesAreRemade()
    {
        QFETCH(bool, sameTime);
        const QString path = Save("stale.png", Flat(400, 300, qRgb(255, 0, 0)));
        const TThumbnailCache cache(FRoot);
        TPicture thumbnail;
        QVERIFY(cache.Thumbnail(path, 96, thumbnail));
        const qint64 modified = Info(path).Modified.toSecsSinceEpoch();

        // The replacement has another size in bytes and other dimensions, 300 × 200.
        QVERIFY(!Save("stale.png", Ramp(300, 200)).isEmpty());
        QVERIFY(Info(path).Size != Text(cache.EntryPath(path, 128), "Thumb::Size").toLongLong());
        // In the same-time row the shift puts the new file's time back on the cached one, so only
        // Thumb::Size can show that the entry is stale. In the other row the time moves 10 seconds
        // on.
        QVERIFY(ShiftModified(path, sameTime ? int(modified - Info(path).Modified.toSecsSinceEpoch()) : 10));
        QCOMPARE(cache.Find(path, Info(path), 96, thumbnail), TThumbnailCache::TFound::Nothing);
        QVERIFY(cache.Thumbnail(path, 96, thumbnail));
        // 300 × 200 fitted to 96 is 96 × 64. The remade 128 entry is 128 × 85, since 200 × 128 /
        // 300 = 85.3.
        QCOMPARE(thumbnail.Image.size(), QSize(96, 64));
        QCOMPARE(Text(cache.EntryPath(path, 128), "Thumb::MTime"), QString::number(Info(path).Modified.toSecsSinceEpoch()));
        QCOMPARE(QImage(cache.EntryPath(path, 128)).size(), QSize(128, 85));
    }

    void LargeCellsUseTheLargeEntries()
    {
        const QString path = Save("large.png", Ramp(1000, 500));
        const TThumbnailCache cache(FRoot);
        TPicture thumbnail;
        // A 200 cell is above the 128 normal size, so the entry goes under large at 256.
        QVERIFY(cache.Thumbnail(path, 200, thumbnail));
        QCOMPARE(thumbnail.Image.size(), QSize(200, 100));
        QCOMPARE(Entries(), QStringList{cache.EntryPath(path, 256)});
        // A smaller cell is served from the larger entry rather than made again.
        QCOMPARE(cache.Find(path, Info(path), 96, thumbnail), TThumbnailCache::TFound::Thumbnail);
        // Find returns the large entry as stored: 1000 × 500 fitted to 256 gives 256 × 128.
        QCOMPARE(thumbnail.Image.size(), QSize(256, 128));
    }

    void UnreadableFilesGetAFailEntry()
    {
        const QString path = FFolder.filePath(QStringLiteral("broken.jpg"));
        // Touch leaves an empty file, which cannot be read as a picture.
        QVERIFY(Touch(path));
        const TThumbnailCache cache(FRoot);
        TPicture thumbnail;
        QVERIFY(!cache.Thumbnail(path, 96, thumbnail));
        // Fail entries sit in a program-specific subfolder of fail/.
        QVERIFY(cache.FailEntryPath(path).startsWith(FRoot + QStringLiteral("/fail/orvella-")));
        QCOMPARE(Entries(), QStringList{cache.FailEntryPath(path)});
        QCOMPARE(Text(cache.FailEntryPath(path), "Thumb::URI"), QString::fromLatin1(TThumbnailCache::FileUri(path)));
        QCOMPARE(cache.Find(path, Info(path), 96, thumbnail), TThumbnailCache::TFound::Failure);

        // Once the file is readable (and so changed), it gets its thumbnail.
        QVERIFY(!Save("broken.jpg", Flat(40, 30, qRgb(0, 0, 255))).isEmpty());
        // The file's size is no longer zero, so the fail entry no longer matches and a real
        // thumbnail is made.
        QVERIFY(cache.Thumbnail(path, 96, thumbnail));
        QVERIFY(IsBlue(thumbnail.Image));
    }

    void ABlockedCacheStillGivesThumbnails_data()
    {
        QTest::addColumn<QString>("inTheWay");
        QTest::newRow("file for the cache folder") << QString();
        QTest::newRow("file for normal/") << QStringLiteral("/normal");
    }

    void ABlockedCacheStillGivesThumbnails()
    {
        QFETCH(QString, inTheWay);
        // For the first row the blocking file takes the root's own place in the temporary folder.
        // For the second row mkpath makes the root, so the file can take normal/'s place.
        QVERIFY(QDir().mkpath(QFileInfo(FRoot + inTheWay).path()));
        QVERIFY(Touch(FRoot + inTheWay));
        const QString path = Save("good.png", Flat(400, 300, qRgb(0, 0, 255)));
        const TThumbnailCache cache(FRoot);
        // Two rounds show that a failed write does not stop the next call from giving a thumbnail,
        // and that each call reports the write error.
        for (int round = 0; round < 2; ++round) {
            TPicture thumbnail;
            QString writeError;
            QVERIFY(cache.Thumbnail(path, 96, thumbnail, false, &writeError));
            QVERIFY(IsBlue(thumbnail.Image));
            QCOMPARE(thumbnail.Image.size(), QSize(96, 72));
            QVERIFY(!writeError.isEmpty());
        }
        // Nothing half-written is left behind.
        QCOMPARE(Entries(), inTheWay.isEmpty() ? QStringList() : QStringList{FRoot + inTheWay});
    }

    void FilesInTheCacheAreNotCached()
    {
        const TThumbnailCache cache(FRoot);
        QVERIFY(QDir().mkpath(FRoot + QStringLiteral("/large")));
        const QString inside = FRoot + QStringLiteral("/large/0123.png");
        QVERIFY(SavePicture(inside, TPicture{Flat(300, 200, qRgb(0, 0, 255)), {}}));
        // A file under the cache root is refused by Accepts. Thumbnail still makes a thumbnail for
        // it but writes no entry.
        QVERIFY(!cache.Accepts(inside));
        TPicture thumbnail;
        QVERIFY(cache.Thumbnail(inside, 96, thumbnail));
        QVERIFY(IsBlue(thumbnail.Image));
        QCOMPARE(Entries(), QStringList{inside});
    }
};

QTEST_GUILESS_MAIN(TestThumbnailCache)
#include "tst_thumbnailcache.moc"
