#include "core/mainwindowfinder.h"
#include "core/nativefilename.h"
#include "platform/instance/handoffclient.h"
#include "platform/instance/handoffserver.h"
#include "support/offthread.h"
#include "viewer/folderwindow.h"
#include "viewer/startupwork.h"
#include "web/wwwsettings.h"
#include "widgets/imageview.h"

#include <QToolButton>
#include <QtTest>
#include <QLabel>

using namespace orv;

// The real main window at start-up and when something is handed over: the named picture shown
// before its folder's listing arrives, and what comes through the hand-off channel.
class TestHandOffWindow : public QObject {
    Q_OBJECT

    QTemporaryDir FRuntime;

    struct TOpenedSite {
        QString Address;
        QStringList Cookies;
    };

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8()); }

    // The picture is in the viewer while the listing is still under way (it can only arrive once
    // control is back in the event loop), and the listing selects it without loading it again.
    void TheNamedPictureIsShownBeforeTheListing_data()
    {
        QTest::addColumn<bool>("tabOpenAlready");
        QTest::newRow("a new tab") << false;
        QTest::newRow("the tab of a folder still being listed") << true;
    }

    void TheNamedPictureIsShownBeforeTheListing()
    {
        QFETCH(bool, tabOpenAlready);
        TFolderWindow window;
        const QString folder = window.MakeFolder("many", {"a.png", "b.png", "c.png", "d.png"});
        if (tabOpenAlready) {
            window.Form->SetHoldPicture(true); // as the folders of the last run reopen
            window.Form->OpenPath(folder + "/", false, true);
            window.Form->SetHoldPicture(false);
            QVERIFY(window.Current()->Controller().IsLoading());
        }
        window.Form->OpenPath(folder + "/c.png", false, true);
        QVERIFY(window.Form->IsPictureLoaded());
        QCOMPARE(window.Form->State().FCurrentName, QStringLiteral("c.png"));
        QCOMPARE(window.Form->windowTitle(), "Orvella - " + folder + "/c.png");
        TFolderViewForm* view = window.Current();
        QVERIFY(view->Controller().IsLoading());
        QCOMPARE(view->Model().GetCount(), 0);
        const qint64 decoded = window.Form->ImageEnView1->Image().cacheKey();

        TFolderWindow::WaitForListings();
        QVERIFY(!view->Controller().IsLoading());
        QCOMPARE(view->Model().GetCount(), 4);
        QCOMPARE(view->Model().Selected(), QStringList{"c.png"});
        QCOMPARE(window.Form->FolderTabs().FolderViews().size(), 1);
        QCOMPARE(window.Form->ImageEnView1->Image().cacheKey(), decoded); // not decoded again
        QCOMPARE(window.Form->StatusPanel1->text().contains("(3 of 4)"), true);
        // The commands that need pictures in the folder follow the listing, not the early show.
        QVERIFY(window.Form->SBtnNext->isEnabled());
        QVERIFY(window.Form->SBtnPrevious->isEnabled());
        QVERIFY(window.Form->SBtnSlideShow->isEnabled());
    }

    // A picture that cannot be read is reported once, when the listing shows it.
    void ABrokenPictureIsReportedOnce()
    {
        TFolderWindow window;
        const QString folder = window.MakeFolder("broken", {"a.png"});
        QFile broken(folder + "/b.png");
        QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("not a picture") > 0);
        broken.close();
        window.Prompter->QueueAnswer(TModalResult::Cancel); // "Ignore"
        window.Form->OpenPath(folder + "/b.png", false, true);
        QVERIFY(!window.Form->IsPictureLoaded());
        QCOMPARE(window.Prompter->Questions().size(), 0);
        TFolderWindow::WaitForListings();
        QCOMPARE(window.Prompter->Questions().size(), 1);
    }

    // The channel as main() serves it: a copy-data hand-off brings the minimised window back and
    // forward and opens the site; an execute command opens its picture and comes forward too.
    void TheHandOffChannelReachesTheWindow()
    {
        TFolderWindow window;
        QList<TOpenedSite> sites;
        window.Form->SetWebSiteOpener([&](const QString& address, const TWWWSettings& record) {
            sites << TOpenedSite{address, record.Cookies};
        });
        THandOffServer server("_test_window", QLatin1String(MainWindowClassName), "/opt/orvella/OrvView4");
        QVERIFY(server.Listen());
        window.Form->StartUp().ServeHandOff(server);
        const THandOffClient client("_test_window");

        window.Form->showMinimized();
        QTRY_VERIFY(window.Form->isMinimized());
        QVERIFY(OffThread([&] { return client.SendCopyData(QByteArray("IE\thttp://example.org/a/\tsid=9; lang=en\0x", 41)); }));
        QTRY_COMPARE(sites.size(), 1);
        QCOMPARE(sites[0].Address, QStringLiteral("http://example.org/a/"));
        QCOMPARE(sites[0].Cookies, QStringList({"sid=9", "lang=en"}));
        QVERIFY(!window.Form->isMinimized());
        QTRY_VERIFY(window.Form->isActiveWindow());

        // Not a hand-off: only forward.
        window.Form->showMinimized();
        QTRY_VERIFY(window.Form->isMinimized());
        QVERIFY(OffThread([&] { return client.SendCopyData("/somewhere/a.png"); }));
        QTRY_VERIFY(!window.Form->isMinimized());
        QCOMPARE(sites.size(), 1);
        QCOMPARE(window.Form->FolderTabs().FolderViews().size(), 0);

        QVERIFY(OffThread([&] { return client.Execute("OrvView4", "OWM_Main", "IE\r\nhttp://example.org/b/\r\nk=v"); }));
        QTRY_COMPARE(sites.size(), 2);
        QCOMPARE(sites[1].Address, QStringLiteral("http://example.org/b/"));
        QCOMPARE(sites[1].Cookies, QStringList{"k=v"});

        const QString folder = window.MakeFolder("handed", {"x.png", "y.png"});
        window.Form->showMinimized();
        QTRY_VERIFY(window.Form->isMinimized());
        QVERIFY(OffThread([&] { return client.Execute("OrvView4", "OWM_Main", EncodeFileName(folder + "/y.png")); }));
        QTRY_COMPARE(window.Form->State().FCurrentName, QStringLiteral("y.png"));
        QVERIFY(!window.Form->isMinimized());
    }
};

QTEST_MAIN(TestHandOffWindow)
#include "tst_handoffwindow.moc"
