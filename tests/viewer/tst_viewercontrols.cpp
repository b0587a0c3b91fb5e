/*
 * Tests the main viewer window's controls by driving their widgets on a TFolderWindow that init
 * builds and waits to become active, and cleanup tears down. Menu items are looked up through
 * Menus().Item or by object name among the children of the menu bar or the main popup. Most cases
 * trigger one copy of an item and then check the other copy, the viewer widget and the value the
 * settings hold after the form is closed. ShowLargePicture saves a 2000×1500 picture and shows it
 * through a fake folder view, so zoom and magnifier cases have a picture larger than the viewer.
 */
#include "core/settingsstore.h"
#include "imaging/imageio.h"
#include "support/scriptedprompter.h"
#include "viewer/fakefolderview.h"
#include "viewer/folderwindow.h"
#include "viewer/magnifier.h"
#include "viewer/mainmenus.h"
#include "viewer/mainowform.h"
#include "viewer/viewerappearance.h"
#include "viewer/zoombox.h"
#include "viewer/zoompanel.h"
#include "widgets/imageview.h"
#include "widgets/magnifierbitmap.h"

#include <QtTest>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

using namespace orv;

// The window's own controls for the viewer: menus in two copies, the zoom panel, the magnifier
// and the keys, driven through their widgets.
class TestViewerControls : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderWindow> W;
    // Must outlive the picture shown from it; cleanup resets the window first, then this view.
    std::unique_ptr<TFakeFolderView> FView;

    // Returns null after a warning that names the item, so a missing item is named in the log.
    QAction* Find(const QString& name, bool popup) const
    {
        QAction* item = W->Form->Menus().Item(name, popup);
        if (!item)
            qWarning() << "no item" << name;
        return item;
    }

    // Finds an appearance item by object name in the menu bar or the popup.
    QAction* AppearanceItem(const QString& name, bool popup) const
    {
        // findChildren searches all descendants, so items inside submenus are found; the first
        // match is used.
        const QList<QAction*> all = popup ? W->Form->MainPopupMenu->findChildren<QAction*>(name)
                                          : W->Form->menuBar()->findChildren<QAction*>(name);
        return all.isEmpty() ? nullptr : all.first();
    }

    // The picture is one solid colour, saved as big.png in the window's root and shown as the only
    // entry of a fake folder view.
    void ShowLargePicture()
    {
        QImage image(QSize(2000, 1500), QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 30));
        QVERIFY(SavePicture(W->Root.filePath("big.png"), TPicture{image, {}}));
        FView = std::make_unique<TFakeFolderView>(W->Root.path(), QStringList{"big.png"});
        W->Form->ShowPicture(FView.get(), "big.png");
        QVERIFY(W->Form->IsPictureLoaded());
    }

private slots:
    // Waiting for activation lets the key clicks in later cases reach the form.
    void init()
    {
        W = std::make_unique<TFolderWindow>();
        QVERIFY(QTest::qWaitForWindowActive(W->Form.get()));
    }

    void cleanup()
    {
        W.reset();
        FView.reset();
    }

    // Each row names an item and which copy to trigger, with the setting and the text it must hold
    // after the form closes.
    void AppearanceItemsAgreeInBothMenusAndAreStored_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("fromPopup");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("stored");
        QTest::newRow("style from menu") << "StyleChessboard" << false << "BackGroundStyle" << "7";
        QTest::newRow("style from popup") << "StyleSolid" << true << "BackGroundStyle" << "0";
        QTest::newRow("filter") << "FilterLanczos3" << true << "ZoomFilter" << "5";
        QTest::newRow("filter mitchell") << "FilterMitchell (Slowest)" << false << "ZoomFilter" << "6";
        // White is stored as the RGB integer 16777215 (0xFFFFFF) and black as 0.
        QTest::newRow("colour white") << "ColorWhite" << false << "BackGroundColor" << "16777215";
        QTest::newRow("colour black") << "ColorBlack" << true << "BackGroundColor" << "0";
    }

    void AppearanceItemsAgreeInBothMenusAndAreStored()
    {
        QFETCH(QString, item);
        QFETCH(bool, fromPopup);
        QFETCH(QString, setting);
        QFETCH(QString, stored);
        QAction* chosen = AppearanceItem(item, fromPopup);
        QAction* twin = AppearanceItem(item, !fromPopup);
        // The two lookups must find two different actions, one in each menu.
        QVERIFY(chosen && twin && chosen != twin);
        // Starting unchecked makes the check after the trigger prove a change.
        QVERIFY(!chosen->isChecked());
        chosen->trigger();
        QVERIFY(chosen->isChecked());
        QVERIFY(twin->isChecked());
        // The form is closed before the setting is read back.
        W->Form->close();
        QCOMPARE(W->Settings->ReadSetting(setting), stored);
    }

    // The hint label's text colour contrasts with the background: white on black, black on gray.
    void BackgroundReachesViewerAndHint()
    {
        AppearanceItem("ColorBlack", false)->trigger();
        QCOMPARE(W->Form->ImageEnView1->BackgroundColor(), QColor(Qt::black));
        QVERIFY(W->Form->LblToOpen->styleSheet().startsWith("color: white"));
        AppearanceItem("ColorGray", true)->trigger();
        QCOMPARE(W->Form->ImageEnView1->BackgroundColor(), QColor(0x80, 0x80, 0x80));
        QVERIFY(W->Form->LblToOpen->styleSheet().startsWith("color: black"));
    }

    void CustomColourDialogAnswers()
    {
        QColor offered;
        std::optional<QColor> answer = QColor(10, 20, 30);
        // The chooser records the colour it is offered and returns whatever answer holds, with no
        // value meaning cancel.
        W->Form->SetColorChooser([&](const QColor& current) {
            offered = current;
            return answer;
        });
        AppearanceItem("ColorWhite", false)->trigger();
        QAction* custom = AppearanceItem("ColorCustom Color...", true);
        custom->trigger();
        // The chooser is offered the colour in use before it, white here.
        QCOMPARE(offered, QColor(Qt::white));
        QCOMPARE(W->Form->ImageEnView1->BackgroundColor(), QColor(10, 20, 30));
        QVERIFY(AppearanceItem("ColorCustom Color...", false)->isChecked());
        // Cancelling keeps the colour and its check mark.
        answer.reset();
        // Cancelling starts from black, so the kept colour differs from the last custom one.
        AppearanceItem("ColorBlack", false)->trigger();
        custom->trigger();
        QCOMPARE(W->Form->ImageEnView1->BackgroundColor(), QColor(Qt::black));
        QVERIFY(AppearanceItem("ColorBlack", true)->isChecked());
        QVERIFY(!custom->isChecked());
    }

    // One item turns transparency off in the viewer and in the magnifier lens together, and is
    // stored as the text "False".
    void TransparencyFollowsToMagnifierAndIsStored()
    {
        QAction* item = AppearanceItem("EnableTransparency", true);
        QVERIFY(item->isChecked()); // default on
        item->trigger();
        QVERIFY(!W->Form->ImageEnView1->ShowsAlpha());
        QVERIFY(!W->Form->Magnifier().MagnifierView()->ShowsAlpha());
        QVERIFY(!AppearanceItem("EnableTransparency", false)->isChecked());
        W->Form->close();
        QCOMPARE(W->Settings->ReadSetting("AlphaChannel"), QStringLiteral("False"));
    }

    // Hiding the status bar from the popup unchecks the menu-bar copy too.
    void ControlsItemsStoreInTheCurrentMode()
    {
        QAction* status = Find("StatusVisible", true);
        QVERIFY(status->isChecked());
        status->trigger();
        QVERIFY(!W->Form->statusBar()->isVisible());
        QVERIFY(!Find("StatusVisible", false)->isChecked());
        // Hiding the menu offers "View Main Menu" in the context menu.
        QVERIFY(!Find("ViewMainMenu", true)->isVisible());
        // Hiding the main menu makes the popup's "ViewMainMenu" item appear, and that item
        // restores the bar.
        Find("MainMenuVisible", false)->trigger();
        QVERIFY(Find("ViewMainMenu", true)->isVisible());
        Find("ViewMainMenu", true)->trigger();
        QVERIFY(W->Form->menuBar()->isVisible());
        W->Form->close();
        // Both the normal and the full-screen status keys are read back after the close.
        QCOMPARE(W->Settings->ReadSetting("StatusVisible"), QStringLiteral("False"));
        QCOMPARE(W->Settings->ReadSetting("FullScreenStatusVisible"), QStringLiteral("False"));
    }

    void FullScreenItemsAndButtonAgree()
    {
        // Answers the confirmation that the button's click raises.
        W->Prompter->QueueAnswer(TModalResult::Ok); // "Enable Full-Screen Mode?"
        W->Form->SBtnHide->click();
        QVERIFY(W->Form->ScreenMode().FullScreen());
        QVERIFY(Find("FullScreen", false)->isChecked());
        QVERIFY(Find("FullScreen", true)->isChecked());
        // "ListVisible" is shown in the popup only while in full screen, and hidden again after
        // Escape.
        QVERIFY(Find("ListVisible", true)->isVisible());
        QTest::keyClick(W->Form.get(), Qt::Key_Escape);
        QVERIFY(!W->Form->ScreenMode().FullScreen());
        QVERIFY(!Find("FullScreen", true)->isChecked());
        QVERIFY(!Find("ListVisible", false)->isVisible());
    }

    // Plus and minus step the zoom by 10 percent, F12 returns to auto-fit, and keys typed into the
    // zoom box do not zoom.
    void ZoomKeysAndAutoFit()
    {
        ShowLargePicture();
        QVERIFY(W->Form->Zoom().AutoFit());
        QVERIFY(W->Form->SBtnAutoFit->isChecked());
        const double fitted = W->Form->ImageEnView1->Zoom();
        W->Form->setFocus();
        QTest::keyClick(W->Form.get(), Qt::Key_Plus); // switches auto-fit off, then zooms
        QVERIFY(!W->Form->Zoom().AutoFit());
        QVERIFY(!W->Form->SBtnAutoFit->isChecked());
        QVERIFY(!Find("AutoFit", true)->isChecked());
        // The step is added to the fitted zoom itself, so minus lands exactly back on it.
        QCOMPARE(W->Form->ImageEnView1->Zoom(), fitted + 10);
        QTest::keyClick(W->Form.get(), Qt::Key_Minus);
        QCOMPARE(W->Form->ImageEnView1->Zoom(), fitted);
        // Keys typed into the zoom box stay there.
        W->Form->CmbZoomPercent->setFocus();
        // The combo box keeps the plus key, so the zoom stays at the fitted value.
        QTest::keyClick(W->Form->CmbZoomPercent, Qt::Key_Plus);
        QCOMPARE(W->Form->ImageEnView1->Zoom(), fitted);
        W->Form->setFocus();
        QTest::keyClick(W->Form.get(), Qt::Key_F12);
        QVERIFY(W->Form->Zoom().AutoFit());
    }

    // Each row gives the text typed into the zoom box, the zoom expected (0 for no change) and the
    // text then shown.
    void ZoomBoxTakesTypedTextOnEnter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("shown");
        QTest::newRow("free percent") << "33.33%" << 33.33 << "33.33%";
        QTest::newRow("free number") << "12.5" << 12.5 << "12.5%";
        QTest::newRow("listed") << "200%" << 200.0 << "200%";
        // Text that is not a number leaves the zoom as it was, and the box shows the earlier zoom
        // again.
        QTest::newRow("no zoom") << "abc" << 0.0 << "";
    }

    void ZoomBoxTakesTypedTextOnEnter()
    {
        QFETCH(QString, typed);
        QFETCH(double, zoom);
        QFETCH(QString, shown);
        ShowLargePicture();
        W->Form->Zoom().ToggleAutoFit();
        const double before = W->Form->ImageEnView1->Zoom();
        QLineEdit* edit = W->Form->CmbZoomPercent->lineEdit();
        W->Form->CmbZoomPercent->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // A zoom of 0 in the row means the zoom before typing must remain.
        QCOMPARE(W->Form->ImageEnView1->Zoom(), zoom > 0 ? zoom : before);
        QCOMPARE(W->Form->CmbZoomPercent->currentText(), zoom > 0 ? shown : TZoomController::ZoomBoxText(before));
        QVERIFY(!W->Form->CmbZoomPercent->hasFocus()); // Enter hands the keys back to the window
    }

    // The box shows two decimals at most, with trailing zeros and a bare dot removed.
    void ZoomBoxShowsAtMostTwoDecimals()
    {
        ShowLargePicture(); // auto-fitted: 2000 pixels into a narrower viewer is no short decimal
        const double fitted = W->Form->ImageEnView1->Zoom();
        // The expected text is built the same way: for example, 1000.00 loses ".00" and becomes
        // "1000%".
        QCOMPARE(W->Form->CmbZoomPercent->currentText(), QString::number(fitted, 'f', 2).remove(QRegularExpression("\\.?0+$")) + "%");
        // 49.0196078 rounds to "49.02".
        QCOMPARE(TZoomController::ZoomBoxText(49.0196078), QStringLiteral("49.02%"));
        QCOMPARE(TZoomController::ZoomBoxText(1000), QStringLiteral("1000%"));
        const QFontMetrics metrics(W->Form->CmbZoomPercent->font());
        // The box must be wide enough for the longest text it shows, "1000%".
        QVERIFY(W->Form->CmbZoomPercent->lineEdit()->width() >= metrics.horizontalAdvance("1000%"));
    }

    // Checks at least nine buttons across both panels; each must render a 16-pixel icon and carry
    // a tooltip.
    void EveryToolButtonShowsAnIconWithItsHint()
    {
        QList<QToolButton*> buttons = W->Form->SmallControlPanel->findChildren<QToolButton*>();
        buttons += W->Form->CursorPanel->findChildren<QToolButton*>();
        QVERIFY(buttons.size() >= 9);
        for (QToolButton* button : buttons) {
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
            QVERIFY2(!button->icon().pixmap(16).isNull(), qPrintable(button->objectName()));
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
        }
    }

    // The injected chooser counts its calls: Ctrl+O and the Open button ask once each, and O alone
    // does not ask.
    void CtrlOAndTheOpenButtonOpenAFolder()
    {
        const QString folder = W->MakeFolder("chosen", {"a.bmp"});
        int asked = 0;
        W->Form->SetFolderChooser([&] {
            ++asked;
            return folder;
        });
        W->Form->setFocus();
        QTest::keyClick(W->Form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        W->WaitForListings();
        QCOMPARE(W->Tabs().FolderViews().size(), 1);
        // The title ends with the folder's first picture, so the folder opened and its picture
        // loaded.
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + folder + "/a.bmp");
        QCOMPARE(W->Form->SBtnOpen->toolTip(), QStringLiteral("Open Image Folder [Ctrl+O]"));
        QTest::mouseClick(W->Form->SBtnOpen, Qt::LeftButton);
        QCOMPARE(asked, 2);
        QTest::keyClick(W->Form.get(), Qt::Key_O); // O alone is no command
        QCOMPARE(asked, 2);
    }

    // The zoom panel's slider snaps to the nearest allowed value, and the panel closes once it
    // loses focus.
    void ZoomPanelSliderSnapsAndFollowsZoom()
    {
        ShowLargePicture();
        W->Form->SBtnZoomWindow->click();
        QVERIFY(W->Form->ZoomPanel->isVisible());
        QSlider* slider = W->Form->ZoomPanel->ZoomTrackBar;
        QTRY_VERIFY(slider->hasFocus());
        // 149 snaps to 150, and the slider is moved to 150 to match.
        slider->setValue(149);
        QCOMPARE(W->Form->ImageEnView1->Zoom(), 150.0);
        QCOMPARE(slider->value(), 150);
        // The panel label shows one decimal, while the zoom box drops it.
        QCOMPARE(W->Form->ZoomPanel->LblZoom->text(), QStringLiteral("150.0%"));
        QCOMPARE(W->Form->CmbZoomPercent->currentText(), QStringLiteral("150%"));
        // Losing the focus closes the panel.
        W->Form->CmbZoomPercent->setFocus();
        // The focus moves asynchronously, so the check waits for the panel to hide.
        QTRY_VERIFY(!W->Form->ZoomPanel->isVisible());
    }

    // The lens follows the pointer only while the magnifier tool is chosen and the pointer is over
    // the viewer or the lens.
    void MagnifierFollowsThePointerWhileThere()
    {
        ShowLargePicture();
        TMagnifier& magnifier = W->Form->Magnifier();
        TImageView* lens = magnifier.MagnifierView();
        magnifier.PointerEntered();
        magnifier.ViewerMouseMoved(QPoint(100, 100));
        QVERIFY(!lens->isVisible()); // the tool is not selected
        W->Form->SBMagnifier->click();
        QVERIFY(magnifier.Active());
        magnifier.ViewerMouseMoved(QPoint(120, 110));
        QVERIFY(lens->isVisible());
        // QRect::center rounds down on even sizes, so a lens centred on the pointer reports one
        // pixel up or left on each even side.
        QCOMPARE(lens->geometry().center(), QPoint(120, 110) + QPoint(lens->width() % 2 ? 0 : -1, lens->height() % 2 ? 0 : -1));
        // The lens shows exactly what MagnifierBitmap computes for the pointer position and the
        // lens viewport size.
        QCOMPARE(lens->Image(), MagnifierBitmap(*W->Form->ImageEnView1, QPoint(120, 110), lens->viewport()->size(), 2));
        // Moving onto the magnifier keeps it; leaving both hides it; the count stays within 0..2.
        magnifier.PointerEntered();
        magnifier.PointerEntered();
        // One entry from before plus two here gives 2, the top of its range.
        QCOMPARE(magnifier.PresenceCount(), 2);
        magnifier.PointerLeft();
        QVERIFY(lens->isVisible());
        magnifier.PointerLeft();
        // The third leave does not take the count below 0.
        magnifier.PointerLeft();
        QCOMPARE(magnifier.PresenceCount(), 0);
        QVERIFY(!lens->isVisible());
        W->Form->findChild<QToolButton*>(QStringLiteral("SBArrow"))->click(); // another tool ends it
        QVERIFY(!magnifier.Active());
    }

    // The geometry saved when the form closes is read back by a new form built on the same
    // settings and prompter.
    void WindowPlacementComesBack()
    {
        W->Form->setGeometry(40, 50, 700, 500);
        W->Form->close();
        W->Form = std::make_unique<TMainOWForm>(*W->Settings, *W->Prompter, "/opt/orvella/OrvView4");
        QCOMPARE(W->Form->size(), QSize(700, 500));
        QCOMPARE(W->Form->pos(), QPoint(40, 50));
    }

    void GifAnimationItemsAgree()
    {
        QAction* fromMenu = Find("AnimateGif", false);
        QAction* fromPopup = Find("AnimateGif", true);
        // The text is checked exactly as the item spells it.
        QCOMPARE(fromPopup->text(), QStringLiteral("Enable Gif Animatation"));
        QVERIFY(fromMenu->isChecked() && fromPopup->isChecked());
        // Turning animation off from the popup also unchecks the menu-bar copy.
        fromPopup->trigger();
        QVERIFY(!W->Form->AnimateGif());
        QVERIFY(!fromMenu->isChecked());
    }
};

QTEST_MAIN(TestViewerControls)
#include "tst_viewercontrols.moc"
