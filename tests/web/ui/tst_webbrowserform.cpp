// The mini browser on the real web engine, headless, against the test site on nginx: a log-in
// through a form gives the site's cookie, which a crawl then sends; cookies stay with their host;
// pop-ups are owned windows whose "Open" takes their own address.

#include "web/nginxserver.h"
#include "web/testsite.h"
#include "support/scriptedprompter.h"

#include "web/credentialcache.h"
#include "web/ui/webbrowserform.h"
#include "web/webcollector.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace orv;

// Runs the mini browser against a local nginx test site; one server and one prompter serve every
// test in the class.
class TestWebBrowserForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void logInThroughAFormGivesTheCookie();
    void cookiesStayWithTheirHost();
    void aPopUpsOpenTakesItsAddress();
    void cancelGivesNothing();

private:
    /// Runs script in the page once it has loaded an address containing part.
    static bool RunWhenLoaded(TWebBrowserForm& window, const QString& part, const QString& script);

    TNginxServer FServer;
    TScriptedPrompter FPrompter;
};

// Starts the server, writes the test site and a log-in page whose GET form leads to
// /cookie/set.html?user=ann and whose _blank link opens /a/one.html as a pop-up.
void TestWebBrowserForm::initTestCase()
{
    QVERIFY2(FServer.Start(TestSiteDirectives()), qPrintable(FServer.ErrorText()));
    QVERIFY(WriteTestSite(FServer));
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/login.html"),
                          QStringLiteral("<body><form action=\"/cookie/set.html\" method=\"get\">"
                                         "<input name=\"user\" value=\"ann\"><input type=\"submit\"></form>"
                                         "<a id=\"pop\" href=\"/a/one.html\" target=\"_blank\">pop</a></body>")));
    // QSKIP in initTestCase skips every test in the class when the engine's helper process is not
    // installed.
    if (!TWebBrowserForm::EngineAvailable())
        QSKIP("the web engine's helper process is not installed");
}

// Only a load that succeeds at an address containing part counts; any later load resets the flag
// from its own result.
bool TestWebBrowserForm::RunWhenLoaded(TWebBrowserForm& window, const QString& part, const QString& script)
{
    bool loaded = false;
    const QMetaObject::Connection watch =
        QObject::connect(window.WebBrowser1->page(), &QWebEnginePage::loadFinished, &window, [&](bool ok) {
            loaded = ok && window.CurrentAddress().contains(part);
        });
    // Waits up to 30 seconds for such a load; the script is started without waiting for its
    // result.
    const bool ready = QTest::qWaitFor([&] { return loaded; }, 30000);
    // The connection is dropped before returning because the lambda holds references to locals of
    // this call.
    QObject::disconnect(watch);
    if (ready && !script.isEmpty())
        window.WebBrowser1->page()->runJavaScript(script);
    return ready;
}

// Browse runs modally, so the log-in steps are queued to run inside it.
void TestWebBrowserForm::logInThroughAFormGivesTheCookie()
{
    TWebBrowserForm browser(FPrompter);
    QString address = FServer.BaseUrl() + QStringLiteral("/login.html");
    QStringList cookies{QStringLiteral("old=1")};
    bool submitted = false;
    bool answered = false;
    QTimer::singleShot(0, &browser, [&] {
        // With login set, the button that ends the browse reads "Done".
        QCOMPARE(browser.BtnOpen->text(), QStringLiteral("Done"));
        submitted = RunWhenLoaded(browser, QStringLiteral("/login.html"), QStringLiteral("document.forms[0].submit();"));
        // Open is clicked only after the form's target page has loaded, the page has a cookie and
        // the button is enabled.
        answered = submitted && QTest::qWaitFor([&] {
            return browser.CurrentAddress().contains(QLatin1String("/cookie/set.html"))
                && !browser.CookiesForPage().isEmpty() && browser.BtnOpen->isEnabled();
        }, 30000);
        QTest::mouseClick(browser.BtnOpen, Qt::LeftButton);
    });
    QVERIFY(browser.Browse(address, cookies, true));
    QVERIFY(submitted);
    QVERIFY(answered);
    // Browse hands back the address reached and replaces the old cookie list with the cookies the
    // site set.
    QCOMPARE(address, FServer.BaseUrl() + QStringLiteral("/cookie/set.html?user=ann"));
    QCOMPARE(cookies, QStringList{"orvtoken=granted"});

    // The web folder's crawl carries the cookie: the page behind it gives its picture.
    QTemporaryDir folder;
    // The cache is given a callback that refuses every credential prompt, so the crawl cannot stop
    // to ask for a password.
    TCredentialCache cache([](TAuthenticationInfo&) { return false; });
    TWWWSettings site;
    site.StartURL = FServer.BaseUrl() + QStringLiteral("/cookie/need.html");
    site.Cookies = cookies;
    site.FileTypeFilter = 1;
    TWebCollector collector(site, TProxySettings(), folder.path(), cache);
    // The spy is attached before Start so that Finished cannot be missed.
    QSignalSpy finished(&collector, &TWebCollector::Finished);
    collector.Start();
    QVERIFY(finished.wait(30000));
    // Only the picture behind the cookie-protected page must be saved.
    QCOMPARE(SavedImagePaths(collector), QStringList{"/pics/cookie.png"});
}

// Navigates without Browse; the form is shown so its pages load and its buttons update.
void TestWebBrowserForm::cookiesStayWithTheirHost()
{
    TWebBrowserForm browser(FPrompter);
    browser.show();
    browser.Navigate(FServer.BaseUrl() + QStringLiteral("/cookie/set.html"));
    QVERIFY(RunWhenLoaded(browser, QStringLiteral("/cookie/set.html"), QString()));
    // QTRY_COMPARE polls until the cookie shows up for the page.
    QTRY_COMPARE(browser.CookiesForPage(), QStringList{"orvtoken=granted"});
    // Another host of the same server: the cookie is not its.
    browser.Navigate(FServer.OtherHostUrl() + QStringLiteral("/index.html"));
    QVERIFY(RunWhenLoaded(browser, QStringLiteral("127.0.0.2"), QString()));
    QVERIFY(browser.CookiesForPage().isEmpty());
    // After a second page, the Back button becomes available.
    QVERIFY(browser.BtnBack->isEnabled());
}

void TestWebBrowserForm::aPopUpsOpenTakesItsAddress()
{
    TWebBrowserForm browser(FPrompter);
    QString address = FServer.BaseUrl() + QStringLiteral("/login.html");
    QStringList cookies;
    bool popped = false;
    QTimer::singleShot(0, &browser, [&] {
        RunWhenLoaded(browser, QStringLiteral("/login.html"), QStringLiteral("document.getElementById('pop').click();"));
        // The first entry is checked as well as the list, so the wait ends only once a live pop-up
        // window exists.
        popped = QTest::qWaitFor([&] { return !browser.Popups().isEmpty() && browser.Popups().first(); }, 30000);
        if (!popped) {
            // Without a pop-up, closing the main window ends the browse so the test can report
            // popped as false.
            browser.close();
            return;
        }
        TWebBrowserForm* popup = browser.Popups().first();
        // A pop-up reads "Open" and "Close" on its buttons, unlike the main window.
        QCOMPARE(popup->BtnOpen->text(), QStringLiteral("Open"));
        QCOMPARE(popup->BtnCancel->text(), QStringLiteral("Close"));
        QTest::qWaitFor([&] { return popup->CurrentAddress().endsWith(QLatin1String("/a/one.html")); }, 30000);
        QTest::qWaitFor([&] { return popup->BtnOpen->isEnabled(); }, 30000);
        // Open in the pop-up ends the outer browse with the pop-up's own address.
        QTest::mouseClick(popup->BtnOpen, Qt::LeftButton);
    });
    QVERIFY(browser.Browse(address, cookies, false));
    QVERIFY(popped);
    QCOMPARE(address, FServer.BaseUrl() + QStringLiteral("/a/one.html"));
    QVERIFY(browser.Popups().isEmpty()); // closed when the browse ended
}

// Cancel makes Browse return false and leaves both the address and the cookies as they were.
void TestWebBrowserForm::cancelGivesNothing()
{
    TWebBrowserForm browser(FPrompter);
    QString address = FServer.BaseUrl() + QStringLiteral("/index.html");
    QStringList cookies{QStringLiteral("kept=1")};
    QTimer::singleShot(0, &browser, [&] {
        RunWhenLoaded(browser, QStringLiteral("/index.html"), QString());
        QTest::mouseClick(browser.BtnCancel, Qt::LeftButton);
    });
    QVERIFY(!browser.Browse(address, cookies, false));
    QCOMPARE(cookies, QStringList{"kept=1"});
    QCOMPARE(address, FServer.BaseUrl() + QStringLiteral("/index.html"));
}

int main(int argc, char* argv[])
{
    // The web engine shares GL contexts with the application; it must be told before it starts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A custom main is used instead of QTEST_MAIN, so the attribute above is set before the
    // application object exists.
    QApplication app(argc, argv);
    TestWebBrowserForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webbrowserform.moc"
