/*
 * Tests the message box prompter by answering its modal dialogs from a timer. WithNextMessageBox
 * arms a callback that runs inside the dialog's event loop, inspects the box and clicks a button;
 * the slot then checks what MessageBox returned. The cases cover how button sets map to shown
 * buttons, how pressed buttons map to modal results, and which caption and icon each dialog type
 * gets. They also check that stay-on-top windows give way while a box is shown and get their flag
 * back afterwards.
 */
#include "widgets/messageboxprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace orv;

namespace {

// Calls answer with the next message box as soon as it is shown.
void WithNextMessageBox(const std::function<void(QMessageBox&)>& answer)
{
    // Polls every 10 ms and re-arms itself until a modal message box is active. answer is copied
    // into the lambda because the reference would dangle once this function returns.
    QTimer::singleShot(10, [answer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            answer(*box);
        else
            WithNextMessageBox(answer);
    });
}

// Our own "All" button has no standard kind.
QAbstractButton* FindButton(QMessageBox& box, QMessageBox::StandardButton kind)
{
    // Any kind but NoButton is looked up directly; NoButton means searching by the All button's
    // text.
    if (kind != QMessageBox::NoButton)
        return box.button(kind);
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == QStringLiteral("&All"))
            return button;
    }
    return nullptr;
}

} // namespace

class TestMessageBoxPrompter : public QObject
{
    Q_OBJECT

private slots:
    void returnsThePressedButton_data();
    void returnsThePressedButton();
    void captionFollowsTheDialogType_data();
    void captionFollowsTheDialogType();
    void stayOnTopWindowsGiveWayWhileShown();
};

void TestMessageBoxPrompter::returnsThePressedButton_data()
{
    QTest::addColumn<TMsgDlgButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("press");
    QTest::addColumn<TModalResult>("result");
    // Each row gives the buttons to show, the one the callback presses and the expected modal
    // result.
    QTest::newRow("no") << (TMsgDlgBtn::Yes | TMsgDlgBtn::No) << QMessageBox::No << TModalResult::No;
    QTest::newRow("ok") << TMsgDlgButtons(TMsgDlgBtn::OK) << QMessageBox::Ok << TModalResult::Ok;
    // The All button has no QMessageBox kind, so NoButton here makes FindButton search by text.
    QTest::newRow("all") << (TMsgDlgBtn::Yes | TMsgDlgBtn::No | TMsgDlgBtn::All)
                         << QMessageBox::NoButton << TModalResult::All;
    QTest::newRow("no to all") << (TMsgDlgBtn::YesToAll | TMsgDlgBtn::NoToAll | TMsgDlgBtn::Cancel)
                               << QMessageBox::NoToAll << TModalResult::NoToAll;
    QTest::newRow("retry") << (TMsgDlgBtn::Abort | TMsgDlgBtn::Retry | TMsgDlgBtn::Ignore)
                           << QMessageBox::Retry << TModalResult::Retry;
    // Help maps to no modal result, so None is expected.
    QTest::newRow("help") << (TMsgDlgBtn::OK | TMsgDlgBtn::Help) << QMessageBox::Help
                          << TModalResult::None;
}

void TestMessageBoxPrompter::returnsThePressedButton()
{
    QFETCH(TMsgDlgButtons, buttons);
    QFETCH(QMessageBox::StandardButton, press);
    QFETCH(TModalResult, result);
    // Starts at -1, so a callback that never ran fails the button-count check.
    qsizetype shownButtons = -1;
    WithNextMessageBox([&](QMessageBox& box) {
        shownButtons = box.buttons().size();
        // A missing button closes the box with -1 instead of leaving the modal loop waiting.
        if (QAbstractButton* button = FindButton(box, press))
            button->click();
        else
            box.done(-1);
    });

    TMessageBoxPrompter prompter;
    QCOMPARE(prompter.MessageBox("Go on?", TMsgDlgType::Confirmation, buttons, 0), result);
    // One button is shown per flag, so the count equals the number of set bits in the button set.
    QCOMPARE(shownButtons, qPopulationCount(uint(buttons.toInt())));
}

void TestMessageBoxPrompter::captionFollowsTheDialogType_data()
{
    QTest::addColumn<TMsgDlgType>("dialogType");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("error") << TMsgDlgType::Error << "Error" << QMessageBox::Critical;
    QTest::newRow("confirmation") << TMsgDlgType::Confirmation << "Confirm" << QMessageBox::Question;
    // A custom dialog takes the application display name set below as its caption and shows no
    // icon.
    QTest::newRow("custom") << TMsgDlgType::Custom << "Orvella 4" << QMessageBox::NoIcon;
}

void TestMessageBoxPrompter::captionFollowsTheDialogType()
{
    QFETCH(TMsgDlgType, dialogType);
    QFETCH(QString, caption);
    QFETCH(QMessageBox::Icon, icon);
    // Sets the display name that the custom row expects as its caption.
    QApplication::setApplicationDisplayName("Orvella 4");
    QString shownCaption;
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    WithNextMessageBox([&](QMessageBox& box) {
        shownCaption = box.windowTitle();
        shownText = box.text();
        shownIcon = box.icon();
        box.button(QMessageBox::Ok)->click();
    });

    TMessageBoxPrompter prompter;
    prompter.MessageBox("Could not save the picture.", dialogType, TMsgDlgBtn::OK, 0);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownText, QStringLiteral("Could not save the picture."));
    QCOMPARE(shownIcon, icon);
}

void TestMessageBoxPrompter::stayOnTopWindowsGiveWayWhileShown()
{
    // A stay-on-top window, next to a plain window that owns the prompter.
    QWidget topMost(nullptr, Qt::WindowStaysOnTopHint);
    topMost.show();
    QWidget plain;
    plain.show();
    bool liftedWhileShown = false;
    WithNextMessageBox([&](QMessageBox& box) {
        // While the box shows, the stay-on-top window must have lost its flag yet still be
        // visible.
        liftedWhileShown = !topMost.windowFlags().testFlag(Qt::WindowStaysOnTopHint)
                           && topMost.isVisible();
        box.button(QMessageBox::Ok)->click();
    });

    TMessageBoxPrompter prompter(&plain);
    QCOMPARE(prompter.MessageBox("Done.", TMsgDlgType::Information, TMsgDlgBtn::OK, 0),
             TModalResult::Ok);
    QVERIFY(liftedWhileShown);
    // After the box closes, the flag is back and the window is still visible.
    QVERIFY(topMost.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(topMost.isVisible());
}

QTEST_MAIN(TestMessageBoxPrompter)
#include "tst_messageboxprompter.moc"
