// The proxy dialog: the fields follow the proxy box; OK stores, Cancel keeps.

#include "web/proxysettings.h"
#include "web/ui/advancedwebsettingsform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace orv;

// Tests the proxy settings form by driving its widgets directly, since the fields and buttons are
// reachable as public members.
class TestAdvancedWebSettingsForm : public QObject {
    Q_OBJECT

private slots:
    void fieldsFollowTheProxyBox();
    void okStoresCancelKeeps_data();
    void okStoresCancelKeeps();
};

// Loads a record with the proxy on, then clicks the proxy box twice: the first click must disable
// every proxy field, and the second must enable them again.
void TestAdvancedWebSettingsForm::fieldsFollowTheProxyBox()
{
    TAdvancedWebSettingsForm form;
    TProxySettings proxy;
    proxy.UseWebProxy = true;
    proxy.HostName = QStringLiteral("proxy.example");
    form.Load(proxy);
    form.show();
    QVERIFY(form.EdtHost->isEnabled());
    QTest::mouseClick(form.ChkUseProxy, Qt::LeftButton);
    // The failure message names the field through its objectName, so a failing row shows which
    // widget stayed enabled.
    for (QWidget* field : {static_cast<QWidget*>(form.EdtHost), static_cast<QWidget*>(form.EdtPort),
                           static_cast<QWidget*>(form.ChkProxyLogin), static_cast<QWidget*>(form.EdtUserName),
                           static_cast<QWidget*>(form.EdtPassword)})
        QVERIFY2(!field->isEnabled(), qPrintable(field->objectName()));
    QTest::mouseClick(form.ChkUseProxy, Qt::LeftButton);
    QVERIFY(form.EdtPassword->isEnabled());
}

// Both rows make the same edits and differ only in the button that closes the dialog.
void TestAdvancedWebSettingsForm::okStoresCancelKeeps_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestAdvancedWebSettingsForm::okStoresCancelKeeps()
{
    QFETCH(bool, ok);
    TAdvancedWebSettingsForm form;
    TProxySettings proxy;
    // Edit returns only when the dialog closes, so the typing and the final click are queued to
    // run inside the dialog's own event loop.
    QTimer::singleShot(0, &form, [&] {
        QTest::mouseClick(form.ChkUseProxy, Qt::LeftButton);
        QTest::keyClicks(form.EdtHost, QStringLiteral("proxy.example"));
        form.EdtPort->setValue(3128);
        QTest::mouseClick(form.ChkProxyLogin, Qt::LeftButton);
        QTest::keyClicks(form.EdtUserName, QStringLiteral("bob"));
        QTest::keyClicks(form.EdtPassword, QStringLiteral("pw"));
        QDialogButtonBox* buttons = form.findChild<QDialogButtonBox*>();
        // One lambda serves both rows; the ok column picks which standard button ends the dialog.
        QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    // Edit reports the button: true for OK and false for Cancel, and the record passed in changes
    // only on OK.
    QCOMPARE(form.Edit(proxy), ok);
    QCOMPARE(proxy.UseWebProxy, ok);
    QCOMPARE(proxy.HostName, ok ? QStringLiteral("proxy.example") : QString());
    // On Cancel the record stays untouched, so 80 is the port a default TProxySettings already
    // holds.
    QCOMPARE(proxy.Port, ok ? 3128 : 80);
    QCOMPARE(proxy.UseAuthentication, ok);
    QCOMPARE(proxy.UserName, ok ? QStringLiteral("bob") : QString());
    QCOMPARE(proxy.Password, ok ? QStringLiteral("pw") : QString());
}

QTEST_MAIN(TestAdvancedWebSettingsForm)
#include "tst_advancedwebsettingsform.moc"
