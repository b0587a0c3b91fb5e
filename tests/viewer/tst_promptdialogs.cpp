/*
 * Tests the viewer's modal prompts: the notification dialog with its "do not prompt again" box,
 * the help dialog used for errors, save prompts and format lists, and the dialog prompter that
 * passes errors and file-collision questions to them. exec() blocks until a dialog closes, so each
 * test schedules its answer first with a zero-delay timer. That answer runs inside the dialog's
 * own event loop, checks captions or layout, and then clicks a button, closes the dialog or
 * presses a key. init builds a settings store on a newly named hive file for every test, so a
 * stored "do not prompt" choice cannot carry over into the next test.
 */
#include "core/settingsstore.h"
#include "viewer/dialogprompter.h"
#include "viewer/helpdlg.h"
#include "viewer/notificationdlg.h"

#include <QtTest>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace orv;

namespace {

// Runs action once the dialog is on screen, while exec() blocks the test.
template <typename Action>
void WhenShown(QDialog& dialog, Action action)
{
    // The timer has the dialog as its context, so the action is dropped if the dialog is destroyed
    // first. The zero delay fires as soon as an event loop runs, which is the loop inside exec().
    // The dialog is captured by reference, so it must outlive the call. QTRY_VERIFY keeps polling
    // until the dialog is really visible before the action touches it.
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        QTRY_VERIFY(dialog.isVisible());
        action();
    });
}

// Only a key press is sent, with no release.
void PressKey(QWidget& widget, Qt::Key key)
{
    // sendEvent delivers the event at once to this widget rather than to whatever has focus, so
    // Escape reaches the dialog's own key handling even when no child control holds the focus.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
}

} // namespace

class TestPromptDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    // init builds FSettings on *FHives. Because FHives is declared first, it is destroyed after
    // the store that refers to it.
    std::unique_ptr<TRegistryHives> FHives;
    std::unique_ptr<TSettingsStore> FSettings;

private slots:
    void init()
    {
        // A random file name inside the one temporary folder gives each test an empty hive, so
        // settings read there fall back to their defaults.
        FHives = std::make_unique<TRegistryHives>(FFolder.filePath(QString::number(QRandomGenerator::global()->generate())));
        FSettings = std::make_unique<TSettingsStore>(*FHives);
    }

    void NotificationTexts_data()
    {
        QTest::addColumn<int>("prompt");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("okay");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("enabledByDefault");
        // Each row gives a prompt, its caption, its two button texts, the setting that records
        // whether it is shown, and that setting's default. Auto-fit is the only prompt here that
        // is off by default.
        QTest::newRow("auto-fit") << int(TNotificationPrompt::DisableAutoFit) << "Disable Auto-fit Mode?" << "Yes" << "No" << "ShowAutoFitPrompt" << false;
        QTest::newRow("close folder") << int(TNotificationPrompt::CloseFolder) << "Close Folder?" << "Yes" << "No" << "ShowCloseFolderPrompt" << true;
        QTest::newRow("full screen") << int(TNotificationPrompt::EnableFullScreen) << "Enable Full-Screen Mode?" << "OK" << "Cancel" << "ShowFullScreenPrompt" << true;
        QTest::newRow("slide show") << int(TNotificationPrompt::BeginSlideShow) << "Begin Slide Show?" << "OK" << "Cancel" << "ShowSlideShowPrompt" << true;
    }

    void NotificationTexts()
    {
        QFETCH(int, prompt);
        QFETCH(QString, caption);
        QFETCH(QString, okay);
        QFETCH(QString, cancel);
        QFETCH(QString, setting);
        QFETCH(bool, enabledByDefault);
        TNotificationDlg dialog(*FSettings);
        // Prepare fills the texts for one prompt without showing the dialog, so they can be read
        // here without a timer.
        dialog.Prepare(TNotificationPrompt(prompt));
        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE(dialog.BtnOkay->text(), okay);
        QCOMPARE(dialog.BtnCancel->text(), cancel);
        QCOMPARE(TNotificationDlg::SettingNameOf(TNotificationPrompt(prompt)), setting);
        // The store is empty at this point, so the value returned is the default from the last
        // column.
        QCOMPARE(TNotificationDlg::IsPromptEnabled(*FSettings, setting), enabledByDefault);
    }

    void DoNotPromptAgainIsStoredWhateverTheAnswer()
    {
        TNotificationDlg dialog(*FSettings);
        // The box is checked and Cancel is pressed, so the "do not prompt" choice must still be
        // stored even though the answer was No.
        WhenShown(dialog, [&] {
            dialog.CbDoNotPrompt->setChecked(true);
            dialog.BtnCancel->click();
        });
        QCOMPARE(dialog.AskEnableFullScreen(), TModalResult::Cancel);
        QCOMPARE(FSettings->ReadSetting("ShowFullScreenPrompt"), QStringLiteral("False"));
        QVERIFY(!TNotificationDlg::IsPromptEnabled(*FSettings, "ShowFullScreenPrompt"));

        // Leaving the box clear switches a prompt on, also the one that is off by default.
        WhenShown(dialog, [&] {
            QVERIFY(!dialog.CbDoNotPrompt->isChecked()); // cleared on every show
            dialog.BtnOkay->click();
        });
        QCOMPARE(dialog.AskDisableAutoFit(), TModalResult::Ok);
        QVERIFY(TNotificationDlg::IsPromptEnabled(*FSettings, "ShowAutoFitPrompt"));

        // Escape closes the dialog with the same Cancel result as the cancel button.
        WhenShown(dialog, [&] { PressKey(dialog, Qt::Key_Escape); });
        QCOMPARE(dialog.AskBeginSlideShow(), TModalResult::Cancel);
    }

    void NotificationLayoutStacksItsControls()
    {
        TNotificationDlg dialog(*FSettings);
        WhenShown(dialog, [&] {
            // geometry().bottom() is the last row the widget covers, so bottom() is the first free
            // row below it. The checks below therefore require 16-pixel gaps between the stacked
            // controls and an 8-pixel margin under the buttons.
            const auto bottom = [](QWidget* w) { return w->geometry().bottom() + 1; };
            QCOMPARE(dialog.LblDetail->y(), bottom(dialog.LblMain) + 16);
            QCOMPARE(dialog.CbDoNotPrompt->y(), bottom(dialog.LblDetail) + 16);
            QCOMPARE(dialog.BtnOkay->y(), bottom(dialog.CbDoNotPrompt) + 16);
            QCOMPARE(dialog.BtnCancel->y(), dialog.BtnOkay->y());
            QCOMPARE(dialog.height(), bottom(dialog.BtnOkay) + 8);
            QCOMPARE(dialog.LblMain->width(), 314);
            QVERIFY(dialog.LblMain->font().bold());
            dialog.BtnOkay->click();
        });
        // The result is not checked; the click in the action only serves to end exec().
        dialog.AskCloseFolder();
    }

    void SaveChangesPromptOffersThreeChoices()
    {
        THelpDlg dialog;
        // PrepareSaveChangesPrompt sets up the three-button layout before Run shows it.
        dialog.PrepareSaveChangesPrompt();
        WhenShown(dialog, [&] {
            QCOMPARE(dialog.BtnOkay->text(), QStringLiteral("Save"));
            QCOMPARE(dialog.BtnCancel->text(), QStringLiteral("Save As..."));
            QCOMPARE(dialog.BtnOptional->text(), QStringLiteral("Discard Changes"));
            QVERIFY(dialog.ImgQuestion->isVisible() && !dialog.ImgError->isVisible());
            // Every caption shows whole, on buttons of one width, no narrower than 75.
            const int width = dialog.BtnOkay->width();
            for (QPushButton* button : {dialog.BtnOkay, dialog.BtnCancel, dialog.BtnOptional}) {
                // Every button must be at least 12 pixels wider than its caption's text advance.
                QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 12,
                         qPrintable(button->text()));
                QCOMPARE(button->width(), width);
            }
            QVERIFY(width >= 75);
            // The three buttons with two 5-pixel gaps sit 10 pixels left of centre. For example,
            // with a dialog 400 wide and buttons 75 wide, (400 - 225) / 2 = 87.5 rounds to 88, so
            // Okay sits at 78, Cancel at 158 and Optional at 238, ending at 312.
            QCOMPARE(dialog.BtnOkay->x(), qRound((dialog.width() - 3.0 * width) / 2) - 10);
            QCOMPARE(dialog.BtnCancel->x(), dialog.BtnOkay->x() + width + 5);
            QCOMPARE(dialog.BtnOptional->x(), dialog.BtnCancel->x() + width + 5);
            QVERIFY(dialog.BtnOkay->x() >= 0 && dialog.BtnOptional->geometry().right() < dialog.width());
            // The buttons start 8 pixels below the bevel's last row.
            QCOMPARE(dialog.BtnOkay->y(), dialog.Bevel1->geometry().bottom() + 1 + 8);
            QCOMPARE(dialog.MmoHelpDetail->toPlainText().split('\n').size(), 5);
            PressKey(dialog, Qt::Key_Escape); // picks none of the three: the caller stays put
        });
        // Escape yields None rather than Cancel here, because in this prompt Cancel is the result
        // of the "Save As..." button.
        QCOMPARE(dialog.Run(), TModalResult::None);
        // The prompt is prepared again for the second run. The ShowError check further down shows
        // that a finished run falls back to the single OK button layout.
        dialog.PrepareSaveChangesPrompt();
        WhenShown(dialog, [&] { dialog.close(); }); // the close box likewise
        QCOMPARE(dialog.Run(), TModalResult::None);

        // The next use shows "OK" alone again.
        WhenShown(dialog, [&] {
            QVERIFY(dialog.BtnCancel->isHidden() && dialog.BtnOptional->isHidden());
            QCOMPARE(dialog.BtnOkay->text(), QStringLiteral("OK"));
            // A lone OK button is centred at its width of 75. With a dialog 400 wide it sits at
            // (400 - 75) / 2 = 162.
            QCOMPARE(dialog.BtnOkay->x(), (dialog.width() - 75) / 2);
            QVERIFY(!dialog.MmoHelpDetail->isVisible());
            // With no detail memo, the bevel is only 24 pixels taller than the main text.
            QCOMPARE(dialog.Bevel1->height(), dialog.LblHelpText->height() + 24);
            PressKey(dialog, Qt::Key_Escape);
        });
        // In this single-button error box, Escape returns Cancel, unlike the None returned by the
        // three-button save prompt.
        QCOMPARE(dialog.ShowError("File Error", "Cannot open x.jpg", ""), TModalResult::Cancel);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("File Error"));
    }

    void EnterOnADestructiveErrorFormKeepsTheFile_data()
    {
        QTest::addColumn<bool>("cancelIsDefault");
        QTest::addColumn<int>("answer");
        // When CancelIsDefault is true, Enter answers with the Ignore button (Cancel). Otherwise
        // Enter answers with the first button (Ok).
        QTest::newRow("Delete / Ignore: Enter ignores") << true << int(TModalResult::Cancel);
        QTest::newRow("Close Folder / Ignore: Enter takes the first") << false << int(TModalResult::Ok);
    }

    void EnterOnADestructiveErrorFormKeepsTheFile()
    {
        QFETCH(bool, cancelIsDefault);
        QFETCH(int, answer);
        THelpDlg dialog;
        TNotificationDlg notification(*FSettings);
        TDialogPrompter prompter(dialog, notification);
        for (int round = 0; round < 2; ++round) { // the second use must not keep the first one's default
            WhenShown(dialog, [&] {
                // Return goes to the focused widget if there is one, so the default or focused
                // button decides the answer, just as it would for a user.
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Return);
            });
            // CancelIsDefault is true only in round 0. For example, the "Delete / Ignore" row
            // expects Cancel in round 0 and Ok in round 1, which shows the default was reset
            // between uses.
            const TModalResult result = prompter.ShowError({.Title = "File Error", .Text = "Cannot open x.jpg",
                                                             .Detail = "Unknown error", .OkCaption = "Delete",
                                                             .CancelCaption = "Ignore",
                                                             .CancelIsDefault = cancelIsDefault && round == 0});
            QCOMPARE(int(result), round == 0 ? answer : int(TModalResult::Ok));
        }
    }

    void TwoButtonPromptsSitAroundTheMiddle()
    {
        THelpDlg dialog;
        dialog.PrepareSaveNewImagePrompt();
        WhenShown(dialog, [&] {
            QCOMPARE(dialog.BtnOkay->text(), QStringLiteral("Yes"));
            QCOMPARE(dialog.BtnCancel->text(), QStringLiteral("No"));
            // Two buttons sit 5 pixels on each side of the middle. With a dialog 300 wide, Okay
            // ends just before column 145 and Cancel starts at 155.
            QCOMPARE(dialog.BtnOkay->geometry().right() + 1, dialog.width() / 2 - 5);
            QCOMPARE(dialog.BtnCancel->x(), dialog.width() / 2 + 5);
            dialog.BtnCancel->click();
        });
        QCOMPARE(dialog.Run(), TModalResult::Cancel);
    }

    void ErrorWithoutTextShowsTheDetailAsMessage()
    {
        THelpDlg dialog;
        WhenShown(dialog, [&] {
            // With no main text, ShowErrorText shows the detail itself as the message, hides the
            // memo and shows the error icon.
            QCOMPARE(dialog.LblHelpText->text(), QStringLiteral("Disk full"));
            QVERIFY(!dialog.MmoHelpDetail->isVisible());
            QVERIFY(dialog.ImgError->isVisible());
            dialog.BtnOkay->click();
        });
        QCOMPARE(dialog.ShowErrorText("Disk full"), TModalResult::Ok);
        // The caption falls back to "Error" when none is given.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Error"));
    }

    void UnsupportedFormatListsEveryTypeInAScrollingDetail()
    {
        THelpDlg dialog;
        // ShowUnsupportedFormat returns without running the dialog; otherwise the timer set below
        // would never be scheduled. The Run at the end shows it.
        dialog.ShowUnsupportedFormat("/pics/notes.txt");
        WhenShown(dialog, [&] {
            QCOMPARE(dialog.LblHelpText->text(), QStringLiteral("/pics/notes.txt is not in a supported image format."));
            const QStringList lines = dialog.MmoHelpDetail->toPlainText().split('\n');
            // The 33 lines are one heading line followed by 32 format lines.
            QCOMPARE(lines.size(), 33);
            QCOMPARE(lines[0], QStringLiteral("The following image formats are supported:"));
            QCOMPARE(lines[1], QStringLiteral(" - .jpeg (JPEG Bitmap)"));
            QCOMPARE(lines[4], QStringLiteral(" - .cur (Windows Cursor) (Read-only)"));
            QCOMPARE(lines[32], QStringLiteral(" - .pbm (Portable Pixmap, GreyMap, BitMap)"));
            QVERIFY(dialog.ImgAlert->isVisible());
            // With a detail memo present, the bevel is 40 pixels taller than the label and memo
            // together.
            QCOMPARE(dialog.Bevel1->height(), dialog.LblHelpText->height() + dialog.MmoHelpDetail->height() + 40);
            QVERIFY(dialog.MmoHelpDetail->verticalScrollBar()->maximum() > 0); // it scrolls instead of growing
            dialog.BtnOkay->click();
        });
        QCOMPARE(dialog.Run(), TModalResult::Ok);
    }

    void FileCollisionOffersEveryChoice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("toAll");
        QTest::addColumn<int>("choice");
        // Each row gives the button to click (its accelerator '&' is ignored when matching),
        // whether "to all" is ticked, and the choice expected back. An empty button name means
        // pressing Enter, which gives Skip.
        QTest::newRow("replace") << "&Replace" << false << int(TCollisionChoice::Replace);
        QTest::newRow("skip, to all") << "&Skip" << true << int(TCollisionChoice::Skip);
        QTest::newRow("keep both, to all") << "&Keep Both" << true << int(TCollisionChoice::KeepBoth);
        QTest::newRow("cancel") << "&Cancel" << false << int(TCollisionChoice::Cancel);
        QTest::newRow("enter skips") << QString() << false << int(TCollisionChoice::Skip);
    }

    void FileCollisionOffersEveryChoice()
    {
        QFETCH(QString, button);
        QFETCH(bool, toAll);
        QFETCH(int, choice);
        THelpDlg dialog;
        TNotificationDlg notification(*FSettings);
        TDialogPrompter prompter(dialog, notification);
        QString shownText;
        // The message box is created inside AskFileCollision, so there is no dialog to attach to
        // beforehand. The action waits for any modal widget to become active and finds the text
        // through the label object name that QMessageBox uses internally.
        QTimer::singleShot(0, [&] {
            QWidget* box = nullptr;
            QTRY_VERIFY((box = QApplication::activeModalWidget()) != nullptr);
            shownText = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            if (toAll)
                box->findChild<QCheckBox*>()->setChecked(true);
            if (button.isEmpty()) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
                return;
            }
            // Ampersands are stripped from both sides, so accelerator markers in either caption do
            // not stop a match. Every button that matches is clicked.
            for (QPushButton* push : box->findChildren<QPushButton*>())
                if (QString(push->text()).remove(QLatin1Char('&')) == QString(button).remove(QLatin1Char('&')))
                    QTest::mouseClick(push, Qt::LeftButton);
        });
        const TCollisionAnswer answer = prompter.AskFileCollision(QStringLiteral("a.jpg"), QStringLiteral("/pictures"));
        QCOMPARE(int(answer.Choice), choice);
        QCOMPARE(answer.ApplyToAll, toAll);
        QVERIFY(shownText.contains(QStringLiteral("a.jpg")) && shownText.contains(QStringLiteral("/pictures")));
    }
};

QTEST_MAIN(TestPromptDialogs)
#include "tst_promptdialogs.moc"
