/*
 * Runs one picture downloader. Each pass of Execute claims a picture from the shared TCrawlState
 * and, with a minimum size set, checks it with a HEAD request. It then GETs the picture into a new
 * local file and reports the saved name to the view. Every claimed picture ends marked done,
 * marked failed or released to the head of the queue, so no other downloader fetches it meanwhile.
 * The loop ends on a stop, or when the queue is empty and the crawler no longer runs.
 */
#include "web/downloadthread.h"

#include "core/fileroutines.h"
#include "core/picturenames.h"
#include "web/crawlstate.h"
#include "web/webaddress.h"
#include "web/webfolderhost.h"

#include <QFile>
#include <QFileInfo>

namespace orv {

namespace {

bool IsImageType(const QString& contentType)
{
    return contentType.startsWith(QLatin1String("image"), Qt::CaseInsensitive);
}

} // namespace

TDownloadThread::TDownloadThread(const TWWWSettings& settings, bool createSuspended, const TKsThread* crawler,
                                 const TProxySettings& proxy)
    : TWebWorker(settings, createSuspended, proxy)
    , FCrawler(crawler)
    , FMinSize(qint64(qMax(0, settings.MinImgSize)) * 1024)
{
    ConfigureClient(FGetClient);
    ConfigureClient(FHeadClient);
}

bool TDownloadThread::CrawlerRuns() const
{
    // Between its start and the first statement of its body the crawler's flag is still down.
    return FCrawler && (FCrawler->IsRunning() || FCrawler->isRunning());
}

bool TDownloadThread::AskBothCredentials(const QString& address)
{
    FCredentials.Host = HostOf(address);
    const bool answer = AskCredentials({});
    if (answer) {
        // Both clients get the same pair, so the HEAD check and the GET that follows authenticate
        // alike.
        FGetClient.SetBasicAuthentication(address, true, FCredentials.UserName, FCredentials.Password);
        FHeadClient.SetBasicAuthentication(address, true, FCredentials.UserName, FCredentials.Password);
    }
    return answer;
}

void TDownloadThread::Execute()
{
    if (!FState)
        return;
    bool workDone = false;
    while (IsActive()) {
        QElapsedTimer pass;
        pass.start();
        TPassEnd end = TPassEnd::AfterDelay;
        std::optional<TImageEntry> current;
        try {
            end = DownloadPass(current);
        } catch (...) {
            // The entry is given up, or it would be tried again forever; a marked one is gone
            // from the queue already and stays as it was marked.
            if (current)
                FState->MarkImageFailed(*current);
        }
        // A picture the pass did not mark (a stop, credentials to try) goes back to the head of
        // the queue.
        if (current)
            FState->ReleaseImage(*current);
        if (end == TPassEnd::Stopped)
            break;
        if (end == TPassEnd::WorkDone) {
            workDone = true;
            break;
        }
        if (end == TPassEnd::Immediate)
            continue;
        WaitWhilePaused();
        WaitDownloadDelay(pass);
    }
    // Reported only when the queue ran dry after the crawler ended, not after a stop.
    if (workDone && FView)
        Synchronize([this] { FView->DownloadFinished(); });
}

TDownloadThread::TPassEnd TDownloadThread::DownloadPass(std::optional<TImageEntry>& current)
{
    WaitWhilePaused();
    if (!IsActive())
        return TPassEnd::Stopped;
    const std::optional<TImageEntry> entry = FState->ClaimImage();
    current = entry;
    if (!entry) {
        // A picture queued since the empty claim, or a crawler still running, means more may come.
        if (FState->PeekImage() || CrawlerRuns()) {
            // Woken by the next picture the crawler queues; the wait is short so that the end of
            // the crawler and a stop are seen soon.
            FState->WaitForImage(10);
            return TPassEnd::AfterDelay;
        }
        return TPassEnd::WorkDone;
    }

    bool wanted = true;
    bool failed = false;
    // FMinSize is 0 or a multiple of 1024, so the HEAD check runs only when a minimum of at least
    // 1 KiB is set.
    if (FMinSize > 1) {
        BusyBegin();
        FHeadClient.SetReferrer(entry->PageUrl);
        const THttpResult result = FHeadClient.Head(entry->URL);
        if (!IsActive())
            return TPassEnd::Stopped;
        if (result.Outcome == THttpOutcome::Ok) {
            wanted = IsImageType(FHeadClient.ContentType());
            // An unknown length (-1) keeps the picture for the GET to judge. With the minimum at
            // 51200, a length of 40000 rejects it.
            if (wanted && FHeadClient.ContentLength() >= 0)
                wanted = FHeadClient.ContentLength() > FMinSize;
        } else if (result.IsProtocolError(401)) {
            // When credentials are given, the entry is left unmarked, so Execute releases it to
            // the head of the queue for another try. When they are refused, it is marked failed.
            if (!AskBothCredentials(FHeadClient.EffectiveURL()))
                FState->MarkImageFailed(*entry);
            failed = true;
            wanted = false;
        }
        BusyEnd();
    }
    if (!wanted) {
        // A rejected picture is marked done so that it is not queued and checked again.
        if (!failed)
            FState->MarkImageDone(*entry);
        return TPassEnd::Immediate;
    }
    return Download(*entry);
}

TDownloadThread::TPassEnd TDownloadThread::Download(const TImageEntry& entry)
{
    QFile file;
    if (!CreateUniqueFile(file, LocalFilePath(FLocalFolder, URLFileName(entry.URL)))) {
        FState->MarkImageFailed(entry);
        return TPassEnd::AfterDelay;
    }
    const QString fileName = file.fileName();
    BusyBegin();
    FGetClient.SetReferrer(entry.PageUrl);
    const THttpResult result = FGetClient.Get(entry.URL, file);
    if (!IsActive()) {
        // Never reported, so not left behind half written.
        file.remove();
        return TPassEnd::Stopped;
    }
    const QString contentType = FGetClient.ContentType();
    QString savedName = MimeFixedName(fileName, contentType);
    bool failed = false;
    if (result.IsProtocolError(401)) {
        file.remove();
        if (!AskBothCredentials(FGetClient.EffectiveURL()))
            FState->MarkImageFailed(entry);
        failed = true;
    } else if (result.Outcome == THttpOutcome::OtherError) {
        FState->MarkImageFailed(entry);
        file.remove();
        failed = true;
    }
    BusyEnd();
    // Any outcome but 401 or OtherError counts as done before the checks below, so a picture
    // rejected for its type or size is not fetched again.
    if (!failed)
        FState->MarkImageDone(entry);
    file.close();
    if (failed)
        return TPassEnd::Immediate;

    const qint64 size = QFileInfo(fileName).size();
    if (FSettings.DeleteBadImageTypes && !IsImageType(contentType)) {
        failed = true;
    } else if (size == 0) {
        // An empty body also enters the failed set, though the entry was already marked done
        // above.
        FState->AddFailedAddress(entry.URL);
        failed = true;
    } else if (size < FMinSize || !MatchesWebFileType(fileName, FSettings.FileTypeFilter, true)) {
        failed = true;
    }
    if (failed) {
        QFile::remove(fileName);
        return TPassEnd::AfterDelay;
    }

    // When the content type calls for another name, a copy under a unique form of it is reported.
    // If the copy fails, the downloaded name is reported instead.
    if (savedName != fileName) {
        savedName = UniqueFileName(savedName);
        if (!QFile::copy(fileName, savedName))
            savedName = fileName;
    }
    const QString reported = QFileInfo(savedName).fileName();
    Post([this, reported, entry] { FView->AddDownloadedPicture(reported, entry.URL, entry.PageUrl, entry.LinkUrl); });
    return TPassEnd::AfterDelay;
}

} // namespace orv
