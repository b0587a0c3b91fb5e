/*
 * Tests THttpClient against a local nginx test site and a TFaultServer. Fetch GETs a path on the
 * nginx site into an in-memory buffer and can hand the bytes back. Each test builds its own client
 * and sets options before the request: redirect limit, body size limit, body check, credentials or
 * callbacks. It then checks the THttpResult outcome together with the client's response code,
 * content type, length and final URL. Checks on the nginx request log use QTRY, since nginx logs a
 * request only after answering it.
 */
#include "faultserver.h"
#include "nginxserver.h"
#include "testsite.h"
#include "web/httpclient.h"
#include "web/proxysettings.h"
#include "web/wwwsettings.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <future>

using namespace orv;

class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void getWritesBodyAndType();
    void redirectLimit_data();
    void redirectLimit();
    void endlessRedirectLoopEnds();
    void protocolErrorWritesNothing();
    void unauthorizedNamesRealm();
    void cookiesAreSentBack();
    void siteCookieLinesAreSent();
    void headGivesLengthAndType();
    void oversizedBodyIsRefused();
    void bodyCheckDeclinesByType_data();
    void bodyCheckDeclinesByType();
    void stopEndsStalledTransfer();

private:
    THttpResult Fetch(THttpClient& client, const QString& path, QByteArray* body = nullptr);

    TNginxServer FServer;
    TFaultServer FFaults;
};

void TestHttpClient::initTestCase()
{
    QVERIFY2(FServer.Start(TestSiteDirectives()), qPrintable(FServer.ErrorText()));
    QVERIFY(WriteTestSite(FServer));
    QVERIFY(FFaults.IsListening());
}

// Returns the result whether or not the request succeeded. The bytes are copied out only when the
// caller passes a body pointer.
THttpResult TestHttpClient::Fetch(THttpClient& client, const QString& path, QByteArray* body)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const THttpResult result = client.Get(FServer.BaseUrl() + path, buffer);
    if (body)
        *body = bytes;
    return result;
}

void TestHttpClient::getWritesBodyAndType()
{
    THttpClient client;
    QByteArray body;
    const THttpResult result = Fetch(client, QStringLiteral("/a/one.html"), &body);
    QCOMPARE(result.Outcome, THttpOutcome::Ok);
    QCOMPARE(client.ResponseCode(), 200);
    QCOMPARE(client.ContentType(), QStringLiteral("text/html"));
    // The reported length matches the bytes actually written.
    QCOMPARE(client.ContentLength(), qint64(body.size()));
    QVERIFY(body.contains("b/two.html"));
    QCOMPARE(FinalURL(client), FServer.BaseUrl() + QStringLiteral("/a/one.html"));
}

void TestHttpClient::redirectLimit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("followed");
    // With a limit of 4, the four-redirect chain from /r1 ends at redirected.html. The
    // five-redirect chain from /s1 fails with OtherError and writes no body.
    QTest::newRow("four redirects") << "/r1" << true;
    QTest::newRow("five redirects") << "/s1" << false;
}

void TestHttpClient::redirectLimit()
{
    QFETCH(QString, path);
    QFETCH(bool, followed);
    THttpClient client;
    client.SetMaxRedirects(4);
    QByteArray body;
    const THttpResult result = Fetch(client, path, &body);
    QCOMPARE(result.Outcome, followed ? THttpOutcome::Ok : THttpOutcome::OtherError);
    if (followed) {
        QCOMPARE(FinalURL(client), FServer.BaseUrl() + QStringLiteral("/redirected.html"));
        QVERIFY(body.contains("redirected.png"));
    } else {
        QVERIFY(body.isEmpty());
    }
}

void TestHttpClient::endlessRedirectLoopEnds()
{
    THttpClient client;
    client.SetMaxRedirects(4);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int before = FFaults.RequestCount();
    const THttpResult result = client.Get(FFaults.BaseUrl() + QStringLiteral("/loop"), buffer);
    QCOMPARE(result.Outcome, THttpOutcome::OtherError);
    // The fault server's /loop redirects forever. With a limit of 4, the client sends the first
    // request plus four redirects, five in all, then gives up.
    QCOMPARE(FFaults.RequestCount() - before, 5);
}

void TestHttpClient::protocolErrorWritesNothing()
{
    THttpClient client;
    QByteArray body;
    const THttpResult result = Fetch(client, QStringLiteral("/missing.html"), &body);
    // A 404 counts as a protocol error: its error page is not written to the buffer, though the
    // content type is still read from the answer.
    QVERIFY(result.IsProtocolError(404));
    QVERIFY(body.isEmpty());
    QCOMPARE(client.ContentType(), QStringLiteral("text/html"));
}

void TestHttpClient::unauthorizedNamesRealm()
{
    THttpClient client;
    QStringList challenges;
    // The callback receives the scheme and realm of each 401 challenge.
    client.SetAuthorizationCallback([&](const QString& scheme, const QString& realm) {
        challenges << scheme + QLatin1Char('/') + realm;
    });
    QByteArray body;
    QVERIFY(Fetch(client, QStringLiteral("/private/index.html"), &body).IsProtocolError(401));
    QVERIFY(body.isEmpty());
    QCOMPARE(challenges, QStringList{QStringLiteral("Basic/Orvella Test")});
    const QString address = FServer.BaseUrl() + QStringLiteral("/private/index.html");
    // The wrong password draws a second 401 and a second callback. The right one succeeds, so two
    // challenges are seen in all.
    client.SetBasicAuthentication(address, true, QStringLiteral("ann"), QStringLiteral("wrong"));
    QVERIFY(Fetch(client, QStringLiteral("/private/index.html")).IsProtocolError(401));
    client.SetBasicAuthentication(address, true, QStringLiteral("ann"), QStringLiteral("secret"));
    QCOMPARE(Fetch(client, QStringLiteral("/private/index.html"), &body).Outcome, THttpOutcome::Ok);
    QVERIFY(body.contains("photo.jpg"));
    QCOMPARE(challenges.size(), 2);
}

void TestHttpClient::cookiesAreSentBack()
{
    THttpClient client;
    // need.html is refused until set.html has set a cookie in this client's store.
    QVERIFY(Fetch(client, QStringLiteral("/cookie/need.html")).IsProtocolError(403));
    QCOMPARE(Fetch(client, QStringLiteral("/cookie/set.html")).Outcome, THttpOutcome::Ok);
    QCOMPARE(Fetch(client, QStringLiteral("/cookie/need.html")).Outcome, THttpOutcome::Ok);
    // Each client keeps a store of its own.
    THttpClient other;
    QVERIFY(Fetch(other, QStringLiteral("/cookie/need.html")).IsProtocolError(403));
}

void TestHttpClient::siteCookieLinesAreSent()
{
    TWWWSettings site;
    site.StartURL = FServer.BaseUrl() + QStringLiteral("/");
    THttpClient plain;
    ConfigureHttpClient(plain, site, TProxySettings(), {}, {});
    QVERIFY(Fetch(plain, QStringLiteral("/sitecookie.html")).IsProtocolError(403));
    // A cookie line holding CR LF and an extra header must not get through as sent. The page stays
    // refused until both lines are plain.
    site.Cookies = QStringList{QStringLiteral("theme=dark"), QStringLiteral("session=opened\r\nX-Injected: 1")};
    THttpClient withCookies;
    ConfigureHttpClient(withCookies, site, TProxySettings(), {}, {});
    QVERIFY(Fetch(withCookies, QStringLiteral("/sitecookie.html")).IsProtocolError(403));
    site.Cookies = QStringList{QStringLiteral("theme=dark"), QStringLiteral("session=opened")};
    THttpClient fixed;
    ConfigureHttpClient(fixed, site, TProxySettings(), {}, {});
    QCOMPARE(Fetch(fixed, QStringLiteral("/sitecookie.html")).Outcome, THttpOutcome::Ok);
}

void TestHttpClient::headGivesLengthAndType()
{
    THttpClient client;
    // HEAD yields type and length, 10240 bytes, with no body.
    const THttpResult result = client.Head(FServer.BaseUrl() + QStringLiteral("/sizes/exact.jpg"));
    QCOMPARE(result.Outcome, THttpOutcome::Ok);
    QCOMPARE(client.ContentType(), QStringLiteral("image/jpeg"));
    QCOMPARE(client.ContentLength(), qint64(10240));
    // nginx logs a request after answering it.
    QTRY_VERIFY(FServer.Requests().value(FServer.Requests().size() - 1).startsWith(QLatin1String("HEAD /sizes/exact.jpg 200")));
    // A GET afterwards is a GET again.
    QByteArray body;
    QCOMPARE(Fetch(client, QStringLiteral("/sizes/exact.jpg"), &body).Outcome, THttpOutcome::Ok);
    QCOMPARE(body.size(), 10240);
}

void TestHttpClient::oversizedBodyIsRefused()
{
    THttpClient client;
    // The 5000-byte limit against large.jpg gives OtherError, and no more than the limit is
    // written.
    client.SetMaxBodySize(5000);
    QByteArray body;
    QCOMPARE(Fetch(client, QStringLiteral("/sizes/large.jpg"), &body).Outcome, THttpOutcome::OtherError);
    QVERIFY(body.size() <= 5000);
}

void TestHttpClient::bodyCheckDeclinesByType_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("declined");
    QTest::newRow("picture") << "/sizes/large.jpg" << true;
    QTest::newRow("page") << "/a/one.html" << false;
}

void TestHttpClient::bodyCheckDeclinesByType()
{
    QFETCH(QString, path);
    QFETCH(bool, declined);
    THttpClient client;
    // The check receives the content type and returns false to decline the body. Declining still
    // counts as Ok, writes nothing and sets BodyDeclined.
    client.SetBodyCheck([](const QString& type) { return !type.startsWith(QLatin1String("image")); });
    QByteArray body;
    QCOMPARE(Fetch(client, path, &body).Outcome, THttpOutcome::Ok);
    QCOMPARE(client.BodyDeclined(), declined);
    QCOMPARE(body.isEmpty(), declined);
    // The next request goes on as usual.
    QCOMPARE(Fetch(client, QStringLiteral("/a/one.html"), &body).Outcome, THttpOutcome::Ok);
    // BodyDeclined is cleared by the next request.
    QVERIFY(!client.BodyDeclined());
    QVERIFY(!body.isEmpty());
}

void TestHttpClient::stopEndsStalledTransfer()
{
    // Atomic because the test thread sets it while the transfer thread reads it.
    std::atomic<bool> stop = false;
    const int before = FFaults.RequestCount();
    QByteArray bytes;
    auto transfer = std::async(std::launch::async, [&] {
        THttpClient client;
        // The progress callback returns false once stop is set, which ends the transfer.
        client.SetProgressCallback([&] { return !stop.load(); });
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        return client.Get(FFaults.BaseUrl() + QStringLiteral("/stall.jpg"), buffer);
    });
    // Stop is raised only after the server has seen the request, so the stalled transfer itself is
    // what gets stopped.
    QTRY_VERIFY(FFaults.RequestCount() > before);
    stop = true;
    // The server would stall for 60 s; a stop must not wait for it.
    QCOMPARE(transfer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const THttpResult result = transfer.get();
    QCOMPARE(result.Outcome, THttpOutcome::OtherError);
    // The stop is reported as OtherError with this exact text.
    QCOMPARE(result.ErrorText, QStringLiteral("The transfer was stopped."));
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
