#pragma once

#include "core/ksthread.h"
#include "web/authenticationinfo.h"
#include "web/proxysettings.h"
#include "web/wwwsettings.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>

namespace orv {

class TCrawlState;
class THttpClient;
class TWebFolderHost;

/// What the crawler and the downloader share: their copy of the site settings, the proxy record,
/// the credentials being tried, the host (the web folder) with its crawl state and local folder,
/// and the calls into the main thread that they make only while active.
class TWebWorker : public TKsThread {
    Q_OBJECT

public:
    /// Given after construction, before Resume(); the host must outlive the worker's activity
    /// (it stops the worker before it goes).
    void SetView(TWebFolderHost* view);

protected:
    TWebWorker(const TWWWSettings& settings, bool createSuspended, const TProxySettings& proxy);

    /// Sets a client up for the site, with the worker's authorization and progress callbacks:
    /// a stopped worker ends the transfer under way.
    void ConfigureClient(THttpClient& client);

    /// Asks the main thread for credentials, at most three times per realm. inMainThread runs
    /// there too, with the answer, while the worker waits.
    bool AskCredentials(const std::function<void(bool answer)>& inMainThread);

    /// Posted, not waited for: the worker goes on while the main thread catches up.
    void BusyBegin();
    void BusyEnd();

    /// Runs call in the main thread later, in order with the synchronised calls, while the worker
    /// goes on; skipped when the worker has been stopped (or is gone) by then. A thread hop per
    /// item that nobody waits for keeps a busy machine's scheduling off the crawl's path.
    void Post(std::function<void()> call);

    /// Sleeps until the download delay has passed since pass was started, or the worker stops.
    void WaitDownloadDelay(const QElapsedTimer& pass) const;

    TWWWSettings FSettings;
    TProxySettings FProxy;
    TAuthenticationInfo FCredentials;
    TWebFolderHost* FView = nullptr;
    std::shared_ptr<TCrawlState> FState;
    QString FLocalFolder;

private:
    void OnAuthorization(const QString& scheme, const QString& realm);
};

} // namespace orv
