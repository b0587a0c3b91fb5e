/*
 * Runs a web worker's crawl loop. Execute peeks the next page entry from the shared crawl state,
 * fetches it with FClient into a file in the local folder, and parses the saved file when it is
 * text. Walk hands each HTML element to VisitElement, which picks out page, picture and quoted
 * script addresses. These go through OfferPage and OfferImage, whose AcceptPage and AcceptImage
 * checks decide what FState queues. Most outcomes mark the entry visited or failed, or move it to
 * the pictures; after a 401 with accepted credentials the entry is left as it is, so the next pass
 * fetches it again. FOwnFiles records the files this crawler created, so it overwrites only its
 * own.
 */
#include "web/spiderthread.h"

#include "core/picturenames.h"
#include "web/crawlstate.h"
#include "web/htmldocument.h"
#include "web/webaddress.h"
#include "web/webfolderhost.h"

#include <QFile>

namespace orv {

namespace {

// A blank or whitespace-only mask matches everything; a mask that is not blank is kept untrimmed.
QString MaskOrAll(const QString& mask)
{
    return mask.trimmed().isEmpty() ? QStringLiteral("*") : mask;
}

bool StartsWithNoCase(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

TSpiderThread::TSpiderThread(const TWWWSettings& settings, bool createSuspended, const TProxySettings& proxy)
    : TWebWorker(settings, createSuspended, proxy)
    , FPageMask(MaskOrAll(settings.PageMask))
    , FImageMask(MaskOrAll(settings.ImageMask))
{
    // CheckEntireWebSite lifts the hop limit in AcceptPage, so forcing SameWebSite keeps that
    // unlimited crawl on one site.
    if (FSettings.CheckEntireWebSite)
        FSettings.SameWebSite = true;
    ConfigureClient(FClient);
    // A page that turns out to be a picture goes to the downloader, which fetches it in any case:
    // its body is not needed here.
    FClient.SetBodyCheck([](const QString& contentType) { return !StartsWithNoCase(contentType, "image"); });
    // What is never parsed is not kept on disk either.
    FClient.SetBodyCutOff(THtmlDocument::MaxBytes);
}

bool TSpiderThread::AcceptPage(const QString& address, const QString& referrer, int hops) const
{
    // With MaxHopCount 2, a link found on a page with hops 2 is offered with hops 3 and refused
    // unless CheckEntireWebSite is set. The same-site test compares against the referring page,
    // not the start page.
    return !StartsWithNoCase(address, "mailto:") && !FState->IsPageVisited(address) && !FState->IsFailed(address)
        && (FSettings.CheckEntireWebSite || hops <= FSettings.MaxHopCount)
        && (!FSettings.SameWebSite || SameSite(address, referrer)) && MatchesAnyMask(address, FPageMask);
}

bool TSpiderThread::AcceptImage(const QString& address) const
{
    return !FState->IsImageKnown(address) && !FState->IsFailed(address) && MatchesAnyMask(address, FImageMask)
        && MatchesWebFileType(address, FSettings.FileTypeFilter, true);
}

// "javascript:window.open('pics/a.jpg')" gives "pics/a.jpg". With only one quote, second is -1 and
// the result is empty.
QString TSpiderThread::QuotedPart(const QString& text)
{
    const qsizetype first = text.indexOf(QLatin1Char('\''));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('\''), first + 1);
    return second < 0 ? QString() : text.mid(first + 1, second - first - 1);
}

void TSpiderThread::Walk(const THtmlDocument& document, const QString& base, int hops)
{
    // The value VisitElement returns is handed back to THtmlDocument::Walk as the element's
    // result.
    document.Walk([&](const THtmlElementInfo& element, const QString& link) {
        return VisitElement(element, base, link, hops);
    });
}

void TSpiderThread::OfferImage(const QString& address, const QString& base, const QString& link)
{
    if (AcceptImage(address))
        FState->AddImage(address, base, link);
}

void TSpiderThread::OfferPage(const QString& address, const QString& base, int hops)
{
    if (AcceptPage(address, base, hops))
        FState->AddPage(address, base, hops);
}

QString TSpiderThread::VisitElement(const THtmlElementInfo& element, const QString& base, const QString& link, int hops)
{
    // Each element kind fills at most one of imageRef and pageRef. Anchors and areas may also
    // carry a quoted address, taken from HRef or, when HRef has none, from OnClick.
    QString imageRef;
    QString pageRef;
    QString scriptRef;
    switch (element.Kind) {
    case THtmlElement::Img:
    case THtmlElement::Input:
        imageRef = element.Src;
        break;
    case THtmlElement::Body:
    case THtmlElement::Td:
    case THtmlElement::Th:
        imageRef = element.Background;
        break;
    case THtmlElement::Frame:
    case THtmlElement::IFrame:
        pageRef = element.Src;
        break;
    case THtmlElement::A:
    case THtmlElement::Area:
        pageRef = element.HRef;
        scriptRef = QuotedPart(element.HRef);
        if (scriptRef.isEmpty())
            scriptRef = QuotedPart(element.OnClick);
        break;
    }
    imageRef = imageRef.trimmed();
    pageRef = pageRef.trimmed();
    scriptRef = scriptRef.trimmed();

    if (!scriptRef.isEmpty()) {
        const QString address = LinkAddress(base, scriptRef);
        // A quoted address that names a picture is offered as a picture as well. It is offered as
        // a page in every case.
        if (IsImageFile(URLFileName(scriptRef)))
            OfferImage(address, base, link);
        OfferPage(address, base, hops + 1);
    }
    // A page link named like a picture is offered both as a page and as a picture. Execute later
    // sorts such pages out with AnswersAsPicture.
    if (IsImageFile(URLFileName(pageRef)))
        imageRef = pageRef;
    const QString pageAddress = pageRef.isEmpty() ? QString() : LinkAddress(base, pageRef);
    if (!pageRef.isEmpty())
        OfferPage(pageAddress, base, hops + 1);
    if (!imageRef.isEmpty())
        OfferImage(LinkAddress(base, imageRef), base, link);
    // An element with a page link returns that link's full address; any other element passes the
    // incoming link on unchanged.
    return pageRef.isEmpty() ? link : pageAddress;
}

bool TSpiderThread::OpenPageFile(QFile& file, const QString& path)
{
    // A page replaces an earlier page of its name, but never a picture the downloader saved,
    // which may still be being written or shown.
    if (FOwnFiles.contains(path)) {
        file.setFileName(path);
        // Truncate drops the earlier page's content.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    // CreateUniqueFile may choose a name other than path, so the name actually opened is what gets
    // recorded.
    if (!CreateUniqueFile(file, path))
        return false;
    FOwnFiles.insert(file.fileName());
    return true;
}

bool TSpiderThread::AnswersAsPicture(const TPageEntry& entry)
{
    BusyBegin();
    FClient.SetReferrer(entry.Referrer);
    const THttpResult result = FClient.Head(entry.URL);
    BusyEnd();
    // A failed HEAD counts as "not a picture", so the page is then fetched normally with GET.
    return result.Outcome == THttpOutcome::Ok && StartsWithNoCase(FClient.ContentType(), "image");
}

bool TSpiderThread::AskSiteCredentials(const QString& address)
{
    FCredentials.Host = HostOf(address);
    // The callback updates this worker's copy of the settings and tells the view. When given is
    // false, it clears the user name and password.
    const bool answer = AskCredentials([this](bool given) {
        FSettings.UseBasicAuth = given;
        FSettings.UserName = given ? FCredentials.UserName : QString();
        FSettings.Password = given ? FCredentials.Password : QString();
        FView->SiteCredentialsChanged(FSettings);
    });
    // Only on acceptance does the client receive the credentials. Execute then leaves the entry
    // unmarked so that it is fetched again.
    if (answer)
        FClient.SetBasicAuthentication(address, true, FCredentials.UserName, FCredentials.Password);
    return answer;
}

void TSpiderThread::Execute()
{
    // Without a crawl state there is nothing to take pages from, so the thread ends at once.
    if (!FState)
        return;
    QString firstAddress;
    int fetched = 0;
    while (IsActive()) {
        QElapsedTimer pass;
        pass.start();
        const std::optional<TPageEntry> entry = FState->PeekPage();
        // MaxPages counts GET requests started, including failed ones, not pages parsed; 0 or less
        // means no limit.
        if (!entry || (FSettings.MaxPages > 0 && fetched >= FSettings.MaxPages))
            break;
        // The start page is the one no page linked.
        const bool startPage = entry->Referrer.isEmpty();
        try {
            // A URL can be queued twice before its first visit; the later entry is only marked,
            // not fetched again.
            if (FState->IsPageVisited(entry->URL)) {
                FState->MarkPageVisited(*entry);
            } else if (IsImageFile(URLFileName(entry->URL)) && AnswersAsPicture(*entry)) {
                FState->MovePageToImages(*entry);
            } else {
                FCredentials.Host = HostOf(entry->URL);
                QFile file;
                // The local name comes from the URL's file name alone. Pages with the same name
                // from different folders therefore meet at one path, and OpenPageFile's rules
                // decide what happens.
                if (!OpenPageFile(file, LocalFilePath(FLocalFolder, URLFileName(entry->URL)))) {
                    if (startPage)
                        FState->SetStartError(QStringLiteral("cannot create a file in ") + FLocalFolder);
                    FState->MarkPageFailed(*entry);
                } else {
                    BusyBegin();
                    FClient.SetReferrer(entry->Referrer);
                    ++fetched;
                    const THttpResult result = FClient.Get(entry->URL, file);
                    // A stop during the request leaves the loop at once, with no mark and no
                    // BusyEnd; QFile's destructor closes the file.
                    if (!IsActive())
                        break;
                    QString base;
                    bool parse = false;
                    if (result.Outcome == THttpOutcome::Ok) {
                        // The address after redirects becomes the base for relative links. The
                        // first successful address anchors the same-site check below.
                        base = FinalURL(FClient);
                        if (firstAddress.isEmpty())
                            firstAddress = base;
                        const QString type = FClient.ContentType();
                        if (StartsWithNoCase(type, "image")) {
                            FState->MovePageToImages(*entry);
                            // Nothing was written: leave the name to the downloader.
                            if (FClient.BodyDeclined() && file.remove())
                                FOwnFiles.remove(file.fileName());
                        }
                        else if (FSettings.SameWebSite && !SameSite(entry->URL, firstAddress)
                                 && !SameSite(entry->URL, base))
                            FState->MarkPageVisited(*entry);
                        else if (StartsWithNoCase(type, "text"))
                            parse = true;
                        else
                            FState->MarkPageVisited(*entry);
                    } else if (result.IsProtocolError(401)) {
                        // When credentials are accepted, the entry stays unmarked and is retried
                        // on the next pass. When they are refused, only the start page is failed;
                        // any other page counts as visited.
                        if (!AskSiteCredentials(FClient.EffectiveURL())) {
                            if (startPage) {
                                FState->SetStartError(QStringLiteral("HTTP status 401: no user name and password were accepted"));
                                FState->MarkPageFailed(*entry);
                            } else {
                                FState->MarkPageVisited(*entry);
                            }
                        }
                    } else {
                        // For any other failure, the start page records why: the status code for
                        // an HTTP error, or the client's error text otherwise.
                        if (startPage)
                            FState->SetStartError(result.Outcome == THttpOutcome::ProtocolError
                                                      ? QStringLiteral("HTTP status %1").arg(result.Status)
                                                      : result.ErrorText);
                        FState->MarkPageFailed(*entry);
                    }
                    BusyEnd();
                    // The file is closed before it is reopened for reading. The parser reads at
                    // most MaxBytes, the same cut-off the constructor set on the client.
                    file.close();
                    if (parse) {
                        if (file.open(QIODevice::ReadOnly))
                            Walk(THtmlDocument(file.read(THtmlDocument::MaxBytes)), base, entry->Hops);
                        // The page is marked visited even when its file could not be reopened, so
                        // it is not retried.
                        FState->MarkPageVisited(*entry);
                    }
                }
            }
            WaitWhilePaused();
        } catch (...) {
            // A page that breaks anything is passed over, never tried again; the crawl goes on.
            FState->MarkPageFailed(*entry);
        }
        // Runs after every pass, including failed and skipped ones, and is given the timer started
        // when the pass began.
        WaitDownloadDelay(pass);
    }
}

} // namespace orv
