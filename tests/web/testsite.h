#pragma once

#include <QByteArray>
#include <QString>

namespace orv {

class TNginxServer;

// The small site the web tests crawl, served by nginx:
//   /index.html      links a/one.html, an absolute link to /abs.html, a link to another site, a
//                    mail link, a missing page, a script link to pics/popup.jpg and a picture
//                    link pics/big.jpg around pics/thumb.jpg; shows red.jpg, green.png, pic.bmp,
//                    icon.ico and the body background bg.gif
//   /a/one.html      hop 1: a/b/two.html, ../pics/one.png, a/sample.jpg
//   /a/b/two.html    hop 2: /pics/two.png, three.html
//   /a/b/three.html  hop 3: /pics/three.png
//   /r1 ... /r4      a chain of four redirects to /redirected.html; /s1 ... /s5 one of five
//   /toother         a redirect to the same server under another host name (another site)
//   /tosamesite      a redirect to /a/one.html on img.orv.localhost (another host of the same site
//                    as www.orv.localhost; both names are loopback)
//   /tootherhost     a redirect to /pics/redirected.png on 127.0.0.2 (another host, another site)
//   /private/        basic authentication, realm "Orvella Test", user "ann", password "secret"
//   /cookie/set.html sets orvtoken=granted and links /cookie/need.html, which needs it back
//   /sitecookie.html needs the cookie session=opened from the site settings
//   /wrongtype/      everything served as text/html; /show.php serves a JPEG
//   /sizes/          small.jpg (2000 bytes), exact.jpg (10240), large.jpg (30000)

/// The location directives of the test site, for TNginxServer::Start().
QString TestSiteDirectives();

/// Writes the site into the server's root; call after Start(), since pages hold its addresses.
bool WriteTestSite(const TNginxServer& server);

/// A picture file of the type of the extension (jpg, png, bmp, gif), w x h pixels.
QByteArray TestPicture(const QString& ext, int width = 8, int height = 8);

} // namespace orv

namespace orv {

class TWebCollector;

/// The paths of the picture addresses a crawl saved, sorted; pictures of another host than
/// 127.0.0.1 get their host in front ("localhost/pics/a.png").
QStringList SavedImagePaths(const TWebCollector& collector);

/// Writes a page of the given body under the server's root.
bool WriteTestPage(const TNginxServer& server, const QString& path, const QString& body);

} // namespace orv
