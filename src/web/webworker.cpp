/*
 * Base of the crawler and the downloader. SetView caches the host's crawl state and local folder.
 * ConfigureClient routes the client's authorization challenges to OnAuthorization, which tracks
 * the realm and its try count. AskCredentials asks the host while the worker waits. Post,
 * BusyBegin and BusyEnd queue calls into the main thread, and those calls run only while the
 * worker is active.
 */
#include "web/webworker.h"

#include "web/crawlstate.h"
#include "web/httpclient.h"
#include "web/webfolderhost.h"

namespace orv {

TWebWorker::TWebWorker(const TWWWSettings& settings, bool createSuspended, const TProxySettings& proxy)
    : TKsThread(createSuspended), FSettings(settings), FProxy(proxy)
{
    // The first credentials tried are the site settings' own.
    FCredentials.UserName = settings.UserName;
    FCredentials.Password = settings.Password;
}

void TWebWorker::SetView(TWebFolderHost* view)
{
    FView = view;
    FState = view ? view->CrawlState() : nullptr;
    FLocalFolder = view ? view->LocalFolder() : QString();
}

void TWebWorker::ConfigureClient(THttpClient& client)
{
    ConfigureHttpClient(
        client, FSettings, FProxy,
        [this](const QString& scheme, const QString& realm) { OnAuthorization(scheme, realm); },
        [this] { return IsActive(); });
}

void TWebWorker::OnAuthorization(const QString& scheme, const QString& realm)
{
    // A challenge that is not Basic clears the realm, so a later Basic challenge with a non-empty
    // realm starts its tries from zero.
    if (scheme.compare(QLatin1String("Basic"), Qt::CaseInsensitive) != 0) {
        FCredentials.Realm.clear();
        return;
    }
    // Repeated challenges from the same realm keep the count; AskCredentials refuses once Tries
    // exceeds 2.
    if (realm != FCredentials.Realm) {
        FCredentials.Realm = realm;
        FCredentials.Tries = 0;
    }
}

bool TWebWorker::AskCredentials(const std::function<void(bool answer)>& inMainThread)
{
    if (FCredentials.Tries > 2 || !FView)
        return false;
    bool answer = false;
    // answer is set in the main thread and read here after Synchronize returns.
    Synchronize([&] {
        answer = FView->RequestCredentials(FCredentials);
        if (inMainThread)
            inMainThread(answer);
    });
    return answer;
}

void TWebWorker::Post(std::function<void()> call)
{
    // Checked both here and again on delivery, because the worker may stop while the call waits in
    // the queue.
    if (!FView || !IsActive())
        return;
    // The worker object lives in the main thread: the call is delivered there, and dropped with
    // the object if it is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            if (IsActive())
                call();
        },
        Qt::QueuedConnection);
}

void TWebWorker::BusyBegin()
{
    Post([this] { FView->BusyBegin(); });
}

void TWebWorker::BusyEnd()
{
    Post([this] { FView->BusyEnd(); });
}

void TWebWorker::WaitDownloadDelay(const QElapsedTimer& pass) const
{
    // DownloadDelay is in tenths of a second, so 15 gives 1500 ms. A value of 0 skips the wait.
    const qint64 delay = qint64(FSettings.DownloadDelay) * 100;
    while (delay != 0 && IsActive()) {
        const qint64 elapsed = pass.elapsed();
        if (elapsed >= delay)
            break;
        // In slices, so a stop is noticed soon.
        QThread::msleep(ulong(qMin<qint64>(delay - elapsed, 50)));
    }
}

} // namespace orv
