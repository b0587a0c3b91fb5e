// The proxy record through the window: typed into the proxy dialog of Open Web Images, kept when
// the window closes, there again in the next run; its password never reaches the disk in the clear.

#include "platform/dataprotector.h"
#include "support/modalanswer.h"
#include "support/testfiles.h"
#include "viewer/folderwindow.h"
#include "viewer/webcommands.h"
#include "web/sitefile.h"
#include "web/ui/advancedwebsettingsform.h"
#include "web/ui/openwebform.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace orv;

class TestProxyRecordWindow : public QObject {
    Q_OBJECT

private slots:
    void theProxyTypedInIsThereInTheNextRun();
};

void TestProxyRecordWindow::theProxyTypedInIsThereInTheNextRun()
{
    const QString password = QStringLiteral("pw-Secret-7");
    TFolderWindow first;
    TDataProtector protector(first.Root.filePath("user.key"));
    TSiteFile sites(first.Root.filePath("orvella-www.ini"), protector);
    first.Form->SetUpWeb(sites);

    bool typed = false;
    WhenDialogShown<TOpenWebForm>(first.Form.get(), [&](TOpenWebForm& dialog) {
        WhenDialogShown<TAdvancedWebSettingsForm>(&dialog, [&](TAdvancedWebSettingsForm& proxy) {
            QTest::mouseClick(proxy.ChkUseProxy, Qt::LeftButton);
            QTest::keyClicks(proxy.EdtHost, QStringLiteral("proxy.example"));
            proxy.EdtPort->selectAll();
            QTest::keyClicks(proxy.EdtPort, QStringLiteral("3128"));
            QTest::mouseClick(proxy.ChkProxyLogin, Qt::LeftButton);
            QTest::keyClicks(proxy.EdtUserName, QStringLiteral("bob"));
            QTest::keyClicks(proxy.EdtPassword, password);
            QTest::mouseClick(proxy.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            typed = true;
            // Back in the Open Web Images dialog, which is left without opening anything.
            QTimer::singleShot(0, &dialog, [&dialog] { QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton); });
        });
        QTest::mouseClick(dialog.BtnFirewall, Qt::LeftButton);
    });
    first.Form->activateWindow();
    QTest::keyClick(first.Form.get(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(typed);
    QCOMPARE(first.Form->Proxy().HostName, QStringLiteral("proxy.example"));
    QVERIFY(first.Form->close());
    first.Form.reset();
    QVERIFY(!FolderBytes(first.Root.filePath("config")).contains(password.toUtf8()));

    // The next run reads the record back, password included.
    TMainOWForm second(*first.Settings, *first.Prompter, "/opt/orvella/OrvView4");
    second.SetUpWeb(sites);
    const TProxySettings& proxy = second.Proxy();
    QVERIFY(proxy.UseWebProxy);
    QCOMPARE(proxy.HostName, QStringLiteral("proxy.example"));
    QCOMPARE(proxy.Port, 3128);
    QVERIFY(proxy.UseAuthentication);
    QCOMPARE(proxy.UserName, QStringLiteral("bob"));
    QCOMPARE(proxy.Password, password);
}

QTEST_MAIN(TestProxyRecordWindow)
#include "tst_proxyrecordwindow.moc"
