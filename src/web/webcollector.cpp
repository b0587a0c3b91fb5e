/*
 * Runs one crawl without a window. The constructor moves any user name and password out of the
 * start address into the settings. Start() queues that address in the shared crawl state and
 * creates one spider and as many downloaders as ParallelCount gives, with this object as their
 * host. Pause and stop requests go to every worker. Each worker's end comes back queued to
 * WorkerEnded, which emits Finished once all have ended. Reported pictures collect in FSaved and
 * are passed on by PictureSaved.
 */
#include "web/webcollector.h"

#include "web/crawlstate.h"
#include "web/credentialcache.h"
#include "web/downloadthread.h"
#include "web/spiderthread.h"
#include "web/webaddress.h"

namespace orv {

TWebCollector::TWebCollector(const TWWWSettings& settings, const TProxySettings& proxy, const QString& folder,
                             TCredentialCache& credentials, QObject* parent)
    : QObject(parent)
    , FSettings(settings)
    , FProxy(proxy)
    , FFolder(folder)
    , FCredentials(credentials)
    , FState(std::make_shared<TCrawlState>())
{
    // Typed into the address, they are the start host's credentials and nothing else: never in
    // a Referer, a reported address or a message.
    QString userName;
    QString password;
    // TakeUserInfo strips "user:password@" from StartURL in place, so the kept address no longer
    // carries them. Settings are overwritten only when the address had any.
    if (TakeUserInfo(FSettings.StartURL, userName, password)) {
        FSettings.UseBasicAuth = true;
        FSettings.UserName = userName;
        FSettings.Password = password;
    }
}

TWebCollector::~TWebCollector()
{
    Stop();
    ReleaseWorker(FSpider);
    for (TDownloadThread* downloader : std::as_const(FDownloaders))
        ReleaseWorker(downloader);
}

void TWebCollector::Start()
{
    // A second Start() does nothing: the start page is not queued twice and no second set of
    // workers is made.
    if (FSpider)
        return;
    FState->AddPage(FSettings.StartURL, QString(), 0);
    FSpider = new TSpiderThread(FSettings, true, FProxy);
    // With a count of 0 no downloader is made, and DownloadWasFinished() then stays false.
    const int downloaders = TDownloadThread::ParallelCount(FSettings);
    for (int i = 0; i < downloaders; ++i)
        FDownloaders.append(new TDownloadThread(FSettings, true, FSpider, FProxy));
    QList<TWebWorker*> workers{FSpider};
    for (TDownloadThread* downloader : std::as_const(FDownloaders))
        workers.append(downloader);
    for (TWebWorker* worker : workers) {
        worker->SetView(this);
        // Taking FPaused here makes a SetPaused() called before Start() hold.
        worker->SetPaused(FPaused);
        worker->SetPriority(QThread::LowPriority);
        // finished is emitted in the worker's thread; the queued connection runs WorkerEnded in
        // the main thread.
        connect(worker, &QThread::finished, this, &TWebCollector::WorkerEnded, Qt::QueuedConnection);
    }
    // The crawler first: a downloader ends at once when it finds no crawler running.
    for (TWebWorker* worker : workers)
        worker->Resume();
}

void TWebCollector::SetPaused(bool paused)
{
    FPaused = paused;
    if (FSpider)
        FSpider->SetPaused(paused);
    for (TDownloadThread* downloader : std::as_const(FDownloaders))
        downloader->SetPaused(paused);
}

void TWebCollector::Stop()
{
    if (FSpider)
        FSpider->Stop();
    for (TDownloadThread* downloader : std::as_const(FDownloaders))
        downloader->Stop();
}

bool TWebCollector::IsFinished() const
{
    // False before Start(), because FSpider is still null. With no downloaders, all_of is true, so
    // only the spider counts.
    return FSpider && FSpider->isFinished()
        && std::all_of(FDownloaders.cbegin(), FDownloaders.cend(), [](const TDownloadThread* d) { return d->isFinished(); });
}

void TWebCollector::WorkerEnded()
{
    // Several ended workers may each find everything finished; the flag keeps Finished to one
    // emission.
    if (IsFinished() && !FFinishedSent) {
        FFinishedSent = true;
        emit Finished();
    }
}

bool TWebCollector::RequestCredentials(TAuthenticationInfo& record)
{
    return FCredentials.RequestCredentials(record);
}

void TWebCollector::SiteCredentialsChanged(const TWWWSettings& settings)
{
    FSettings.UseBasicAuth = settings.UseBasicAuth;
    FSettings.UserName = settings.UserName;
    FSettings.Password = settings.Password;
}

void TWebCollector::AddDownloadedPicture(const QString& fileName, const QString& imageUrl, const QString& pageUrl,
                                         const QString& linkUrl)
{
    // The signal gets a reference to the stored copy in FSaved.
    FSaved.append({fileName, imageUrl, pageUrl, linkUrl});
    emit PictureSaved(FSaved.last());
}

} // namespace orv
