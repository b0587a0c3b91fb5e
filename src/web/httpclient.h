#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;

namespace orv {

struct TProxySettings;
struct TWWWSettings;

/// How a request ended.
enum class THttpOutcome {
    Ok,             ///< a final status below 300; the body was written
    ProtocolError,  ///< the server answered with a status it was not asked to handle; nothing written
    OtherError,     ///< no usable answer: connection, redirect limit, size limit, or stopped
};

struct THttpResult {
    THttpOutcome Outcome = THttpOutcome::OtherError;
    int Status = 0;       ///< the last response's status; 0 when none came
    QString ErrorText;    ///< empty for Ok

    bool IsProtocolError(int status) const { return Outcome == THttpOutcome::ProtocolError && Status == status; }
};

/// One HTTP client: a libcurl easy handle with its own cookie store and connection cache, used by
/// one thread only. Requests block; the progress callback is asked at least every 50 ms and ends
/// the transfer as soon as it answers false.
class THttpClient {
public:
    /// Answers false to end the transfer under way.
    using TProgressCallback = std::function<bool()>;
    /// Told of each authorization challenge of a 401 answer: its scheme ("Basic") and realm.
    using TAuthorizationCallback = std::function<void(const QString& scheme, const QString& realm)>;

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    void SetUserAgent(const QString& userAgent);
    /// Redirects followed per request; one more ends the request with an error.
    void SetMaxRedirects(int count);
    /// Basic authentication for the origin (scheme, host, port) of address: sent only to that
    /// origin, never to another, nor across a redirect. Off forgets that origin's credentials.
    void SetBasicAuthentication(const QString& address, bool on, const QString& userName, const QString& password);
    /// Cookies ("a=b" or "a=b; c=d" a line) sent to the hosts of the site of address only, and
    /// across redirects only to those; they are never written anywhere.
    void SetSiteCookies(const QString& address, const QStringList& cookies);
    /// An empty host means no proxy (the environment's proxy variables are not used either).
    void SetProxy(const QString& host, int port, bool authenticate, const QString& userName,
                  const QString& password);
    /// A header sent with every request, e.g. "Cookie: a=b"; line breaks are dropped.
    void AddCustomHeader(const QString& header);
    void SetReferrer(const QString& referrer);
    void SetProgressCallback(TProgressCallback callback) { FProgress = std::move(callback); }
    void SetAuthorizationCallback(TAuthorizationCallback callback) { FAuthorization = std::move(callback); }
    /// Asked once, when the final answer's body begins, with its content type; false ends the
    /// transfer there and the request counts as done (BodyDeclined() tells).
    using TBodyCheck = std::function<bool(const QString& contentType)>;
    void SetBodyCheck(TBodyCheck check) { FBodyCheck = std::move(check); }

    /// Bodies longer than this end the request with an error, so a hostile server cannot fill
    /// the disk. 512 MB unless set.
    void SetMaxBodySize(qint64 bytes) { FMaxBodySize = bytes; }
    /// Bodies longer than this are cut there and the request still counts as done (Cut() tells);
    /// -1 for none.
    void SetBodyCutOff(qint64 bytes) { FCutOff = bytes; }

    /// Fetches address into out. Query parameters are sent encoded.
    THttpResult Get(const QString& address, QIODevice& out);
    /// Asks for the headers only.
    THttpResult Head(const QString& address);

    // The last request's answer.
    int ResponseCode() const { return FResponseCode; }
    /// The media type without parameters ("image/jpeg").
    QString ContentType() const { return FContentType; }
    /// -1 when the answer gave no length.
    qint64 ContentLength() const { return FContentLength; }
    /// The address finally fetched, after redirects.
    QString EffectiveURL() const { return FEffectiveURL; }
    /// The body check turned the body down; nothing of it was written.
    bool BodyDeclined() const { return FBodyDeclined; }
    /// The body was cut at the cut-off.
    bool Cut() const { return FCut; }

private:
    struct TChallenge {
        QString Scheme;
        QString Realm;
    };

    THttpResult Perform(const QString& address, QIODevice* out);
    void ApplyHeaders();
    static size_t HeaderThunk(char* data, size_t size, size_t count, void* self);
    static size_t WriteThunk(char* data, size_t size, size_t count, void* self);
    size_t OnHeader(const char* data, size_t length);
    size_t OnWrite(const char* data, size_t length);

    void* FEasy = nullptr;    // CURL*
    void* FMulti = nullptr;   // CURLM*
    void* FHeaders = nullptr; // curl_slist*
    QList<QByteArray> FCustomHeaders;
    TProgressCallback FProgress;
    TAuthorizationCallback FAuthorization;
    TBodyCheck FBodyCheck;
    qint64 FMaxBodySize = 512LL * 1024 * 1024;
    qint64 FCutOff = -1;
    // origin -> user name and password
    QHash<QString, std::pair<QByteArray, QByteArray>> FCredentials;

    // Per request.
    QIODevice* FOut = nullptr;
    qint64 FBodyBytes = 0;
    bool FRefusedBody = false;
    bool FTooLarge = false;
    bool FWriteFailed = false;
    bool FBodyChecked = false;
    bool FBodyDeclined = false;
    bool FCut = false;
    QList<TChallenge> FChallenges;
    int FResponseCode = 0;
    QString FContentType;
    qint64 FContentLength = -1;
    QString FEffectiveURL;
};

/// The user agent of every web request: "Mozilla/4.0 (compatible; MSIE 5.0; " + OSName() + ")".
QString WebUserAgent();

/// Sets a client up for one site: cookies kept and sent back, at most 4 redirects, the site's
/// basic authentication for the origin of its start address, the proxy while its use flag is
/// on, the site's cookie lines for the hosts of its site, and the worker's two callbacks.
void ConfigureHttpClient(THttpClient& client, const TWWWSettings& settings, const TProxySettings& proxy,
                         THttpClient::TAuthorizationCallback authorization,
                         THttpClient::TProgressCallback progress);

/// The address the client fetched last, after redirects, without user information.
QString FinalURL(const THttpClient& client);

} // namespace orv
