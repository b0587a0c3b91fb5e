/*
 * A single worker thread decodes files from a queue that one mutex and condition variable guard.
 * SetWanted replaces the queue from the GUI thread, and each decode's result goes to FFinished.
 * The GUI either blocks in WaitFor until a given path is no longer running, or drains FFinished
 * with TakeFinished after the Finished signal. The path in FShown is decoded at any size; any
 * other path is first checked by its header against FLargestReadAhead. FAbortRunning tells a
 * running decode to give up, and the destructor sets it together with FStop before joining the
 * thread.
 */
#include "viewer/picturepreloader.h"

#include "imaging/imageio.h"
#include "viewer/frameanimator.h"

#include <new>

namespace orv {

TPicturePreloader::TPicturePreloader(QObject* parent) : QObject(parent)
{
    FThread = std::thread([this] { Run(); });
}

TPicturePreloader::~TPicturePreloader()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
        FQueue.clear();
        // Aborting the running decode keeps join from waiting for a long read to end.
        FAbortRunning = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void TPicturePreloader::SetLargestReadAhead(qint64 bytes)
{
    std::lock_guard lock(FMutex);
    FLargestReadAhead = bytes;
}

void TPicturePreloader::SetFitting(QSize viewportSize, TResampleFilter filter)
{
    std::lock_guard lock(FMutex);
    FFitViewport = viewportSize;
    FFitFilter = filter;
}

void TPicturePreloader::SetWanted(const QStringList& readAhead, const QString& shown)
{
    {
        std::lock_guard lock(FMutex);
        FShown = shown;
        FQueue.clear();
        // The shown path goes first, then the read-ahead paths without duplicates.
        if (!shown.isEmpty())
            FQueue << shown;
        for (const QString& path : readAhead)
            if (!FQueue.contains(path))
                FQueue << path;
        if (!FRunning.isEmpty()) {
            FQueue.removeAll(FRunning); // it is under way
            // A running decode is aborted only when the new request wants it neither as the shown
            // path nor as a read-ahead path.
            FAbortRunning = FRunning != shown && !readAhead.contains(FRunning);
        }
    }
    FChanged.notify_all();
}

bool TPicturePreloader::IsDecoding(const QString& path) const
{
    std::lock_guard lock(FMutex);
    return !path.isEmpty() && FRunning == path;
}

std::optional<TDecodeResult> TPicturePreloader::WaitFor(const QString& path)
{
    std::unique_lock lock(FMutex);
    FQueue.removeAll(path);
    if (FRunning == path)
        FAbortRunning = false; // wanted after all
    // This returns at once when the path is not running. The result is then found only if it
    // finished and was not yet taken; otherwise the caller gets nullopt.
    FChanged.wait(lock, [&] { return FRunning != path; });
    for (auto it = FFinished.begin(); it != FFinished.end(); ++it)
        if (it->Path == path) {
            TDecodeResult result = std::move(*it);
            FFinished.erase(it);
            return result;
        }
    return std::nullopt;
}

std::vector<TDecodeResult> TPicturePreloader::TakeFinished()
{
    std::lock_guard lock(FMutex);
    return std::exchange(FFinished, {});
}

void TPicturePreloader::Run()
{
    for (;;) {
        QString path;
        bool anySize = false;
        {
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [this] { return FStop || !FQueue.isEmpty(); });
            if (FStop)
                return;
            path = FQueue.takeFirst();
            // Only the shown path skips the size limit.
            anySize = path == FShown;
            FRunning = path;
            FAbortRunning = false;
        }
        TDecodeResult result = Decode(path, anySize);
        {
            std::lock_guard lock(FMutex);
            FRunning.clear();
            FFinished.push_back(std::move(result));
        }
        FChanged.notify_all();
        // Emitted on the worker thread, so receivers on other threads get it queued.
        emit Finished();
    }
}

TDecodeResult TPicturePreloader::Decode(const QString& path, bool anySize)
{
    TDecodeResult result;
    result.Path = path;
    result.Stamp = TFileStamp::Of(path);
    try {
        if (!anySize) {
            TIOParams header;
            const qint64 largest = WithLock([this] { return FLargestReadAhead; });
            if (TImageStatus read = ReadPictureHeader(path, header); !read) {
                result.Error = read.ErrorText();
                return result;
            }
            // The cast to qint64 keeps the product from overflowing int. Example: 6000 × 4000 × 4
            // = 96,000,000 bytes, so the file is skipped whenever the limit is smaller.
            if (qint64(header.Width) * header.Height * 4 > largest) {
                result.Error = QStringLiteral("too large to read ahead");
                return result;
            }
        }
        TProgress progress;
        progress.Aborted = [this] { return FAbortRunning.load(); };
        TPicture& picture = result.Decoded.Picture;
        if (TImageStatus loaded = LoadPicture(path, 0, picture, progress); !loaded) {
            result.Error = loaded.ErrorText();
            picture = TPicture();
            return result;
        }
        DropGifAlphaUnlessTransparent(picture);
        const auto [viewport, filter] = WithLock([this] { return std::pair(FFitViewport, FFitFilter); });
        // The fitted rendering is made only for pictures without an alpha channel.
        if (!picture.Image.hasAlphaChannel())
            result.Decoded.Fitted = TImageView::RenderFitted(picture.Image, viewport, filter);
    } catch (const std::bad_alloc&) {
        result.Decoded = TDecodedPicture();
        result.Error = QStringLiteral("There is not enough memory to open the picture.");
        return result;
    }
    // The stamp is taken again after decoding, and a change discards the result, so a
    // half-rewritten file is never cached.
    if (!(TFileStamp::Of(path) == result.Stamp)) {
        result.Decoded = TDecodedPicture();
        result.Error = QStringLiteral("The file changed while it was read.");
    }
    return result;
}

} // namespace orv
