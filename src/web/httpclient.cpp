/*
 * Runs blocking HTTP GET and HEAD requests through one libcurl easy handle, driven by its own
 * multi handle so that a progress callback can be polled between waits. Setters put options on the
 * easy handle or fill tables that Perform reads. Perform resets the per-request fields, runs the
 * transfer, and turns what the header and write callbacks recorded into a THttpResult. OnHeader
 * collects the content type and the authentication challenges of each answer. OnWrite decides,
 * chunk by chunk, whether body bytes reach the caller's device, and stops the transfer by
 * returning 0.
 */
#include "web/httpclient.h"

#include "web/proxysettings.h"
#include "web/weblog.h"
#include "web/webaddress.h"
#include "web/wwwsettings.h"

#include <QIODevice>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace orv {

namespace {

// Longest wait in curl_multi_poll, so the progress callback is asked at least this often.
constexpr int PollMilliseconds = 50;

CURL* Easy(void* handle)
{
    return static_cast<CURL*>(handle);
}

CURLM* Multi(void* handle)
{
    return static_cast<CURLM*>(handle);
}

// curl_global_init is not thread-safe, so call_once runs it only once, whichever thread builds the
// first client.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Drops CR and LF so that a value set into a header cannot start a header line of its own.
QByteArray OneLine(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('\r', "").replace('\n', "");
    return bytes;
}

// The realm parameter of a challenge: quoted or a bare token.
QString RealmOf(QStringView parameters)
{
    // The realm starts six characters after the match. For example, `realm="a b", x=y` yields "a
    // b", and `realm=site, x=y` yields "site".
    const qsizetype at = parameters.indexOf(QLatin1String("realm="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    QStringView rest = parameters.mid(at + 6);
    if (rest.startsWith(QLatin1Char('"'))) {
        rest = rest.mid(1);
        const qsizetype close = rest.indexOf(QLatin1Char('"'));
        return rest.left(close < 0 ? rest.size() : close).toString();
    }
    const qsizetype end = rest.indexOf(QLatin1Char(','));
    return rest.left(end < 0 ? rest.size() : end).trimmed().toString();
}

} // namespace

// Options set here hold for every request; later setters only override single ones.
THttpClient::THttpClient()
{
    InitCurlOnce();
    FEasy = curl_easy_init();
    FMulti = curl_multi_init();
    CURL* easy = Easy(FEasy);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
    // An empty file name turns libcurl's cookie engine on without reading any file, so cookies set
    // by answers are sent back within this handle.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // Credentials never follow a redirect to another origin.
    curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 4L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that sends nothing for a minute is given up.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
    // An empty proxy string stops libcurl from taking a proxy from the environment; SetProxy
    // replaces it.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &THttpClient::HeaderThunk);
    // Both callbacks get this object back as their last argument, which the static thunks cast to
    // reach the members.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &THttpClient::WriteThunk);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
}

// Each Perform removes the easy handle from the multi handle, so the two are cleaned up separately
// here. The header list is freed last because the easy handle held its pointer.
THttpClient::~THttpClient()
{
    curl_multi_cleanup(Multi(FMulti));
    curl_easy_cleanup(Easy(FEasy));
    curl_slist_free_all(static_cast<curl_slist*>(FHeaders));
}

void THttpClient::SetUserAgent(const QString& userAgent)
{
    curl_easy_setopt(Easy(FEasy), CURLOPT_USERAGENT, OneLine(userAgent).constData());
}

void THttpClient::SetMaxRedirects(int count)
{
    curl_easy_setopt(Easy(FEasy), CURLOPT_MAXREDIRS, long(count));
}

void THttpClient::SetBasicAuthentication(const QString& address, bool on, const QString& userName,
                                         const QString& password)
{
    const QString origin = OriginOf(address);
    if (origin.isEmpty())
        return;
    if (on)
        FCredentials.insert(origin, {userName.toUtf8(), password.toUtf8()});
    else
        FCredentials.remove(origin);
}

// Each "name=value" piece of each line becomes one session cookie in libcurl's store. For example,
// "a=b; c=d" adds two cookies.
void THttpClient::SetSiteCookies(const QString& address, const QStringList& cookies)
{
    const QString host = QUrl(address).host().toLower();
    if (host.isEmpty())
        return;
    // An address literal or a one-label name is a site of one host.
    const QString site = SiteKey(host);
    const bool tailMatch = !IsAddressLiteral(host) && site.contains(QLatin1Char('.'));
    for (const QString& line : cookies)
        for (const QString& piece : line.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QByteArray pair = OneLine(piece.trimmed());
            // Tabs separate the fields of a cookie-file line, so a tab in a name or value would
            // shift the fields.
            pair.replace('\t', "");
            const qsizetype equals = pair.indexOf('=');
            // A piece with no "=" or with nothing before it has no cookie name and is skipped.
            if (equals <= 0)
                continue;
            // Netscape cookie-file form: domain, tail match, path, secure, expiry, name, value.
            const QByteArray entry = (tailMatch ? site : host).toUtf8() + (tailMatch ? "\tTRUE" : "\tFALSE")
                + "\t/\tFALSE\t0\t" + pair.left(equals).trimmed() + '\t' + pair.mid(equals + 1).trimmed();
            // A TRUE tail match lets libcurl send the cookie to hosts under the site's domain,
            // while FALSE keeps it to exactly this host. The 0 expiry makes it a session cookie.
            curl_easy_setopt(Easy(FEasy), CURLOPT_COOKIELIST, entry.constData());
        }
}

void THttpClient::SetProxy(const QString& host, int port, bool authenticate, const QString& userName,
                           const QString& password)
{
    CURL* easy = Easy(FEasy);
    const QByteArray trimmedHost = OneLine(host.trimmed());
    curl_easy_setopt(easy, CURLOPT_PROXY, trimmedHost.constData());
    curl_easy_setopt(easy, CURLOPT_PROXYPORT, long(port));
    // With no proxy host, any proxy credentials are cleared rather than kept.
    const bool useAuth = authenticate && !trimmedHost.isEmpty();
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH, useAuth ? CURLAUTH_BASIC : CURLAUTH_NONE);
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, useAuth ? userName.toUtf8().constData() : nullptr);
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, useAuth ? password.toUtf8().constData() : nullptr);
}

void THttpClient::AddCustomHeader(const QString& header)
{
    FCustomHeaders.append(OneLine(header));
    ApplyHeaders();
}

// The list is rebuilt from every stored header each time. It is set on the handle before the old
// list is freed, because libcurl uses the list pointer instead of copying it.
void THttpClient::ApplyHeaders()
{
    curl_slist* list = nullptr;
    for (const QByteArray& header : FCustomHeaders)
        list = curl_slist_append(list, header.constData());
    curl_easy_setopt(Easy(FEasy), CURLOPT_HTTPHEADER, list);
    curl_slist_free_all(static_cast<curl_slist*>(FHeaders));
    FHeaders = list;
}

void THttpClient::SetReferrer(const QString& referrer)
{
    const QByteArray bytes = OneLine(referrer);
    curl_easy_setopt(Easy(FEasy), CURLOPT_REFERER, bytes.isEmpty() ? nullptr : bytes.constData());
}

THttpResult THttpClient::Get(const QString& address, QIODevice& out)
{
    // Setting HTTPGET also turns off the NOBODY that an earlier Head left on the handle.
    curl_easy_setopt(Easy(FEasy), CURLOPT_HTTPGET, 1L);
    return Perform(address, &out);
}

THttpResult THttpClient::Head(const QString& address)
{
    curl_easy_setopt(Easy(FEasy), CURLOPT_NOBODY, 1L);
    return Perform(address, nullptr);
}

THttpResult THttpClient::Perform(const QString& address, QIODevice* out)
{
    // The per-request fields are reset first, because the callbacks only ever set flags and a flag
    // left over from the previous request would change this result.
    FOut = out;
    FBodyBytes = 0;
    FRefusedBody = FTooLarge = FWriteFailed = FBodyChecked = FBodyDeclined = FCut = false;
    FChallenges.clear();
    FResponseCode = 0;
    FContentType.clear();
    FContentLength = -1;
    FEffectiveURL = address;

    QUrl url(address);
    // A relative or invalid address returns before the handle is touched, with status 0.
    if (!url.isValid() || url.isRelative())
        return {THttpOutcome::OtherError, 0, QStringLiteral("Invalid address")};
    // Credentials come from the table of origins only, never from an address on a page.
    url.setUserInfo(QString());
    CURL* easy = Easy(FEasy);
    CURLM* multi = Multi(FMulti);
    curl_easy_setopt(easy, CURLOPT_URL, url.toEncoded().constData());
    const auto credentials = FCredentials.constFind(OriginOf(url.toString()));
    const bool authenticate = credentials != FCredentials.cend();
    // Without an entry for this origin, authentication and user name are cleared, so credentials
    // from an earlier request to another origin are not sent.
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, authenticate ? CURLAUTH_BASIC : CURLAUTH_NONE);
    curl_easy_setopt(easy, CURLOPT_USERNAME, authenticate ? credentials->first.constData() : nullptr);
    curl_easy_setopt(easy, CURLOPT_PASSWORD, authenticate ? credentials->second.constData() : nullptr);

    curl_multi_add_handle(multi, easy);
    bool stopped = false;
    int running = 0;
    // Transfers until done, an error from the multi handle, or a false answer from the progress
    // callback.
    CURLMcode state = curl_multi_perform(multi, &running);
    while (state == CURLM_OK && running) {
        if (FProgress && !FProgress()) {
            stopped = true;
            break;
        }
        state = curl_multi_poll(multi, nullptr, 0, PollMilliseconds, nullptr);
        if (state == CURLM_OK)
            state = curl_multi_perform(multi, &running);
    }
    // A stopped transfer posts no DONE message, so the code keeps this value.
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE)
            code = message->data.result;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    // Taking the handle out mid-transfer closes its connection: that is how a stop disconnects.
    curl_multi_remove_handle(multi, easy);
    FOut = nullptr;

    FResponseCode = int(status);
    FContentLength = length;
    if (effective)
        FEffectiveURL = QString::fromUtf8(effective);
    qCDebug(lcWeb) << (out ? "GET" : "HEAD") << url.toString(QUrl::RemoveUserInfo) << FResponseCode
                   << curl_easy_strerror(code) << (stopped ? "stopped" : "");

    // The order of these checks matters: a stop or a local limit wins over the status. A declined
    // or cut body still counts as Ok, even though its zero write made libcurl report an error.
    if (stopped)
        return {THttpOutcome::OtherError, FResponseCode, QStringLiteral("The transfer was stopped.")};
    if (FTooLarge)
        return {THttpOutcome::OtherError, FResponseCode, QStringLiteral("The answer is too large.")};
    if (FWriteFailed)
        return {THttpOutcome::OtherError, FResponseCode, QStringLiteral("The answer could not be written.")};
    if (FBodyDeclined || FCut)
        return {THttpOutcome::Ok, FResponseCode, QString()};
    // A 4xx or higher answer whose body was refused, or a 3xx that libcurl did not follow, is a
    // protocol error. Only for a 401 is the authorization callback told of one challenge.
    if (FRefusedBody || (code == CURLE_OK && FResponseCode >= 300)) {
        if (FResponseCode == 401 && FAuthorization) {
            const auto basic = std::find_if(FChallenges.cbegin(), FChallenges.cend(), [](const TChallenge& c) {
                return c.Scheme.compare(QLatin1String("Basic"), Qt::CaseInsensitive) == 0;
            });
            // A Basic challenge is preferred. Otherwise the first one is used, or an empty scheme
            // and realm when the 401 carried none.
            const TChallenge challenge = basic != FChallenges.cend() ? *basic : FChallenges.value(0);
            FAuthorization(challenge.Scheme, challenge.Realm);
        }
        return {THttpOutcome::ProtocolError, FResponseCode, QStringLiteral("HTTP/1.1 %1").arg(FResponseCode)};
    }
    // Errors such as too many redirects or a timeout come out here with libcurl's own text.
    if (code != CURLE_OK)
        return {THttpOutcome::OtherError, FResponseCode, QString::fromUtf8(curl_easy_strerror(code))};
    // A transfer that ended without a final status, for example 0, is not counted as an answer.
    if (FResponseCode < 200)
        return {THttpOutcome::OtherError, FResponseCode, QStringLiteral("No answer")};
    return {THttpOutcome::Ok, FResponseCode, QString()};
}

size_t THttpClient::HeaderThunk(char* data, size_t size, size_t count, void* self)
{
    return static_cast<THttpClient*>(self)->OnHeader(data, size * count);
}

size_t THttpClient::WriteThunk(char* data, size_t size, size_t count, void* self)
{
    return static_cast<THttpClient*>(self)->OnWrite(data, size * count);
}

// libcurl calls this once per header line, status line included. Returning the full length keeps
// the transfer going.
size_t THttpClient::OnHeader(const char* data, size_t length)
{
    const QString line = QString::fromLatin1(data, qsizetype(length)).trimmed();
    if (line.startsWith(QLatin1String("HTTP/"))) {
        // A new answer, after a redirect or an authentication round.
        FContentType.clear();
        FChallenges.clear();
        return length;
    }
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return length;
    const QStringView name = QStringView(line).left(colon).trimmed();
    const QStringView value = QStringView(line).mid(colon + 1).trimmed();
    if (name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0) {
        const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
        FContentType = value.left(semicolon < 0 ? value.size() : semicolon).trimmed().toString();
    } else if (name.compare(QLatin1String("WWW-Authenticate"), Qt::CaseInsensitive) == 0 && FChallenges.size() < 16) {
        const qsizetype space = value.indexOf(QLatin1Char(' '));
        FChallenges.append({value.left(space < 0 ? value.size() : space).toString(),
                            space < 0 ? QString() : RealmOf(value.mid(space + 1))});
    }
    return length;
}

// libcurl ends the transfer with a write error when this returns less than length, which is how
// every limit below stops it.
size_t THttpClient::OnWrite(const char* data, size_t length)
{
    long status = 0;
    curl_easy_getinfo(Easy(FEasy), CURLINFO_RESPONSE_CODE, &status);
    // A body at 400 or above is never passed to the caller's device. Perform reports it as a
    // protocol error instead.
    if (status >= 400) {
        // The caller's stream gets nothing of an error page.
        FRefusedBody = true;
        return 0;
    }
    // Bodies of redirects, and of a HEAD that has no device, are read and dropped so the transfer
    // can go on.
    if (status >= 300 || !FOut)
        return length;
    // The body check runs once per request, on the first chunk of the final body, with the type
    // OnHeader kept for that answer.
    if (!FBodyChecked) {
        FBodyChecked = true;
        if (FBodyCheck && !FBodyCheck(FContentType)) {
            FBodyDeclined = true;
            return 0;
        }
    }
    // The bytes up to the cut-off are still written. For example, with a cut-off of 1000, 900
    // bytes written and a 300-byte chunk, 100 bytes are kept and the transfer ends.
    if (FCutOff >= 0 && FBodyBytes + qint64(length) > FCutOff) {
        const qint64 kept = FCutOff - FBodyBytes;
        FCut = true;
        if (FOut->write(data, kept) != kept)
            FWriteFailed = true;
        FBodyBytes += kept;
        return 0;
    }
    // Unlike the cut-off, going past the maximum writes none of the chunk and fails the request.
    if (FBodyBytes + qint64(length) > FMaxBodySize) {
        FTooLarge = true;
        return 0;
    }
    if (FOut->write(data, qint64(length)) != qint64(length)) {
        FWriteFailed = true;
        return 0;
    }
    FBodyBytes += qint64(length);
    return length;
}

QString WebUserAgent()
{
    return QStringLiteral("Mozilla/4.0 (compatible; MSIE 5.0; ") + OSName() + QLatin1Char(')');
}

void ConfigureHttpClient(THttpClient& client, const TWWWSettings& settings, const TProxySettings& proxy,
                         THttpClient::TAuthorizationCallback authorization,
                         THttpClient::TProgressCallback progress)
{
    client.SetProgressCallback(std::move(progress));
    client.SetAuthorizationCallback(std::move(authorization));
    client.SetMaxRedirects(4);
    client.SetUserAgent(WebUserAgent());
    client.SetBasicAuthentication(settings.StartURL, settings.UseBasicAuth, settings.UserName, settings.Password);
    if (proxy.UseWebProxy)
        client.SetProxy(proxy.HostName, proxy.Port, proxy.UseAuthentication, proxy.UserName, proxy.Password);
    client.SetSiteCookies(settings.StartURL, settings.Cookies);
}

QString FinalURL(const THttpClient& client)
{
    // Re-encodes the address libcurl reports and strips any user information before it is shown or
    // stored.
    return QUrl(client.EffectiveURL()).toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo);
}

} // namespace orv
