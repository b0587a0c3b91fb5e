#pragma once

#include <QString>

#include <memory>

namespace orv {

class TCrawlState;
struct TAuthenticationInfo;
struct TWWWSettings;

/// What a web folder offers its crawler and downloader: the crawl state, the local folder, and
/// the calls they make into the main thread. Every operation except CrawlState() and
/// LocalFolder() runs in the main thread, and only while the worker is still active:
/// RequestCredentials() and SiteCredentialsChanged() while the worker waits; BusyBegin(),
/// BusyEnd() and AddDownloadedPicture() posted, in order, while the worker goes on.
class TWebFolderHost {
public:
    virtual ~TWebFolderHost() = default;

    /// Shared with the workers; it lives until the last of the host and its workers lets go.
    virtual std::shared_ptr<TCrawlState> CrawlState() const = 0;
    /// The folder that receives the pages and pictures; it does not change while the host lives.
    virtual QString LocalFolder() const = 0;

    /// Around every fetch: drive an activity display.
    virtual void BusyBegin() {}
    virtual void BusyEnd() {}

    /// The main window's credential request: true, with the record filled, when there are
    /// credentials to try.
    virtual bool RequestCredentials(TAuthenticationInfo& record) = 0;
    /// The crawler's copy of the site settings took new credentials; a dialog showing the same
    /// site may show them.
    virtual void SiteCredentialsChanged(const TWWWSettings& settings) { (void)settings; }

    /// A picture was saved as fileName inside LocalFolder().
    virtual void AddDownloadedPicture(const QString& fileName, const QString& imageUrl, const QString& pageUrl,
                                      const QString& linkUrl) = 0;
    /// The downloader ran out of work by itself (not after a stop).
    virtual void DownloadFinished() {}
};

} // namespace orv
