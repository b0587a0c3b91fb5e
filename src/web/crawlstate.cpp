/*
 * Keeps the page and picture queues of one crawl. Each queue is a deque in arrival order with an
 * address set or hash beside it, so adds skip duplicates without a walk. Every public method takes
 * FLock; AddImageLocked and TakeImage expect it to be held already. Ids from FNextId are shared by
 * pages and pictures, so a Mark after a Peek or Claim removes exactly that entry. Visited and
 * failed addresses are kept case-folded; queued and done picture addresses are kept exactly as
 * given.
 */
#include "web/crawlstate.h"

#include <QMutexLocker>

namespace orv {

namespace {

// Both the storing side and the asking side fold, so "A.JPG" and "a.jpg" meet in FVisitedPages and
// FFailed.
QString Folded(const QString& address)
{
    return address.toCaseFolded();
}

} // namespace

template <typename Entry, typename Index>
std::optional<Entry> TCrawlState::TakeEntry(std::deque<Entry>& queue, Index& queued, quint64 id)
{
    // Walks the queue for the id. An id no longer queued gives nullopt, so a second Mark of an
    // entry already taken does nothing.
    for (auto it = queue.begin(); it != queue.end(); ++it)
        if (it->Id == id) {
            Entry entry = std::move(*it);
            queue.erase(it);
            queued.remove(entry.URL);
            return entry;
        }
    return std::nullopt;
}

std::optional<TPageEntry> TCrawlState::PeekPage() const
{
    QMutexLocker locker(&FLock);
    if (FPages.empty())
        return std::nullopt;
    TPageEntry entry = FPages.front();
    // The hops come from the index, not from the queued copy, because AddPage lowers them only
    // there. A page queued at 3 hops and then linked again at 1 is peeked with 1.
    entry.Hops = FQueuedPages.value(entry.URL).Hops;
    return entry;
}

void TCrawlState::AddPage(const QString& address, const QString& referrer, int hops)
{
    QMutexLocker locker(&FLock);
    const auto queued = FQueuedPages.find(address);
    if (queued != FQueuedPages.end()) {
        queued->Hops = qMin(queued->Hops, hops);
        return;
    }
    const quint64 id = FNextId++;
    FPages.push_back({address, referrer, hops, id});
    FQueuedPages.insert(address, {id, hops});
}

bool TCrawlState::IsPageVisited(const QString& address) const
{
    QMutexLocker locker(&FLock);
    return FVisitedPages.contains(Folded(address));
}

void TCrawlState::MarkPageVisited(const TPageEntry& entry)
{
    QMutexLocker locker(&FLock);
    if (const auto taken = TakeEntry(FPages, FQueuedPages, entry.Id))
        FVisitedPages.insert(Folded(taken->URL));
}

void TCrawlState::MarkPageFailed(const TPageEntry& entry)
{
    QMutexLocker locker(&FLock);
    if (const auto taken = TakeEntry(FPages, FQueuedPages, entry.Id))
        FFailed.insert(Folded(taken->URL));
}

void TCrawlState::MovePageToImages(const TPageEntry& entry)
{
    QMutexLocker locker(&FLock);
    if (const auto taken = TakeEntry(FPages, FQueuedPages, entry.Id))
        AddImageLocked(taken->URL, taken->Referrer, QString());
}

bool TCrawlState::IsFailed(const QString& address) const
{
    QMutexLocker locker(&FLock);
    return FFailed.contains(Folded(address));
}

std::optional<TImageEntry> TCrawlState::PeekImage() const
{
    QMutexLocker locker(&FLock);
    if (FImages.empty())
        return std::nullopt;
    return FImages.front();
}

std::optional<TImageEntry> TCrawlState::ClaimImage()
{
    QMutexLocker locker(&FLock);
    while (!FImages.empty()) {
        TImageEntry entry = std::move(FImages.front());
        FImages.pop_front();
        // AddImage checks only the queued set, so a done address can still be queued. Such entries
        // are dropped here together with their index entry.
        if (FDoneImageAddresses.contains(entry.URL)) {
            FQueuedImages.remove(entry.URL);
            continue;
        }
        // Held by id until marked or released. Its address stays in FQueuedImages, so it is not
        // queued again and still counts as queued.
        FClaimedImages.insert(entry.Id, entry);
        return entry;
    }
    return std::nullopt;
}

void TCrawlState::ReleaseImage(const TImageEntry& entry)
{
    QMutexLocker locker(&FLock);
    // Only a still-claimed entry goes back, at the head so it is claimed next. A marked one is
    // already gone.
    if (FClaimedImages.remove(entry.Id))
        FImages.push_front(entry);
}

std::optional<TImageEntry> TCrawlState::TakeImage(quint64 id)
{
    // Lock must be held. A claimed entry is found by hash; otherwise the queue is walked, so a
    // peeked but unclaimed picture can be marked too.
    const auto claimed = FClaimedImages.find(id);
    if (claimed == FClaimedImages.end())
        return TakeEntry(FImages, FQueuedImages, id);
    TImageEntry entry = std::move(*claimed);
    FClaimedImages.erase(claimed);
    FQueuedImages.remove(entry.URL);
    return entry;
}

bool TCrawlState::WaitForImage(int milliseconds) const
{
    QMutexLocker locker(&FLock);
    // Waits once, woken by AddImageLocked's wakeAll or by the deadline. The answer is read from
    // the queue as it then is.
    if (FImages.empty())
        FImageAdded.wait(&FLock, QDeadlineTimer(milliseconds));
    return !FImages.empty();
}

void TCrawlState::AddImage(const QString& address, const QString& pageAddress, const QString& linkAddress)
{
    QMutexLocker locker(&FLock);
    AddImageLocked(address, pageAddress, linkAddress);
}

void TCrawlState::AddImageLocked(const QString& address, const QString& pageAddress, const QString& linkAddress)
{
    if (FQueuedImages.contains(address))
        return;
    FImages.push_back({address, pageAddress, linkAddress, FNextId++});
    FQueuedImages.insert(address);
    FImageAdded.wakeAll();
}

bool TCrawlState::IsImageKnown(const QString& address) const
{
    QMutexLocker locker(&FLock);
    return FDoneImageAddresses.contains(address) || FQueuedImages.contains(address);
}

bool TCrawlState::IsImageDone(const QString& address, bool purge)
{
    QMutexLocker locker(&FLock);
    if (!FDoneImageAddresses.contains(address))
        return false;
    if (purge && FQueuedImages.remove(address))
        std::erase_if(FImages, [&](const TImageEntry& entry) { return entry.URL == address; });
    return true;
}

void TCrawlState::MarkImageDone(const TImageEntry& entry)
{
    QMutexLocker locker(&FLock);
    if (auto taken = TakeImage(entry.Id)) {
        // An address can reach done twice when it was queued again after its first mark.
        // FDoneImages keeps one entry per address.
        if (!FDoneImageAddresses.contains(taken->URL)) {
            FDoneImageAddresses.insert(taken->URL);
            FDoneImages.append(std::move(*taken));
        }
    }
}

void TCrawlState::MarkImageFailed(const TImageEntry& entry)
{
    QMutexLocker locker(&FLock);
    if (const auto taken = TakeImage(entry.Id))
        FFailed.insert(Folded(taken->URL));
}

void TCrawlState::AddFailedAddress(const QString& address)
{
    QMutexLocker locker(&FLock);
    FFailed.insert(Folded(address));
}

TCrawlState::TCounts TCrawlState::Counts() const
{
    QMutexLocker locker(&FLock);
    // Claimed pictures count as queued, since their work is not finished.
    return {int(FPages.size()), int(FVisitedPages.size()), int(FImages.size() + FClaimedImages.size()),
            int(FDoneImages.size()), int(FFailed.size())};
}

void TCrawlState::SetStartError(const QString& text)
{
    QMutexLocker locker(&FLock);
    FStartError = text;
}

QString TCrawlState::StartError() const
{
    QMutexLocker locker(&FLock);
    return FStartError;
}

} // namespace orv
