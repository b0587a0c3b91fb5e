#pragma once

#include "imaging/thumbnailcache.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <atomic>

namespace orv {

/// One thumbnail to make: the picture file and the size it must fit.
struct TThumbnailRequest {
    QString Path;
    int Size = 0;
    bool operator==(const TThumbnailRequest&) const = default;
};

/// Makes thumbnails on worker threads of its own pool and hands them back on the thread that owns
/// it, through Loaded. The owner says at each change what it still wants (SetQueue); requests
/// that did not start are dropped then, so scrolling away costs nothing. A request that is already
/// being made is not made twice. Thumbnails come from the desktop's thumbnail cache when it holds
/// current ones; the entries of those made are written there, when no request waits if the cells
/// are smaller than the entries.
class TThumbnailLoader : public QObject {
    Q_OBJECT

public:
    explicit TThumbnailLoader(int threadCount = DefaultThreadCount(), QObject* parent = nullptr,
                              const TThumbnailCache& cache = TThumbnailCache::FromEnvironment());
    /// One core is left to the UI thread; never more than three workers.
    static int DefaultThreadCount();
    /// Drops what has not started and waits for the thumbnails being made.
    ~TThumbnailLoader() override;

    /// Whether thumbnails are looked up in and written to the desktop's cache (the default). Off for
    /// pictures that go with their folder, whose entries would outlive them.
    void SetUsesCache(bool uses);
    /// Replaces the waiting requests with these, the first served first.
    void SetQueue(const QList<TThumbnailRequest>& requests);
    /// Forgets the outcome of requests for path that are being made (the file changed), so they
    /// can be asked for again at once; the next one is made from the file, whatever the cache holds.
    void Invalidate(const QString& path);

    /// Requests waiting or being made, and cache entries still to be written; 0 when all is done.
    int PendingCount() const;
    /// Requests waiting or being made: thumbnails asked for and not yet delivered.
    int PendingRequests() const;

signals:
    /// A thumbnail is made (image, 32 bits a pixel) or the file could not be read (failed, image
    /// null); originalSize is the picture's own size when known.
    void Loaded(const QString& path, int size, const QImage& image, bool failed, const QSize& originalSize);

private:
    struct TJob {
        int Size = 0;
        quint64 Ticket = 0;
        bool Stale = false;
    };

    void StartWorkers();
    void Work();
    void Deliver(const TThumbnailRequest& request, quint64 ticket, const QImage& image, bool failed, const QSize& originalSize);
    // FLock must be held.
    bool IsBeingMade(const TThumbnailRequest& request) const;
    int RequestsInHand() const;

    QThreadPool FPool;
    const int FThreadCount;
    const TThumbnailCache FCache;
    std::atomic<bool> FUsesCache{true};
    mutable QMutex FLock;
    // Guarded by FLock.
    QList<TThumbnailRequest> FWaiting;
    QHash<QString, QList<TJob>> FRunning; // by path
    QSet<QString> FRemake; // changed files: their next thumbnail is not taken from the cache
    QList<TThumbnailRequest> FEntries; // cache entries to make when no request waits
    int FMakingEntries = 0;
    quint64 FNextTicket = 0;
    int FWorkers = 0;
    bool FStopping = false;
};

} // namespace orv
