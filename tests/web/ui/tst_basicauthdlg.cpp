// The authentication prompt: both fields are required, OK writes them back, Cancel says no.

#include "support/scriptedprompter.h"

#include "web/authenticationinfo.h"
#include "web/ui/basicauthdlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace orv;

// Tests the user name and password prompt with a scripted prompter, which records each message box
// the dialog raises and answers it from a queue.
class TestBasicAuthDlg : public QObject {
    Q_OBJECT

private slots:
    void okNeedsBothFields_data();
    void okNeedsBothFields();
    void askWritesTheAnswerBack();
    void cancelSaysNo();
};

// Each row leaves at least one field blank; focused names the widget that must take focus after
// the refusal, and the user name wins when both are empty.
void TestBasicAuthDlg::okNeedsBothFields_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("focused");
    QTest::newRow("no password") << "ann" << "" << "EdtPassword";
    QTest::newRow("no user") << "" << "secret" << "EdtUserName";
    QTest::newRow("neither") << "" << "" << "EdtUserName";
}

void TestBasicAuthDlg::okNeedsBothFields()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, focused);
    TScriptedPrompter prompter;
    // The refusal message is modal, so an Ok answer is queued before OK is pressed and the prompt
    // returns at once.
    prompter.QueueAnswer(TModalResult::Ok);
    TBasicAuthDlg dialog(prompter);
    dialog.show();
    // Focus is checked at the end, and that only works once the window is actually on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.EdtUserName, user);
    QTest::keyClicks(dialog.EdtPassword, password);
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // Exactly one question must be asked, and the dialog must stay open after it, because a blank
    // field stops OK from accepting.
    QCOMPARE(prompter.Questions().size(), 1);
    QCOMPARE(prompter.Questions()[0].Message, QStringLiteral("Username and Password are both required"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

void TestBasicAuthDlg::askWritesTheAnswerBack()
{
    TScriptedPrompter prompter;
    TBasicAuthDlg dialog(prompter);
    TAuthenticationInfo record;
    record.Host = QStringLiteral("pics.example");
    record.UserName = QStringLiteral("ann");
    // Ask blocks until the dialog closes, so the checks on what it loaded from the record run in a
    // queued call inside its loop.
    QTimer::singleShot(0, &dialog, [&] {
        QCOMPARE(dialog.LblServer->text(), QStringLiteral("pics.example"));
        QCOMPARE(dialog.EdtUserName->text(), QStringLiteral("ann"));
        QTest::keyClicks(dialog.EdtPassword, QStringLiteral("secret"));
        // Return in the password field accepts the dialog just as OK would.
        QTest::keyClick(dialog.EdtPassword, Qt::Key_Return);
    });
    QVERIFY(dialog.Ask(record));
    QCOMPARE(record.UserName, QStringLiteral("ann"));
    QCOMPARE(record.Password, QStringLiteral("secret"));
    QVERIFY(dialog.EdtPassword->text().isEmpty()); // not kept for the next prompt
    // With both fields filled in, OK accepts without any message.
    QVERIFY(prompter.Questions().isEmpty());
}

void TestBasicAuthDlg::cancelSaysNo()
{
    TScriptedPrompter prompter;
    TBasicAuthDlg dialog(prompter);
    TAuthenticationInfo record;
    record.UserName = QStringLiteral("ann");
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClicks(dialog.EdtPassword, QStringLiteral("typed"));
        // Escape rejects the dialog; the password typed before it must not reach the record.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QVERIFY(!dialog.Ask(record));
    QVERIFY(record.Password.isEmpty());
}

QTEST_MAIN(TestBasicAuthDlg)
#include "tst_basicauthdlg.moc"
