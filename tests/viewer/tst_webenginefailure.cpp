// A system where the web engine cannot start (its helper process dies at once): the browser
// window says so, and the same window still opens web folders, which need no web engine.

#include "platform/dataprotector.h"
#include "support/modalanswer.h"
#include "viewer/folderwindow.h"
#include "viewer/webcommands.h"
#include "web/nginxserver.h"
#include "web/sitefile.h"
#include "web/testsite.h"
#include "web/ui/openwebform.h"
#include "web/ui/webbrowserform.h"
#include "widgets/thumbnailstrip.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace orv;

namespace {

const QString CannotRun = QStringLiteral("The web browser cannot run on this system.");

} // namespace

class TestWebEngineFailure : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void onlyTheBrowserSaysItCannotRun();

private:
    TNginxServer FServer;
};

void TestWebEngineFailure::initTestCase()
{
    QVERIFY(TWebBrowserForm::EngineAvailable()); // as far as one can tell before it starts
    QVERIFY2(FServer.Start(TestSiteDirectives()), qPrintable(FServer.ErrorText()));
    QVERIFY(WriteTestSite(FServer));
}

void TestWebEngineFailure::onlyTheBrowserSaysItCannotRun()
{
    TFolderWindow window;
    TDataProtector protector(window.Root.filePath("user.key"));
    TSiteFile sites(window.Root.filePath("orvella-www.ini"), protector);
    window.Form->SetUpWeb(sites);
    window.Prompter->QueueAnswer(TModalResult::Ok);

    QString browserStatus;
    bool browsed = false;
    const QString address = FServer.BaseUrl() + QStringLiteral("/index.html");
    WhenDialogShown<TOpenWebForm>(window.Form.get(), [&](TOpenWebForm& dialog) {
        WhenDialogShown<TWebBrowserForm>(&dialog, [&](TWebBrowserForm& browser) {
            // The page cannot be shown: the window says why, and the user closes it.
            auto* wait = new QTimer(&browser);
            wait->setInterval(20);
            auto* clock = new QElapsedTimer;
            clock->start();
            connect(wait, &QTimer::timeout, &browser, [&, wait, clock] {
                if (browser.StatusBar1->text() != CannotRun && !clock->hasExpired(30000))
                    return;
                delete clock;
                wait->stop();
                browserStatus = browser.StatusBar1->text();
                QTest::mouseClick(browser.BtnCancel, Qt::LeftButton);
            });
            wait->start();
        });
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(dialog.BtnBrowse, Qt::LeftButton);
            // Back from the browser: the site opens as a web folder all the same.
            browsed = true;
            dialog.EdtStartURL->clear();
            QTest::keyClicks(dialog.EdtStartURL, address);
            QTest::mouseClick(dialog.BtnOpen, Qt::LeftButton);
        });
    });
    window.Form->activateWindow();
    QTest::keyClick(window.Form.get(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(browsed, 60000);
    QCOMPARE(browserStatus, CannotRun);
    // The browser's message, and no other.
    QCOMPARE(window.Prompter->Questions().size(), 1);
    QCOMPARE(window.Prompter->Questions().first().Message, CannotRun);

    QTRY_COMPARE(window.Tabs().FolderViews().size(), 1);
    TFolderViewForm* view = window.Tabs().FolderViews().first();
    QVERIFY(view->Model().IsWebFolder());
    QTRY_VERIFY_WITH_TIMEOUT(view->Model().GetCount() >= 6, 30000);
    QCOMPARE(view->ThumbView->Count(), view->Model().GetCount());
}

int main(int argc, char* argv[])
{
    // The engine's helper process is there but dies at once. The engine takes its path as the
    // application starts, so it is set before.
    QTemporaryDir helperFolder;
    const QString helper = helperFolder.filePath(QStringLiteral("QtWebEngineProcess"));
    QFile script(helper);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\nexit 127\n") < 0)
        return 1;
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(helper));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QApplication app(argc, argv);
    TestWebEngineFailure test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_webenginefailure.moc"
