#pragma once

#include "web/httpclient.h"
#include "web/webworker.h"

#include <QSet>

class QFile;

namespace orv {

class THtmlDocument;

/// The crawler of a web folder: fetches the queued pages one at a time into the local folder,
/// parses the HTML ones and queues the links and pictures that pass the site's rules. Ends by
/// itself when the page queue is empty, or after Stop().
class TSpiderThread : public TWebWorker {
    Q_OBJECT

public:
    /// With CheckEntireWebSite set, the copy of the settings also keeps to the same site. A page or
    /// picture mask that is empty is taken as "*".
    TSpiderThread(const TWWWSettings& settings, bool createSuspended, const TProxySettings& proxy);

    /// A link is followed when it is no mail address, not yet visited or failed, within the hop
    /// limit, on the referring page's site when that is asked for, and matched by the page mask.
    bool AcceptPage(const QString& address, const QString& referrer, int hops) const;
    /// A picture is taken when it is not yet known or failed, matched by the picture mask, and of
    /// a kept file type (a name without a picture extension passes).
    bool AcceptImage(const QString& address) const;

    /// The text between the first two "'" (the address in "window.open('a.jpg')"); empty when
    /// there are fewer than two.
    static QString QuotedPart(const QString& text);

    /// Queues the pages and pictures a parsed page refers to; base is the page's final address.
    void Walk(const THtmlDocument& document, const QString& base, int hops);

protected:
    void Execute() override;

private:
    QString VisitElement(const struct THtmlElementInfo& element, const QString& base, const QString& link, int hops);
    void OfferImage(const QString& address, const QString& base, const QString& link);
    void OfferPage(const QString& address, const QString& base, int hops);
    /// After a 401 from address: asks for credentials for that address's origin.
    bool AskSiteCredentials(const QString& address);
    bool OpenPageFile(QFile& file, const QString& path);
    /// A link named like a picture is asked for its headers first: a picture goes to the
    /// downloader without its body being fetched twice, or a connection closed to decline it.
    bool AnswersAsPicture(const struct TPageEntry& entry);

    THttpClient FClient;
    QString FPageMask;
    QString FImageMask;
    QSet<QString> FOwnFiles;   // the page files this crawler wrote
};

} // namespace orv
