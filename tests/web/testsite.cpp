/*
 * Builds the site that the web crawler tests fetch from nginx, plus helpers to read results.
 * TestSiteDirectives produces the location blocks passed to TNginxServer::Start. WriteTestSite
 * then writes pages and pictures under Root(). Those pages hold the server's base and other-site
 * URLs, so it runs after Start has chosen the port. SavedImagePaths turns a collector's saved
 * picture URLs into short sorted paths for comparing with expected lists, and WriteTestPage adds a
 * single page.
 */
#include "testsite.h"

#include "nginxserver.h"
#include "web/webcollector.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>

namespace orv {

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first, so site paths can be nested; the result is true only when
    // every byte was written.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Page(const QString& body)
{
    // Every page gets the same head and title; the body string supplies the body tag itself.
    return ("<!DOCTYPE html><html><head><title>test</title></head>" + body + "</html>\n").toUtf8();
}

// Bytes of a picture padded to an exact size; decoders stop at the picture's own end.
QByteArray Padded(const QByteArray& picture, qsizetype size)
{
    // A picture already at or over the size is returned unchanged.
    return picture + QByteArray(qMax<qsizetype>(0, size - picture.size()), '\0');
}

} // namespace

QByteArray TestPicture(const QString& ext, int width, int height)
{
    if (ext == QLatin1String("gif")) {
        // A 1x1 GIF89a written out by hand: Qt has no GIF writer.
        static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                            0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
                                            0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01,
                                            0x00, 0x3b};
        return QByteArray(reinterpret_cast<const char*>(gif), sizeof gif);
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt's writer name for jpg is JPEG; other extensions are used upper-cased, such as PNG or BMP.
    const QByteArray format = ext == QLatin1String("jpg") ? QByteArray("JPEG") : ext.toUpper().toLatin1();
    image.save(&buffer, format.constData());
    return bytes;
}

QString TestSiteDirectives()
{
    QString directives;
    // /r1 to /r3 each point to the next and /r4 to /redirected.html, making four redirects; the /s
    // chain below makes five the same way.
    for (int i = 1; i <= 4; ++i)
        directives += QStringLiteral("location = /r%1 { return 302 %2; }\n")
                          .arg(i)
                          .arg(i < 4 ? QStringLiteral("/r%1").arg(i + 1) : QStringLiteral("/redirected.html"));
    for (int i = 1; i <= 5; ++i)
        directives += QStringLiteral("location = /s%1 { return 302 %2; }\n")
                          .arg(i)
                          .arg(i < 5 ? QStringLiteral("/s%1").arg(i + 1) : QStringLiteral("/redirected.html"));
    // $server_port is left for nginx to fill, so the cross-host redirects keep the test port;
    // @DIR@ is replaced by TNginxServer with its temporary folder.
    directives += QStringLiteral(R"(
location = /toother { return 302 http://localhost:$server_port/other.html; }
location = /tosamesite { return 302 http://img.orv.localhost:$server_port/a/one.html; }
location = /tootherhost { return 302 http://127.0.0.2:$server_port/pics/redirected.png; }
location /private/ { auth_basic "Orvella Test"; auth_basic_user_file @DIR@/htpasswd; }
location = /cookie/set.html { add_header Set-Cookie "orvtoken=granted; Path=/"; }
location = /cookie/need.html { if ($cookie_orvtoken != "granted") { return 403; } }
location = /sitecookie.html { if ($cookie_session != "opened") { return 403; } }
location /wrongtype/ { types { } default_type text/html; }
location ~ \.php$ { types { } default_type image/jpeg; }
)");
    return directives;
}

bool WriteTestSite(const TNginxServer& server)
{
    const QString root = server.Root();
    const QByteArray jpg = TestPicture(QStringLiteral("jpg"));
    const QByteArray png = TestPicture(QStringLiteral("png"));
    // Root() is the site folder inside the server's temporary folder, so /../htpasswd lands where
    // @DIR@/htpasswd points; {PLAIN} stores the password unhashed.
    bool ok = WriteFile(root + QStringLiteral("/../htpasswd"), "ann:{PLAIN}secret\n");

    const auto page = [&](const QString& path, const QString& body) {
        // WriteFile runs before ok is tested, so after a failure every later file is still written
        // and only the result turns false.
        ok = WriteFile(root + path, Page(body)) && ok;
    };
    const auto picture = [&](const QString& path, const QByteArray& bytes) {
        ok = WriteFile(root + path, bytes) && ok;
    };
    // The %1 and %2 links carry the live port, which is why this runs after Start.
    page(QStringLiteral("/index.html"),
         QStringLiteral("<body background=\"pics/bg.gif\">"
                        "<a href=\"a/one.html\">one</a>"
                        "<a href=\"%1/abs.html\">absolute</a>"
                        "<a href=\"%2/other.html\">other site</a>"
                        "<a href=\"mailto:someone@example.com\">mail</a>"
                        "<a href=\"missing.html\">missing</a>"
                        "<a href=\"javascript:openPicture('pics/popup.jpg')\">popup</a>"
                        "<a href=\"pics/big.jpg\"><img src=\"pics/thumb.jpg\"></a>"
                        "<img src=\"pics/red.jpg\"><img src=\"pics/green.png\"><img src=\"pics/pic.bmp\">"
                        "<img src=\"pics/icon.ico\"></body>")
             .arg(server.BaseUrl(), server.OtherSiteUrl()));
    page(QStringLiteral("/a/one.html"),
         QStringLiteral("<body><a href=\"b/two.html\">two</a><img src=\"../pics/one.png\">"
                        "<img src=\"sample.jpg\"><a href=\"../index.html#top\">home</a></body>"));
    page(QStringLiteral("/a/b/two.html"),
         QStringLiteral("<body><img src=\"/pics/two.png\"><a href=\"three.html\">three</a></body>"));
    page(QStringLiteral("/a/b/three.html"), QStringLiteral("<body><img src=\"/pics/three.png\"></body>"));
    page(QStringLiteral("/abs.html"), QStringLiteral("<body><img src=\"pics/abs.png\"></body>"));
    page(QStringLiteral("/other.html"), QStringLiteral("<body><img src=\"pics/other.png\"><a href=\"index.html\">i</a></body>"));
    page(QStringLiteral("/redirected.html"), QStringLiteral("<body><img src=\"pics/redirected.png\"></body>"));
    page(QStringLiteral("/private/index.html"), QStringLiteral("<body><img src=\"photo.jpg\"></body>"));
    page(QStringLiteral("/cookie/set.html"), QStringLiteral("<body><a href=\"need.html\">need</a></body>"));
    page(QStringLiteral("/cookie/need.html"), QStringLiteral("<body><img src=\"/pics/cookie.png\"></body>"));
    page(QStringLiteral("/sitecookie.html"), QStringLiteral("<body><img src=\"/pics/sitecookie.png\"></body>"));

    for (const char* name : {"red.jpg", "thumb.jpg", "big.jpg", "popup.jpg", "sample.jpg"})
        picture(QStringLiteral("/pics/") + QLatin1String(name), jpg);
    for (const char* name : {"green.png", "one.png", "two.png", "three.png", "abs.png", "other.png", "redirected.png",
                             "cookie.png", "sitecookie.png"})
        picture(QStringLiteral("/pics/") + QLatin1String(name), png);
    picture(QStringLiteral("/pics/pic.bmp"), TestPicture(QStringLiteral("bmp")));
    picture(QStringLiteral("/pics/bg.gif"), TestPicture(QStringLiteral("gif")));
    // icon.ico holds PNG bytes under an .ico name.
    picture(QStringLiteral("/pics/icon.ico"), png);
    picture(QStringLiteral("/a/sample.jpg"), jpg);
    picture(QStringLiteral("/private/photo.jpg"), jpg);
    // A .php name with JPEG bytes; the site's php location serves it as image/jpeg.
    picture(QStringLiteral("/show.php"), jpg);
    // An HTML page under a .jpg name, which the wrongtype location serves as text/html.
    picture(QStringLiteral("/wrongtype/fake.jpg"), Page(QStringLiteral("<body>not a picture</body>")));
    // Each copy of the JPEG is padded with zero bytes to a fixed file size: 2000, 10240 or 30000.
    picture(QStringLiteral("/sizes/small.jpg"), Padded(jpg, 2000));
    picture(QStringLiteral("/sizes/exact.jpg"), Padded(jpg, 10240));
    picture(QStringLiteral("/sizes/large.jpg"), Padded(jpg, 30000));
    return ok;
}

QStringList SavedImagePaths(const TWebCollector& collector)
{
    QStringList paths;
    for (const TWebCollector::TSavedPicture& picture : collector.Saved()) {
        const QUrl url(picture.ImageUrl);
        paths << (url.host() == QLatin1String("127.0.0.1") ? url.path() : url.host() + url.path());
    }
    // Sorting makes the list independent of the order in which pictures were saved.
    paths.sort();
    return paths;
}

bool WriteTestPage(const TNginxServer& server, const QString& path, const QString& body)
{
    return WriteFile(server.Root() + path, Page(body));
}

} // namespace orv
