/*
 * Checks the main window's Ctrl+O path from start to finish. A polling timer waits for the modal
 * open-folder form and acts on it inside the form's own event loop, and afterwards the test checks
 * what the window opened. The first test clicks the second picture in the dialog's list and
 * expects one folder view with that picture selected and named in the title. The second enters a
 * recent folder that no longer exists and expects a prompt, the folder gone from both the combo
 * box and the recent list, and no view opened. WhenDialogShows has to be called before the key
 * press, because the modal dialog blocks the test until it closes.
 */
#include "core/nativefilename.h"
#include "folders/folderviewform.h"
#include "folders/foldermodel.h"
#include "folders/openfolderform.h"
#include "support/scriptedprompter.h"
#include "viewer/folderwindow.h"
#include "viewer/foldertabs.h"
#include "viewer/mainowform.h"
#include "viewer/recentfolders.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace orv;

// Ctrl+O in the main window brings up the open-folder dialog, and what it returns is opened.
class TestOpenFolderDialog : public QObject {
    Q_OBJECT

    // Runs answer on the open-folder dialog once it is shown modally.
    static void WhenDialogShows(std::function<void(TOpenFolderForm&)> answer)
    {
        // The timer is heap-allocated and has no parent because it must outlive this call and fire
        // inside the modal loop that the key press starts.
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            auto* form = qobject_cast<TOpenFolderForm*>(QApplication::activeModalWidget());
            // Ticks that come before the dialog is up, or while some other modal widget is active,
            // are skipped.
            if (!form || !form->isVisible())
                return;
            // deleteLater rather than delete, because the timer is still inside its own timeout
            // signal when this runs.
            timer->deleteLater();
            answer(*form);
        });
        timer->start();
    }

private slots:
    void CtrlOOpensThePicturePickedInTheDialog()
    {
        TFolderWindow w;
        const QString folder = w.MakeFolder("chosen", {"a.bmp", "b.bmp"});
        // The answer expects the dialog to open with this recent folder as its text.
        w.Form->RecentFolders().Add(folder);
        bool shown = false;
        WhenDialogShows([&](TOpenFolderForm& form) {
            shown = true;
            QListWidget* list = form.ImageListBox;
            QCOMPARE(form.CmbFileName->currentText(), folder);
            QCOMPARE(list->count(), 2);
            // Clicks the centre of the second row; the checks after the dialog closes expect that
            // row to be b.bmp.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            QTest::mouseClick(form.BtnOpen, Qt::LeftButton);
        });
        w.Form->setFocus();
        // keyClick returns only after the modal dialog has closed, so shown is already set when it
        // is checked.
        QTest::keyClick(w.Form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(shown);
        // The folder is listed in the background, so the selection is polled with QTRY until the
        // view selects the clicked file.
        w.WaitForListings();
        QCOMPARE(w.Tabs().FolderViews().size(), 1);
        QTRY_COMPARE(w.Selected(), QStringList{"b.bmp"});
        QCOMPARE(w.Form->windowTitle(), "Orvella - " + folder + "/b.bmp");
    }

    void AStaleRecentFolderIsDroppedEverywhere()
    {
        TFolderWindow w;
        const QString folder = w.MakeFolder("kept", {"a.bmp"});
        const QString gone = w.Root.filePath("gone");
        w.Form->RecentFolders().Add(folder);
        w.Form->RecentFolders().Add(gone);
        bool shown = false;
        WhenDialogShows([&](TOpenFolderForm& form) {
            shown = true;
            // Index 0 because the folder added last is listed first.
            QCOMPARE(form.CmbFileName->findText(gone), 0);
            form.CmbFileName->lineEdit()->setText(gone);
            // Open on a missing folder keeps the dialog up and removes the entry from the combo
            // box before Cancel closes it.
            QTest::mouseClick(form.BtnOpen, Qt::LeftButton);
            QVERIFY(form.isVisible());
            QCOMPARE(form.CmbFileName->findText(gone), -1);
            QTest::mouseClick(form.BtnCancel, Qt::LeftButton);
        });
        // Queued before the key press, so the scripted prompter answers the invalid-folder
        // question while the dialog is still open.
        w.Prompter->QueueAnswer(TModalResult::Ok);
        QTest::keyClick(w.Form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(shown);
        QCOMPARE(w.Prompter->Questions().size(), 1);
        QCOMPARE(w.Prompter->Questions().front().Message, QStringLiteral("Please choose a valid Folder"));
        // The stale folder is gone from the window's recent list too, not only from the dialog.
        QCOMPARE(w.Form->RecentFolders().Items(), QStringList{folder});
        QCOMPARE(w.Tabs().FolderViews().size(), 0);
    }
};

QTEST_MAIN(TestOpenFolderDialog)
#include "tst_openfolderdialog.moc"
