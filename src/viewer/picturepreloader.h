#pragma once

#include "imaging/picture.h"
#include "viewer/decodedpicturecache.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orv {

/// One file decoded on the worker as the viewer would load it.
struct TDecodeResult {
    QString Path;
    TFileStamp Stamp; ///< the file's stamp before the read; the read is void if it changed meanwhile
    TDecodedPicture Decoded;
    QString Error;    ///< empty when decoded
};

/// Decodes pictures on a worker thread of its own, one at a time, in the order the viewer wants
/// them. A new wish drops queued work that is no longer wanted and aborts a decode under way
/// that is not, so a fast browser never waits behind pictures it has passed.
class TPicturePreloader : public QObject {
    Q_OBJECT

public:
    explicit TPicturePreloader(QObject* parent = nullptr);
    ~TPicturePreloader() override;

    /// Pictures that would take more bytes than this are not read ahead (the shown one may).
    void SetLargestReadAhead(qint64 bytes);
    /// Each picture decoded is also rendered as a fitted view of viewportSize with filter draws
    /// it (see TImageView::RenderFitted); an empty size renders nothing.
    void SetFitting(QSize viewportSize, TResampleFilter filter);
    /// What to decode: first shown (the full picture behind a stand-in; any size), then
    /// readAhead, most wanted first. Replaces the previous wish.
    void SetWanted(const QStringList& readAhead, const QString& shown = QString());
    /// path is being decoded now.
    bool IsDecoding(const QString& path) const;
    /// Waits for the decode of path under way and returns its result; nothing when path is not
    /// being decoded (it leaves the queue then: the caller reads it itself).
    std::optional<TDecodeResult> WaitFor(const QString& path);
    /// The results the worker has finished since the last call.
    std::vector<TDecodeResult> TakeFinished();

signals:
    /// Emitted from the worker: TakeFinished has results. Reaches the owner's thread queued.
    void Finished();

private:
    void Run();
    template <typename Read>
    auto WithLock(Read read) const
    {
        std::lock_guard lock(FMutex);
        return read();
    }
    TDecodeResult Decode(const QString& path, bool anySize);

    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    QStringList FQueue;
    QString FShown;
    QString FRunning;
    std::atomic<bool> FAbortRunning{false};
    std::vector<TDecodeResult> FFinished;
    qint64 FLargestReadAhead = qint64(256) << 20;
    QSize FFitViewport;
    TResampleFilter FFitFilter = TResampleFilter::None;
    bool FStop = false;
    std::thread FThread;
};

} // namespace orv
