#include "support/testpictures.h"
#include "core/nativefilename.h"
#include "imaging/imageio.h"
#include "widgets/thumbnailloader.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>

#include <sys/resource.h>

using namespace orv;

namespace {

// While not zero, every allocation of more bytes than this fails, as on a machine short of
// memory; the decoders' own buffers come from operator new.
std::atomic<std::size_t> AllocationLimit{0};

// The nice values of the loader's worker threads, which carry the pool's name.
QList<int> WorkerNiceValues()
{
    QList<int> values;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open || !line.mid(open + 1, close - open - 1).startsWith("thumbnails"))
            continue;
        // After the name: state, then fields 4 to 19 of proc(5); the nice value is field 19.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 16)
            values << fields.at(16).toInt();
    }
    return values;
}

} // namespace

void* operator new(std::size_t size)
{
    const std::size_t limit = AllocationLimit.load(std::memory_order_relaxed);
    if (limit != 0 && size > limit)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

class TestThumbnailLoader : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

    struct TResult {
        QImage Image;
        bool Failed = false;
    };

    // Asks the loader for the thumbnails as the strip does and collects what it hands back.
    static QHash<QString, TResult> Load(TThumbnailLoader& loader, const QList<TThumbnailRequest>& requests)
    {
        QSignalSpy loaded(&loader, &TThumbnailLoader::Loaded);
        loader.SetQueue(requests);
        QHash<QString, TResult> results;
        if (!QTest::qWaitFor([&] { return loaded.size() >= requests.size(); }, 20000))
            return results;
        for (const QList<QVariant>& arguments : loaded)
            results.insert(arguments.at(0).toString(), TResult{arguments.at(2).value<QImage>(), arguments.at(3).toBool()});
        return results;
    }

private slots:
    void APictureThatRunsOutOfMemoryGetsTheBrokenThumbnail()
    {
        // A tall GIF: its decoder's table of rows is larger than the limit below.
        const QString tall = FFolder.filePath(QStringLiteral("tall.gif"));
        QVERIFY(SavePicture(tall, TPicture{Flat(1, 60000, qRgb(0, 0, 255)), {}}));
        const QString small = FFolder.filePath(QStringLiteral("small.png"));
        QVERIFY(SavePicture(small, TPicture{Flat(40, 30, qRgb(255, 0, 0)), {}}));

        TThumbnailLoader loader(2);
        AllocationLimit = 64 * 1024;
        const QHash<QString, TResult> results = Load(loader, {{tall, 96}, {small, 96}});
        AllocationLimit = 0;
        QCOMPARE(results.size(), 2);
        QVERIFY(results[tall].Failed);
        QVERIFY(results[tall].Image.isNull());
        QVERIFY(!results[small].Failed);
        QCOMPARE(results[small].Image.size(), QSize(40, 30));

        // The workers go on: with memory again the same picture gets its thumbnail.
        const QHash<QString, TResult> again = Load(loader, {{tall, 97}});
        QVERIFY(!again[tall].Failed);
        QCOMPARE(again[tall].Image.size(), QSize(1, 97));
    }

    void OnlyDecodingLowersTheWorkersPriority()
    {
        // The cells in sight wait for entries of the cache, which are read at the UI thread's
        // own priority; decoding a picture file lowers the worker for good.
        const QString path = FFolder.filePath(QStringLiteral("priority.png"));
        QVERIFY(SavePicture(path, TPicture{Flat(400, 300, qRgb(0, 255, 0)), {}}));
        const TThumbnailCache cache(FFolder.filePath(QStringLiteral("priority-cache")));
        TNativeFileInfo file;
        QVERIFY(NativeFileInfo(path, file));
        QVERIFY(cache.Store(path, file, 128, TPicture{Flat(128, 96, qRgb(0, 255, 0)), {}}));
        const int own = getpriority(PRIO_PROCESS, 0);

        TThumbnailLoader loader(1, nullptr, cache);
        QCOMPARE(Load(loader, {{path, 96}})[path].Image.pixel(5, 5), qRgb(0, 255, 0));
        const QList<int> reading = WorkerNiceValues();
        QCOMPARE(reading.size(), 1);
        QCOMPARE(reading.first(), own);

        const QString other = FFolder.filePath(QStringLiteral("uncached.png"));
        QVERIFY(SavePicture(other, TPicture{Flat(400, 300, qRgb(0, 0, 255)), {}}));
        QVERIFY(!Load(loader, {{other, 96}})[other].Failed);
        const QList<int> decoding = WorkerNiceValues();
        QCOMPARE(decoding.size(), 1);
        QCOMPARE(decoding.first(), std::min(own + 10, 19));
    }

    void ASecondLoadComesFromTheCache()
    {
        const QString path = FFolder.filePath(QStringLiteral("cached.png"));
        QVERIFY(SavePicture(path, TPicture{Flat(400, 300, qRgb(255, 0, 0)), {}}));
        const TThumbnailCache cache(FFolder.filePath(QStringLiteral("thumbnails")));
        TThumbnailLoader loader(1, nullptr, cache);
        QCOMPARE(Load(loader, {{path, 96}})[path].Image.pixel(5, 5), qRgb(255, 0, 0));
        // The cell is smaller than the entry: the entry is written once nothing else waits.
        QTRY_COMPARE(loader.PendingCount(), 0);
        QVERIFY(QFile::exists(cache.EntryPath(path, 128)));

        // A blue entry in its place shows that the next load reads the cache, not the file.
        TNativeFileInfo file;
        QVERIFY(NativeFileInfo(path, file));
        TPicture blue{Flat(128, 96, qRgb(0, 0, 255)), {}};
        QVERIFY(cache.Store(path, file, 128, blue));
        const TResult second = Load(loader, {{path, 96}})[path];
        QCOMPARE(second.Image.size(), QSize(96, 72));
        QCOMPARE(second.Image.pixel(5, 5), qRgb(0, 0, 255));

        // A file said to have changed is made again, whatever the cache holds.
        loader.Invalidate(path);
        QCOMPARE(Load(loader, {{path, 96}})[path].Image.pixel(5, 5), qRgb(255, 0, 0));
        QCOMPARE(QImage(cache.EntryPath(path, 128)).pixel(5, 5), qRgb(255, 0, 0));
    }
};

QTEST_GUILESS_MAIN(TestThumbnailLoader)
#include "tst_thumbnailloader.moc"
