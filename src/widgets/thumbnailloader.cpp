#include "widgets/thumbnailloader.h"

#include "imaging/thumbnailer.h"
#include "widgets/widgetslog.h"

#include <QThread>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace orv {

namespace {

// Thumbnails made from picture files must not take the cores from the UI thread. Linux keeps a
// nice value per thread, and QThread priorities do not reach it. Only root may raise it again:
// a thread once lowered stays so until the pool retires it.
void LowerThisThreadsPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    if (setpriority(PRIO_PROCESS, id_t(gettid()), 10) != 0)
        qCDebug(lcWidgets) << "cannot lower the priority of a thumbnail worker";
}

// The thumbnail at four bytes a pixel in the format that paints fastest, so the owner's memory
// budget can count on it whatever the file held (16-bit, grey, indexed). False, with no image,
// when it cannot be made: an exception must not leave a pool thread, where it ends the program.
// A cell smaller than the cache's entries that the cache cannot serve is made at its own size,
// at half the cost or less; entryLater then asks for the entry when the workers are idle.
bool MakeDisplayThumbnail(const TThumbnailCache& cache, bool useCache, const TThumbnailRequest& request, bool remake,
                          TPicture& thumbnail, bool& entryLater)
{
    entryLater = false;
    try {
        QString writeError;
        std::optional<TImageStatus> status;
        const bool cacheable = useCache && cache.Accepts(request.Path) && TThumbnailCache::CachedSide(request.Size) > 0;
        if (!remake && cacheable)
            status = cache.Cached(request.Path, request.Size, thumbnail);
        if (!status) {
            // A cache entry is read in a moment while the cells in sight wait for it; a picture
            // decoded from its file is not, and must leave the cores to the UI thread.
            LowerThisThreadsPriority();
            if (!useCache) {
                status = MakeThumbnail(request.Path, request.Size, thumbnail);
            } else if (!remake && cacheable && TThumbnailCache::CachedSide(request.Size) > request.Size) {
                bool outOfMemory = false;
                status = MakeThumbnail(request.Path, request.Size, thumbnail, &outOfMemory);
                entryLater = !outOfMemory;
            } else {
                // Any lookup was made above; a changed file's entry is written anew at once.
                status = cache.Thumbnail(request.Path, request.Size, thumbnail, true, &writeError);
            }
        }
        if (!writeError.isEmpty())
            qCDebug(lcWidgets) << "thumbnail not cached:" << writeError;
        if (!*status) {
            qCDebug(lcWidgets) << "no thumbnail:" << status->ErrorText();
            thumbnail.Image = QImage();
            return false;
        }
        const QImage::Format format = thumbnail.Image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        if (thumbnail.Image.format() != format)
            thumbnail.Image.convertTo(format);
        return !thumbnail.Image.isNull();
    } catch (...) {
        qCWarning(lcWidgets) << "no thumbnail for" << request.Path << ": an exception while making it";
        thumbnail.Image = QImage();
        return false;
    }
}

} // namespace

int TThumbnailLoader::DefaultThreadCount()
{
    return std::min(3, std::max(1, QThread::idealThreadCount() - 1));
}

TThumbnailLoader::TThumbnailLoader(int threadCount, QObject* parent, const TThumbnailCache& cache) :
    QObject(parent), FThreadCount(std::max(threadCount, 1)), FCache(cache)
{
    FPool.setMaxThreadCount(FThreadCount);
    FPool.setObjectName(QStringLiteral("thumbnails"));
}

TThumbnailLoader::~TThumbnailLoader()
{
    {
        QMutexLocker locker(&FLock);
        FStopping = true;
        FWaiting.clear();
        FEntries.clear();
    }
    FPool.waitForDone();
}

void TThumbnailLoader::SetUsesCache(bool uses)
{
    FUsesCache = uses;
}

void TThumbnailLoader::SetQueue(const QList<TThumbnailRequest>& requests)
{
    {
        QMutexLocker locker(&FLock);
        FWaiting.clear();
        for (const TThumbnailRequest& request : requests) {
            if (request.Size > 0 && !IsBeingMade(request) && !FWaiting.contains(request))
                FWaiting.append(request);
        }
    }
    StartWorkers();
}

void TThumbnailLoader::Invalidate(const QString& path)
{
    QMutexLocker locker(&FLock);
    FRemake.insert(path);
    const auto running = FRunning.find(path);
    if (running != FRunning.end())
        for (TJob& job : *running)
            job.Stale = true;
}

int TThumbnailLoader::PendingCount() const
{
    QMutexLocker locker(&FLock);
    return RequestsInHand() + int(FEntries.size()) + FMakingEntries;
}

int TThumbnailLoader::PendingRequests() const
{
    QMutexLocker locker(&FLock);
    return RequestsInHand();
}

int TThumbnailLoader::RequestsInHand() const
{
    int count = int(FWaiting.size());
    for (const QList<TJob>& jobs : FRunning)
        count += int(jobs.size());
    return count;
}

bool TThumbnailLoader::IsBeingMade(const TThumbnailRequest& request) const
{
    const auto running = FRunning.constFind(request.Path);
    if (running == FRunning.cend())
        return false;
    return std::any_of(running->cbegin(), running->cend(), [&](const TJob& job) { return job.Size == request.Size && !job.Stale; });
}

void TThumbnailLoader::StartWorkers()
{
    QMutexLocker locker(&FLock);
    while (FWorkers < FThreadCount && FWorkers < FWaiting.size()) {
        ++FWorkers;
        FPool.start([this] { Work(); });
    }
}

void TThumbnailLoader::Work()
{
    for (;;) {
        TThumbnailRequest request;
        quint64 ticket = 0;
        bool remake = false;
        bool entryOnly = false;
        {
            QMutexLocker locker(&FLock);
            if (FStopping || (FWaiting.isEmpty() && FEntries.isEmpty())) {
                --FWorkers;
                return;
            }
            if (FWaiting.isEmpty()) {
                request = FEntries.takeFirst();
                entryOnly = true;
                ++FMakingEntries;
            } else {
                request = FWaiting.takeFirst();
                ticket = ++FNextTicket;
                remake = FRemake.remove(request.Path);
                FRunning[request.Path].append(TJob{request.Size, ticket, false});
            }
        }
        TPicture thumbnail;
        bool entryLater = false;
        const bool failed = !MakeDisplayThumbnail(FCache, FUsesCache, request, remake, thumbnail, entryLater);
        if (entryOnly) {
            QMutexLocker locker(&FLock);
            --FMakingEntries;
            continue;
        }
        if (entryLater) {
            QMutexLocker locker(&FLock);
            FEntries.append(TThumbnailRequest{request.Path, TThumbnailCache::CachedSide(request.Size)});
        }
        // A cache entry from another program may not state the original's size.
        QSize originalSize(thumbnail.Params.Width, thumbnail.Params.Height);
        if (originalSize.isEmpty())
            originalSize = QSize();
        // The running mark is cleared on the owner's thread when the result arrives there, so a
        // request made meanwhile does not start the same work again.
        QMetaObject::invokeMethod(this, [this, request, ticket, image = thumbnail.Image, failed, originalSize] {
            Deliver(request, ticket, image, failed, originalSize);
        }, Qt::QueuedConnection);
    }
}

void TThumbnailLoader::Deliver(const TThumbnailRequest& request, quint64 ticket, const QImage& image, bool failed, const QSize& originalSize)
{
    bool stale = true;
    {
        QMutexLocker locker(&FLock);
        const auto running = FRunning.find(request.Path);
        if (running != FRunning.end()) {
            for (qsizetype i = 0; i < running->size(); ++i)
                if (running->at(i).Ticket == ticket) {
                    stale = running->takeAt(i).Stale;
                    break;
                }
            if (running->isEmpty())
                FRunning.erase(running);
        }
    }
    if (!stale)
        emit Loaded(request.Path, request.Size, image, failed, originalSize);
}

} // namespace orv
