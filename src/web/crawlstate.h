#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>
#include <QString>

#include <deque>
#include <optional>

namespace orv {

/// A page waiting for the crawler.
struct TPageEntry {
    QString URL;        ///< the address as found
    QString Referrer;   ///< the final address of the page that linked it; empty for the start page
    int Hops = 0;       ///< links away from the start page
    quint64 Id = 0;     ///< tells queued entries apart; given by the crawl state
};

/// A picture waiting for the downloader, or one done.
struct TImageEntry {
    QString URL;
    QString PageUrl;    ///< the final address of the page it was found on
    QString LinkUrl;    ///< the link that enclosed it there; empty when none
    quint64 Id = 0;
};

/// The work queues and the memory of one web folder's crawl, shared by its crawler and its
/// downloaders. One lock makes every operation atomic; nothing calls out while it is held.
///
/// Peek gives a copy of the head entry; the Mark operations take that entry (found by its Id)
/// out again. Only the crawler takes pages, so the peeked page is still queued when it is
/// marked. Downloaders claim pictures instead, so two never fetch the same one: a claimed picture
/// stays known (and counted as queued) until it is marked or released.
class TCrawlState {
public:
    std::optional<TPageEntry> PeekPage() const;
    /// Queues a page, or lowers the hop count of the queued entry with this exact address (found
    /// by a hash, not a walk of the queue).
    void AddPage(const QString& address, const QString& referrer, int hops);
    /// Letter case ignored.
    bool IsPageVisited(const QString& address) const;
    void MarkPageVisited(const TPageEntry& entry);
    void MarkPageFailed(const TPageEntry& entry);
    /// The page turned out to be a picture: queued as one, with its referrer as its page.
    void MovePageToImages(const TPageEntry& entry);
    /// Pages and pictures alike; letter case ignored.
    bool IsFailed(const QString& address) const;

    std::optional<TImageEntry> PeekImage() const;
    /// Takes the first queued picture that is not done yet for one downloader (done ones are
    /// dropped on the way); nullopt when none is queued.
    std::optional<TImageEntry> ClaimImage();
    /// Puts a claimed picture back at the head of the queue, as after a stop.
    void ReleaseImage(const TImageEntry& entry);
    /// Waits until a picture is queued or milliseconds have passed; true when one is queued.
    bool WaitForImage(int milliseconds) const;
    /// Queues a picture unless this exact address is queued already (done pictures are not asked).
    void AddImage(const QString& address, const QString& pageAddress, const QString& linkAddress);
    /// Done or queued.
    bool IsImageKnown(const QString& address) const;
    /// With purge set, a done address is also dropped from the queue, every copy of it.
    bool IsImageDone(const QString& address, bool purge);
    void MarkImageDone(const TImageEntry& entry);
    void MarkImageFailed(const TImageEntry& entry);
    void AddFailedAddress(const QString& address);

    /// Counts for progress displays.
    struct TCounts {
        int QueuedPages = 0;
        int VisitedPages = 0;
        int QueuedImages = 0;
        int DoneImages = 0;
        int Failed = 0;
    };
    TCounts Counts() const;

    /// Why the start page could not be read ("HTTP status 404", the transfer's error); empty
    /// while it could.
    void SetStartError(const QString& text);
    QString StartError() const;

private:
    // Lock must be held.
    void AddImageLocked(const QString& address, const QString& pageAddress, const QString& linkAddress);
    // Takes a claimed or queued picture out, and its address out of the index.
    std::optional<TImageEntry> TakeImage(quint64 id);
    // Takes the entry out of its queue and out of the queue's index of addresses.
    template <typename Entry, typename Index>
    static std::optional<Entry> TakeEntry(std::deque<Entry>& queue, Index& queued, quint64 id);

    mutable QMutex FLock;
    mutable QWaitCondition FImageAdded;
    quint64 FNextId = 1;
    std::deque<TPageEntry> FPages;
    struct TQueuedPage {
        quint64 Id = 0;
        int Hops = 0;      // kept here, so a repeated link lowers it without a walk of the queue
    };
    QHash<QString, TQueuedPage> FQueuedPages;  // exact address
    QSet<QString> FVisitedPages;               // case-folded
    std::deque<TImageEntry> FImages;
    QHash<quint64, TImageEntry> FClaimedImages;   // id -> entry
    QSet<QString> FQueuedImages;               // exact
    QList<TImageEntry> FDoneImages;
    QSet<QString> FDoneImageAddresses;         // exact
    QSet<QString> FFailed;                     // case-folded
    QString FStartError;
};

} // namespace orv
