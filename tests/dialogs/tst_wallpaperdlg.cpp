/*
 * Checks TWallPaperDlg through its public widgets. It covers the starting title, label and three
 * display choices, and shows that a long picture name is shown and hinted without widening the
 * dialog. It also checks that a confirmed choice is still selected when exec runs again, and that
 * Cancel ends exec with Rejected. Modal runs are driven by a zero-delay single-shot timer whose
 * lambda runs inside exec's event loop and clicks the button that ends it.
 */
#include "dialogs/wallpaperdlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace orv;

class TestWallPaperDlg : public QObject
{
    Q_OBJECT

private slots:
    void startsWithCenter();
    void nameIsShownAndHinted();
    void choiceStaysForTheNextShowing();
    void cancelReportsRejected();
};

void TestWallPaperDlg::startsWithCenter()
{
    TWallPaperDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Desktop Wallpaper"));
    QCOMPARE(dialog.LblName->text(), QStringLiteral("FILENAME"));
    QCOMPARE(dialog.CmbDisplay->count(), 3);
    QCOMPARE(dialog.CmbDisplay->itemText(0), QStringLiteral("Center"));
    QCOMPARE(dialog.CmbDisplay->itemText(1), QStringLiteral("Tile"));
    QCOMPARE(dialog.CmbDisplay->itemText(2), QStringLiteral("Stretch"));
    QCOMPARE(dialog.DisplayChoice(), 0);
    QVERIFY(dialog.BtnOkay->isDefault());
}

void TestWallPaperDlg::nameIsShownAndHinted()
{
    TWallPaperDlg dialog;
    // The name is repeated three times so that its width in the label's font exceeds the dialog's
    // size hint, which the last check compares against.
    const QString name = QStringLiteral("a very long picture name that the dialog cuts off at its edge").repeated(3)
        + QStringLiteral(".jpg");
    dialog.SetPictureName(name);
    QCOMPARE(dialog.LblName->text(), name);
    QCOMPARE(dialog.LblName->toolTip(), name);
    // The long name does not widen the dialog.
    QVERIFY(dialog.sizeHint().width() < dialog.LblName->fontMetrics().horizontalAdvance(name));
}

void TestWallPaperDlg::choiceStaysForTheNextShowing()
{
    TWallPaperDlg dialog;
    // The user opens the list, picks "Tile" with the keyboard and confirms with OK.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.CmbDisplay->setFocus();
        QTest::keyClick(dialog.CmbDisplay, Qt::Key_Down);
        QTest::mouseClick(dialog.BtnOkay, Qt::LeftButton);
    });
    // The timer is queued before exec, because exec blocks until a button ends the dialog; the
    // lambda fires on the first pass of the dialog's own event loop.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.DisplayChoice(), 1);
    // The second showing is confirmed without touching the list, so a current text of Tile
    // afterwards shows that the earlier choice was kept rather than reset.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::mouseClick(dialog.BtnOkay, Qt::LeftButton); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.CmbDisplay->currentText(), QStringLiteral("Tile"));
}

void TestWallPaperDlg::cancelReportsRejected()
{
    TWallPaperDlg dialog;
    QTimer::singleShot(0, &dialog, [&dialog] {
        // The list is changed first so that Cancel is tested with an edited choice, and exec must
        // still return Rejected.
        dialog.CmbDisplay->setCurrentIndex(2);
        QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

QTEST_MAIN(TestWallPaperDlg)
#include "tst_wallpaperdlg.moc"
