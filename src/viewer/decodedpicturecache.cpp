/*
 * Keeps decoded pictures by path in a byte-bounded least-recently-used cache. Each entry carries
 * its file stamp and a use counter taken from FClock. Insert makes room by evicting the oldest
 * entries and clears everything when available memory falls below the reserve. Find drops entries
 * whose stamp no longer matches.
 */
#include "viewer/decodedpicturecache.h"

#include "core/nativefilename.h"

#include <QFile>

#include <limits>

namespace orv {

namespace {

// Reads MemAvailable, given in kB, from /proc/meminfo and multiplies by 1024. When the file or the
// field is missing it returns the largest qint64, so the memory check never fires.
qint64 SystemAvailableMemory()
{
    QFile info(QStringLiteral("/proc/meminfo"));
    if (!info.open(QIODevice::ReadOnly))
        return std::numeric_limits<qint64>::max();
    for (QByteArray line = info.readLine(); !line.isEmpty(); line = info.readLine())
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').value(0).toLongLong() * 1024;
    return std::numeric_limits<qint64>::max();
}

} // namespace

TFileStamp TFileStamp::Of(const QString& path)
{
    TNativeFileInfo info;
    // Anything that is not a regular file gives a default stamp with Size -1, which IsValid
    // rejects.
    if (!NativeFileInfo(path, info) || !info.IsFile)
        return {};
    return {info.Size, info.Modified};
}

TDecodedPictureCache::TDecodedPictureCache(qint64 budgetBytes) : FBudget(budgetBytes), FAvailableMemory(SystemAvailableMemory) {}

qint64 TDecodedPictureCache::BytesOf(const TDecodedPicture& decoded)
{
    return decoded.Picture.Image.sizeInBytes() + decoded.Fitted.Tile.sizeInBytes();
}

void TDecodedPictureCache::SetBudget(qint64 bytes)
{
    FBudget = bytes;
    while (FUsed > FBudget)
        EvictOldest();
}

bool TDecodedPictureCache::Insert(const QString& path, const TFileStamp& stamp, const TDecodedPicture& decoded)
{
    // Removing first keeps an existing entry for the same path from being counted twice in FUsed.
    Remove(path);
    const qint64 bytes = BytesOf(decoded);
    // A picture larger than the whole budget is refused before eviction, so it never empties the
    // cache for nothing.
    if (decoded.Picture.Image.isNull() || !stamp.IsValid() || bytes > FBudget)
        return false;
    while (FUsed + bytes > FBudget)
        EvictOldest();
    // Memory is checked after eviction.
    if (FAvailableMemory && FAvailableMemory() < MemoryReserve) {
        Clear(); // the cache is the first thing to give back
        return false;
    }
    FEntries.insert(path, TEntry{decoded, stamp, bytes, ++FClock});
    FUsed += bytes;
    return true;
}

std::optional<TDecodedPicture> TDecodedPictureCache::Find(const QString& path, const TFileStamp& stamp)
{
    const auto it = FEntries.find(path);
    if (it == FEntries.end())
        return std::nullopt;
    // A stale entry is removed, so the next Insert for the path starts clean.
    if (!(it->Stamp == stamp)) {
        Remove(path);
        return std::nullopt;
    }
    it->LastUse = ++FClock;
    return it->Decoded;
}

bool TDecodedPictureCache::Contains(const QString& path, const TFileStamp& stamp) const
{
    const auto it = FEntries.constFind(path);
    return it != FEntries.cend() && it->Stamp == stamp;
}

void TDecodedPictureCache::DropFolder(const QString& folder)
{
    // Drops only files directly in the folder: for "/a" the prefix is "/a/", so "/a/x.jpg" goes
    // while "/a/b/y.jpg" stays.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (auto it = FEntries.begin(); it != FEntries.end();) {
        if (it.key().startsWith(prefix) && it.key().indexOf(QLatin1Char('/'), prefix.size()) < 0) {
            FUsed -= it->Bytes;
            it = FEntries.erase(it);
        } else {
            ++it;
        }
    }
}

void TDecodedPictureCache::Clear()
{
    FEntries.clear();
    FUsed = 0;
}

void TDecodedPictureCache::Remove(const QString& path)
{
    if (const auto it = FEntries.find(path); it != FEntries.end()) {
        FUsed -= it->Bytes;
        FEntries.erase(it);
    }
}

// A linear scan for the smallest LastUse. On an empty cache it resets FUsed to 0, so the eviction
// loops in SetBudget and Insert always end.
void TDecodedPictureCache::EvictOldest()
{
    auto oldest = FEntries.end();
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
        if (oldest == FEntries.end() || it->LastUse < oldest->LastUse)
            oldest = it;
    if (oldest == FEntries.end()) {
        FUsed = 0;
        return;
    }
    FUsed -= oldest->Bytes;
    FEntries.erase(oldest);
}

} // namespace orv
