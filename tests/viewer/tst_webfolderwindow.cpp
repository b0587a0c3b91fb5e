// Web folders in the real main window against the test site on nginx: the browser hand-off of a
// second start opens the Open Web Images dialog on its address, Ctrl+W opens it too, the site's
// pictures fill the filmstrip, basic authentication is asked once, and closing the tab mid-crawl
// leaves no worker and no download folder.

#include "core/mainwindowfinder.h"
#include "platform/dataprotector.h"
#include "platform/instance/handoffserver.h"
#include "support/offthread.h"
#include "viewer/folderwindow.h"
#include "viewer/mainmenus.h"
#include "viewer/programentry.h"
#include "viewer/startupwork.h"
#include "viewer/webcommands.h"
#include "web/authenticationinfo.h"
#include "web/downloadthread.h"
#include "web/faultserver.h"
#include "web/nginxserver.h"
#include "web/sitefile.h"
#include "web/spiderthread.h"
#include "web/testsite.h"
#include "web/ui/openwebform.h"
#include "widgets/thumbnailstrip.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace orv;

class TestWebFolderWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aSecondStartsHandOffOpensTheDialogOnItsAddress();
    void ctrlWOpensTheDialog();
    void basicAuthenticationIsAskedOnce();
    void closingTheTabMidCrawlLeavesNothing();

private:
    /// A window with web commands over a site file of its own.
    struct TWebWindow : TFolderWindow {
        TWebWindow() : Protector(Root.filePath("user.key")), Sites(Root.filePath("orvella-www.ini"), Protector)
        {
            Form->SetUpWeb(Sites);
        }
        TDataProtector Protector;
        TSiteFile Sites;
    };

    /// Answers the Open Web Images dialog once it shows: notes its address, then presses Open.
    void AnswerDialogWithOpen(TOpenWebForm& dialog, QString& seen);

    QTemporaryDir FRuntime;
    TNginxServer FServer;
    TFaultServer FFaults;
};

void TestWebFolderWindow::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8());
    QVERIFY2(FServer.Start(TestSiteDirectives()), qPrintable(FServer.ErrorText()));
    QVERIFY(WriteTestSite(FServer));
    QVERIFY(FFaults.IsListening());
}

void TestWebFolderWindow::AnswerDialogWithOpen(TOpenWebForm& dialog, QString& seen)
{
    // The dialog runs its own loop: it is answered from a timer inside that loop.
    auto* poll = new QTimer(&dialog);
    poll->setInterval(20);
    connect(poll, &QTimer::timeout, &dialog, [&dialog, &seen, poll] {
        if (!dialog.isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        seen = dialog.EdtStartURL->text();
        QTest::mouseClick(dialog.BtnOpen, Qt::LeftButton);
    });
    poll->start();
}

void TestWebFolderWindow::aSecondStartsHandOffOpensTheDialogOnItsAddress()
{
    TWebWindow window;
    TProgramEntry entry("/opt/orvella/OrvView4", [](int) { return true; });
    THandOffServer server(entry.LockName(), QLatin1String(MainWindowClassName), "/opt/orvella/OrvView4");
    QVERIFY(server.Listen());
    window.Form->StartUp().ServeHandOff(server);
    const QString address = FServer.BaseUrl() + QStringLiteral("/index.html");
    QString seen;
    AnswerDialogWithOpen(window.Form->Web()->Dialog(), seen);
    QVERIFY(OffThread([&] { return entry.HandOver({QStringLiteral("IE\t") + address + QStringLiteral("\t")}); }));
    QTRY_COMPARE(seen, address);
    // "Open" opened the site as a web folder tab, which fills with its pictures.
    QTRY_COMPARE(window.Tabs().FolderViews().size(), 1);
    TFolderViewForm* view = window.Tabs().FolderViews().first();
    QVERIFY(view->Model().IsWebFolder());
    QCOMPARE(view->GetTitlePath(), address);
    QTRY_VERIFY_WITH_TIMEOUT(view->Model().GetCount() >= 6, 30000);
    QCOMPARE(view->ThumbView->Count(), view->Model().GetCount());
    QTRY_VERIFY(!window.Form->State().FCurrentName.isEmpty());
    QCOMPARE(window.Form->State().FCurrentName, view->Model().Names().first());
    // The download folder is the program's own: the folder items are not offered for it.
    QTRY_VERIFY(!window.Form->Menus().Item(QStringLiteral("RenameFolder"))->isVisible());
    QVERIFY(!window.Form->Menus().Item(QStringLiteral("DeleteFolder"))->isVisible());
}

void TestWebFolderWindow::ctrlWOpensTheDialog()
{
    TWebWindow window;
    TOpenWebForm& dialog = window.Form->Web()->Dialog();
    bool typed = false;
    auto* poll = new QTimer(&dialog);
    poll->setInterval(20);
    connect(poll, &QTimer::timeout, &dialog, [&] {
        if (!dialog.isVisible())
            return;
        poll->stop();
        QTest::keyClicks(dialog.EdtStartURL, QStringLiteral("127.0.0.1:%1/a/one.html").arg(FServer.Port()));
        typed = true;
        QTest::mouseClick(dialog.BtnOpen, Qt::LeftButton);
    });
    poll->start();
    window.Form->activateWindow();
    QTest::keyClick(window.Form.get(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(typed);
    QTRY_COMPARE(window.Tabs().FolderViews().size(), 1);
    QCOMPARE(window.Tabs().FolderViews().first()->GetTitlePath(), FServer.BaseUrl() + QStringLiteral("/a/one.html"));
    QVERIFY(window.Form->SBtnOpenWeb->isEnabled());
}

void TestWebFolderWindow::basicAuthenticationIsAskedOnce()
{
    TWebWindow window;
    int prompts = 0;
    window.Form->SetCredentialPrompt([&](TAuthenticationInfo& record) {
        ++prompts;
        record.UserName = QStringLiteral("ann");
        record.Password = QStringLiteral("secret");
        return true;
    });
    TWWWSettings site;
    site.StartURL = FServer.BaseUrl() + QStringLiteral("/private/index.html");
    TFolderViewForm* first = window.Tabs().OpenWebFolder(site.StartURL, site);
    QVERIFY(first);
    QTRY_COMPARE_WITH_TIMEOUT(first->Model().GetCount(), 1, 30000);
    TFolderViewForm* second = window.Tabs().OpenWebFolder(site.StartURL, site);
    QVERIFY(second);
    QTRY_COMPARE_WITH_TIMEOUT(second->Model().GetCount(), 1, 30000);
    QCOMPARE(prompts, 1);
    QCOMPARE(second->Model().Entry(0).SourceUrl, FServer.BaseUrl() + QStringLiteral("/private/photo.jpg"));
}

void TestWebFolderWindow::closingTheTabMidCrawlLeavesNothing()
{
    QVERIFY(WriteTestPage(FServer, QStringLiteral("/stallwindow.html"),
                          QStringLiteral("<body><img src=\"pics/red.jpg\"><img src=\"%1/stall.jpg\"></body>")
                              .arg(FFaults.BaseUrl())));
    TWebWindow window;
    TWWWSettings site;
    site.StartURL = FServer.BaseUrl() + QStringLiteral("/stallwindow.html");
    // Counted before the workers start: a downloader may ask for the stalled picture at once.
    const int requestsBefore = FFaults.RequestCount();
    TFolderViewForm* view = window.Tabs().OpenWebFolder(site.StartURL, site);
    QVERIFY(view);
    TWebFolderView* web = TFolderTabs::WebSideOf(view);
    QVERIFY(web);
    const QString folder = web->LocalFolder();
    QPointer<TSpiderThread> crawler(web->Crawler());
    QPointer<TDownloadThread> downloader(web->Downloader());
    QTRY_VERIFY_WITH_TIMEOUT(FFaults.RequestCount() > requestsBefore && web->BusyCount() > 0, 30000);
    QTest::mouseClick(view->BtnClose, Qt::LeftButton);
    QTRY_COMPARE(window.Tabs().FolderViews().size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!crawler && !downloader, 2500);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 2500);
}

QTEST_MAIN(TestWebFolderWindow)
#include "tst_webfolderwindow.moc"
