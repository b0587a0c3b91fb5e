#pragma once

#include "web/httpclient.h"
#include "web/webworker.h"

#include <optional>

namespace orv {

struct TImageEntry;

/// A downloader of a web folder: claims the queued pictures one at a time (others may work on the
/// same queue), skips those the size and type rules reject, saves the others into the local
/// folder under names of their own and reports each saved one to the host. Ends by itself when
/// the picture queue is empty and the crawler has ended, or after Stop().
class TDownloadThread : public TWebWorker {
    Q_OBJECT

public:
    /// crawler is asked whether it still runs (not owned); resume it before this worker.
    TDownloadThread(const TWWWSettings& settings, bool createSuspended, const TKsThread* crawler,
                    const TProxySettings& proxy);

    /// How many downloaders share one crawl: two fetch side by side, unless a delay between
    /// fetches asks for politeness.
    static int ParallelCount(const TWWWSettings& settings) { return settings.DownloadDelay == 0 ? 2 : 1; }

protected:
    void Execute() override;

private:
    /// How a pass ends: the next pass at once, after the pause wait and the delay, or no more.
    enum class TPassEnd { Immediate, AfterDelay, Stopped, WorkDone };

    /// current is set to the entry the pass works on, so a failure can mark it.
    TPassEnd DownloadPass(std::optional<TImageEntry>& current);
    TPassEnd Download(const TImageEntry& entry);
    bool CrawlerRuns() const;
    /// After a 401 from address: asks for credentials for that address's origin.
    bool AskBothCredentials(const QString& address);

    THttpClient FGetClient;
    THttpClient FHeadClient;
    const TKsThread* FCrawler;
    qint64 FMinSize;
};

} // namespace orv
