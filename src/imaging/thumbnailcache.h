#pragma once

#include "imaging/imagestatus.h"
#include "imaging/picture.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orv {

struct TNativeFileInfo;

/// The desktop's shared thumbnail cache (the freedesktop layout under $XDG_CACHE_HOME/thumbnails):
/// PNG entries of at most 128 pixels in normal/ and 256 in large/, named by the MD5 of the file's
/// URI and carrying that URI and the file's modification time and size, so that we and the
/// desktop's other programs read each other's thumbnails. Files that cannot be read get an
/// entry of our own under fail/. A value holding only its folder: thread-safe, and every write is
/// atomic, so any number of workers and programs may use one cache at once.
class TThumbnailCache {
public:
    /// The cache kept in root (the "thumbnails" folder); an empty root is no cache: nothing is
    /// found and nothing written.
    explicit TThumbnailCache(const QString& root = QString());
    /// The user's cache: $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails.
    static TThumbnailCache FromEnvironment();

    const QString& Root() const { return FRoot; }

    /// The file:// URI of path (made absolute) with every byte of the name but the unreserved
    /// ones percent-encoded, as the desktop's other programs spell it.
    static QByteArray FileUri(const QString& path);
    /// The side of the cached entries that a cell of side size is made from (128 or 256), or 0
    /// for a cell larger than any entry.
    static int CachedSide(int size);
    /// The entry of path among the thumbnails of side cachedSide.
    QString EntryPath(const QString& path, int cachedSide) const;
    /// Our record that path could not be read.
    QString FailEntryPath(const QString& path) const;
    /// path may have entries: the cache is on, and path does not lie inside it.
    bool Accepts(const QString& path) const;

    enum class TFound { Nothing, Thumbnail, Failure };
    /// Looks for a current entry of the file (file holds its details) that a cell of side size
    /// can be made from: of CachedSide(size), else a larger one; else our current fail entry.
    /// An entry whose URI, modification time or size differs from the file's is stale and not
    /// found. thumbnail gets the entry's picture as stored, and the original's dimensions when
    /// the entry names them.
    TFound Find(const QString& path, const TNativeFileInfo& file, int size, TPicture& thumbnail) const;
    /// Writes thumbnail (at most cachedSide in either direction, its Params the original's
    /// dimensions) as the entry of path, replacing any entry there. A write that fails (a
    /// read-only or full disk, a file in the way) leaves the cache as it was and says why.
    TImageStatus Store(const QString& path, const TNativeFileInfo& file, int cachedSide, const TPicture& thumbnail) const;
    /// Writes the fail entry of path.
    TImageStatus StoreFailure(const QString& path, const TNativeFileInfo& file) const;

    /// The thumbnail for a cell of side size from a current entry, scaled to the cell (Ok), Failed
    /// when our fail entry is current, nothing when the cache has no current entry of the file.
    std::optional<TImageStatus> Cached(const QString& path, int size, TPicture& thumbnail) const;
    /// The thumbnail for a cell of side size: from a current entry, scaled to the cell, else made
    /// from the file at the entry's size and written to the cache (a fail entry
    /// when the file cannot be read; not when memory ran short, which may pass). remake skips the
    /// lookup, for a file known to have changed. The thumbnail comes even when the cache cannot
    /// be written; writeError (when given) then says why.
    TImageStatus Thumbnail(const QString& path, int size, TPicture& thumbnail, bool remake = false,
                           QString* writeError = nullptr) const;

private:
    std::optional<TImageStatus> Cached(const QString& path, const TNativeFileInfo& file, int size, TPicture& thumbnail) const;
    TImageStatus Write(const QString& entryPath, const QImage& image, const QList<QPair<QByteArray, QByteArray>>& text) const;

    QString FRoot;
};

} // namespace orv
