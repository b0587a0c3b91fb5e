#pragma once

#include "web/proxysettings.h"
#include "web/webfolderhost.h"
#include "web/wwwsettings.h"

#include <QList>
#include <QObject>

namespace orv {

class TCredentialCache;
class TDownloadThread;
class TSpiderThread;

/// One crawl of a site into a folder, without a window: the crawl state and the two workers,
/// started, paused and stopped as a web folder does it, with the host calls answered here.
/// Lives in the main thread, which must run an event loop while the crawl goes on.
class TWebCollector : public QObject, public TWebFolderHost {
    Q_OBJECT

public:
    /// A picture saved by the downloader, as reported.
    struct TSavedPicture {
        QString FileName;
        QString ImageUrl;
        QString PageUrl;
        QString LinkUrl;
    };

    /// credentials answers the workers' credential requests; it must outlive the collector. A user
    /// name and password in the start address are taken out of it and become the credentials of
    /// its origin.
    TWebCollector(const TWWWSettings& settings, const TProxySettings& proxy, const QString& folder,
                  TCredentialCache& credentials, QObject* parent = nullptr);
    /// Stops the workers and releases them.
    ~TWebCollector() override;

    /// Queues the start address and starts both workers at the lower priority.
    void Start();
    /// Also before Start(): the workers then begin paused.
    void SetPaused(bool paused);
    /// Asks both workers to stop; Finished() follows once both have ended.
    void Stop();
    /// Both workers have ended.
    bool IsFinished() const;
    /// Every downloader ran out of work by itself.
    bool DownloadWasFinished() const { return !FDownloaders.isEmpty() && FDownloadsFinished == FDownloaders.size(); }

    const QList<TSavedPicture>& Saved() const { return FSaved; }
    /// Fetches under way right now (BusyBegin minus BusyEnd).
    int Busy() const { return FBusy; }
    TSpiderThread* Spider() const { return FSpider; }
    /// The first downloader; null before Start().
    TDownloadThread* Downloader() const { return FDownloaders.value(0); }
    const TWWWSettings& Settings() const { return FSettings; }

    // TWebFolderHost
    std::shared_ptr<TCrawlState> CrawlState() const override { return FState; }
    QString LocalFolder() const override { return FFolder; }
    void BusyBegin() override { ++FBusy; }
    void BusyEnd() override { --FBusy; }
    bool RequestCredentials(TAuthenticationInfo& record) override;
    void SiteCredentialsChanged(const TWWWSettings& settings) override;
    void AddDownloadedPicture(const QString& fileName, const QString& imageUrl, const QString& pageUrl,
                              const QString& linkUrl) override;
    void DownloadFinished() override { ++FDownloadsFinished; }

signals:
    void PictureSaved(const TWebCollector::TSavedPicture& picture);
    void Finished();

private:
    void WorkerEnded();

    TWWWSettings FSettings;
    TProxySettings FProxy;
    QString FFolder;
    TCredentialCache& FCredentials;
    std::shared_ptr<TCrawlState> FState;
    TSpiderThread* FSpider = nullptr;
    QList<TDownloadThread*> FDownloaders;
    QList<TSavedPicture> FSaved;
    int FBusy = 0;
    qsizetype FDownloadsFinished = 0;
    bool FPaused = false;
    bool FFinishedSent = false;
};

} // namespace orv
