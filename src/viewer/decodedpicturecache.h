#pragma once

#include "imaging/picture.h"
#include "widgets/imageview.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

/// What tells that a file is still the one that was decoded: its size and modification time.
struct TFileStamp {
    qint64 Size = -1;
    QDateTime Modified;

    /// The stamp of the file at path now; an invalid stamp when nothing is there.
    static TFileStamp Of(const QString& path);
    bool IsValid() const { return Size >= 0; }
    bool operator==(const TFileStamp&) const = default;
};

/// A picture as read from its file, and how a fitted view draws it when that was made with it.
struct TDecodedPicture {
    TPicture Picture;
    TImageView::TFitted Fitted;
};

/// Pictures decoded from their files as the viewer loads them, kept so that a step to a
/// neighbour shows it at once. Bounded by bytes: the least recently used go first, and all of
/// them when memory runs short. Holds only what was read from disk (never an edited bitmap), each
/// with the stamp of its file, so a file changed since is read again. Used from one thread.
class TDecodedPictureCache {
public:
    static constexpr qint64 DefaultBudget = qint64(512) << 20;
    /// Below this much available memory the cache lets go of everything and keeps nothing new.
    static constexpr qint64 MemoryReserve = qint64(256) << 20;

    explicit TDecodedPictureCache(qint64 budgetBytes = DefaultBudget);

    qint64 Budget() const { return FBudget; }
    void SetBudget(qint64 bytes);
    qint64 UsedBytes() const { return FUsed; }
    int Count() const { return int(FEntries.size()); }
    /// Bytes a picture occupies in the cache.
    static qint64 BytesOf(const TDecodedPicture& decoded);
    /// What the system can still give, in bytes (MemAvailable); tests replace it.
    void SetAvailableMemory(std::function<qint64()> available) { FAvailableMemory = std::move(available); }

    /// Keeps picture as the decode of path with that stamp, letting the least recently used go
    /// to stay within the budget. False when it cannot be kept (larger than the budget, memory short).
    bool Insert(const QString& path, const TFileStamp& stamp, const TDecodedPicture& decoded);
    /// The picture decoded from path when the file still has that stamp; an entry of another
    /// stamp is dropped.
    std::optional<TDecodedPicture> Find(const QString& path, const TFileStamp& stamp);
    bool Contains(const QString& path, const TFileStamp& stamp) const;
    /// Lets go of the pictures of one folder (it was closed).
    void DropFolder(const QString& folder);
    void Clear();

private:
    struct TEntry {
        TDecodedPicture Decoded;
        TFileStamp Stamp;
        qint64 Bytes = 0;
        quint64 LastUse = 0;
    };
    void Remove(const QString& path);
    void EvictOldest();

    QHash<QString, TEntry> FEntries;
    qint64 FBudget;
    qint64 FUsed = 0;
    quint64 FClock = 0;
    std::function<qint64()> FAvailableMemory;
};

} // namespace orv
