/*
 * Drives the cursor tool bar and the viewer's mouse handling of a real folder window through
 * simulated clicks and drags, then checks the resulting selection masks, edits, zoom and menu
 * state against pictures computed independently of the tools. Each test gets a fresh window from
 * init, which OpenWindow can replace with one built from seeded settings; Show saves a picture
 * into the window's root folder and loads it through a one-file fake folder view. Drag and click
 * positions are given in picture pixels and mapped to viewport points by At, so they follow the
 * view's transform. Edits run off the UI thread, so tests wait on the editor's busy flag before
 * comparing pixels.
 */
#include "core/settingsstore.h"
#include "imaging/effects/coloreffects.h"
#include "imaging/effects/magicwand.h"
#include "imaging/effects/shadoweffects.h"
#include "imaging/imageio.h"
#include "support/scriptedprompter.h"
#include "support/testpictures.h"
#include "viewer/cursortools.h"
#include "viewer/editcontroller.h"
#include "viewer/editmenus.h"
#include "viewer/fakefolderview.h"
#include "viewer/folderwindow.h"
#include "viewer/magnifier.h"
#include "viewer/mainmenus.h"
#include "viewer/mainowform.h"
#include "viewer/zoombox.h"
#include "viewer/zoomcontroller.h"
#include "widgets/cursorpanel.h"
#include "widgets/imageview.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>

#include <cmath>

using namespace orv;

// The cursor tools as the user meets them: the buttons of the tool bar and the mouse on the viewer.
class TestCursorTools : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderWindow> W;
    // Owned by W and refreshed by OpenWindow after every new window, since resetting W leaves the
    // old pointer dangling.
    TMainOWForm* FForm = nullptr;
    // Replaced on every Show; it is passed to the form by raw pointer, so it must outlive the
    // form's use of it.
    std::unique_ptr<TFakeFolderView> FView;

    // The old window is destroyed before the new one is built, so at most one window exists at a
    // time; the optional callback seeds the settings the new window reads.
    void OpenWindow(const std::function<void(TSettingsStore&)>& settings = {})
    {
        W.reset();
        W = std::make_unique<TFolderWindow>(settings);
        FForm = W->Form.get();
    }

    // Fails the test if saving or loading fails. Several tests rely on starting at 100%, e.g. the
    // zoom tool expects 110% after one click.
    void Show(const QImage& image, const QString& name = QStringLiteral("picture.png"))
    {
        QVERIFY(SavePicture(W->Root.filePath(name), TPicture{image, {}}));
        FView = std::make_unique<TFakeFolderView>(W->Root.path(), QStringList{name});
        FForm->ShowPicture(FView.get(), name);
        QVERIFY(FForm->IsPictureLoaded());
        QCOMPARE(FForm->ImageEnView1->Zoom(), 100.0); // the pictures here fit the viewer
    }

    TCursorTools& Tools() { return FForm->CursorTools(); }
    TEditController& Editor() { return FForm->Editor(); }
    QImage Shown() { return FForm->ImageEnView1->Image(); }
    QWidget* Port() { return FForm->ImageEnView1->viewport(); }
    // Maps the centre of picture pixel (x, y) through the view transform and floors it, so the
    // event lands inside that pixel rather than on its edge: with the picture at the view origin
    // and 100% zoom, pixel (10, 5) has centre (10.5, 5.5), which floors to view point (10, 5).
    QPoint At(int x, int y)
    {
        const QPointF at = FForm->ImageEnView1->BitmapToView(QPointF(x + 0.5, y + 0.5));
        return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
    }

    // Searches the whole form by object name and returns null when no button has it, which the
    // tool-bar test checks before using the result.
    QToolButton* Button(const char* name) { return FForm->findChild<QToolButton*>(QLatin1String(name)); }
    void Choose(const char* button) { QTest::mouseClick(Button(button), Qt::LeftButton); }

    // Press, a move to the midpoint, a move to the end, then release, all with the same modifiers,
    // so the tool sees motion before the release. The midpoint is the integer average of the two
    // mapped view points.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(Port(), Qt::LeftButton, keys, At(from.x(), from.y()));
        QTest::mouseMove(Port(), (At(from.x(), from.y()) + At(to.x(), to.y())) / 2);
        QTest::mouseMove(Port(), At(to.x(), to.y()));
        QTest::mouseRelease(Port(), Qt::LeftButton, keys, At(to.x(), to.y()));
    }

    // Processes events while polling for up to 20 seconds; false means the edit did not finish in
    // time.
    bool WaitForEdit() { return QTest::qWaitFor([this] { return !Editor().IsBusy(); }, 20000); }

    // A missing or disabled action returns false without triggering, so asserting the result also
    // asserts the item was available.
    bool Trigger(QAction* item)
    {
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        return WaitForEdit();
    }

    // A ramp with a saturated red block over part of it; for 60 by 40 the block covers x 15 to 34
    // and y 10 to 17.
    static QImage Varied(int width, int height)
    {
        QImage image = Ramp(width, height);
        QPainter painter(&image);
        painter.fillRect(width / 4, height / 4, width / 3, height / 5, QColor(250, 20, 30));
        return image;
    }

    // What an ellipse selection in these pixels covers, drawn independently of the tools.
    static QImage EllipseMask(QSize size, const QRect& pixels)
    {
        // QPainter draws without antialiasing unless asked, so this mask holds only 0 outside and
        // 255 inside, the values the tool's mask is compared against.
        QImage mask(size, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter painter(&mask);
        QPainterPath path;
        // QRect(10, 5, 30, 20) becomes the real rectangle from 10 to 40 and 5 to 25, so the
        // ellipse is inscribed in all thirty by twenty pixels a drag covers.
        path.addEllipse(QRectF(pixels));
        painter.fillPath(path, Qt::white);
        return mask;
    }

private slots:
    // Qt Test calls init before and cleanup after every test function, so each test starts from
    // default settings in a new window.
    void init() { OpenWindow(); }

    // The window is released first, while the folder view it was given is still alive.
    void cleanup()
    {
        W.reset();
        FView.reset();
    }

    void ToolBarHoldsTheToolsNormalFirst()
    {
        // Each of these thirteen names must resolve to a tool button whose direct parent is the
        // cursor panel.
        const char* names[] = {"SBArrow", "SBZoom", "SBZoomSelect", "SBHand", "SBMagnifier", "SBSelectRectangle",
                               "SBSelectPolygon", "SBSelectOval", "SBSelectLasso", "SBSelectWand", "SBRedeye",
                               "SBCrop", "SBFishEye"};
        for (const char* name : names) {
            QVERIFY2(Button(name), name);
            QCOMPARE(Button(name)->parentWidget(), FForm->CursorPanel);
        }
        QVERIFY(Button("SBArrow")->isChecked());
        QCOMPARE(Tools().Tool(), TViewTool::Normal);
        QCOMPARE(Button("SBSelectOval")->toolTip(), QStringLiteral("Oval Select"));
        QCOMPARE(Button("SBSelectOval")->statusTip(), QStringLiteral("Oval Select (Hold [ALT] to select a Circle)"));
        QCOMPARE(FForm->SBMagnifier, Button("SBMagnifier"));
        QCOMPARE(FForm->Splitter1->widget(0), FForm->CursorPanel);
        QCOMPARE(FForm->Splitter1->handleWidth(), 2);
        // The panel can be dragged out to five columns and no further.
        FForm->Splitter1->setSizes({500, 300});
        QCOMPARE(FForm->CursorPanel->width(), FForm->CursorPanel->MaximumPanelWidth());
        QCOMPARE(FForm->CursorPanel->Columns(), 5);
        // With five columns the first five buttons fill the top row, so the sixth, rectangle
        // select, starts the second row below the arrow.
        QCOMPARE(Button("SBSelectRectangle")->y(), Button("SBArrow")->height() + 11); // its own row
    }

    void ASelectionDrawnWithTheMouseLimitsANegative()
    {
        const QImage picture = Varied(60, 40);
        Show(picture);
        Choose("SBSelectOval");
        QCOMPARE(Tools().Tool(), TViewTool::Oval);
        QCOMPARE(Port()->cursor().shape(), Qt::CrossCursor);
        // Both end pixels are included, so the drag spans 30 by 20 pixels from (10, 5), the
        // rectangle given to EllipseMask.
        Drag(QPoint(10, 5), QPoint(39, 24));
        const QImage mask = EllipseMask(picture.size(), QRect(10, 5, 30, 20));
        QCOMPARE(Tools().ViewTools().Selection().Mask(), mask);
        QVERIFY(Trigger(FForm->EditMenus().Item(QStringLiteral("Negative"))));
        const QImage negative = Negative(picture);
        QImage expected = picture;
        // Inside the mask the negative, elsewhere the original, so any change leaking outside the
        // ellipse fails the comparison.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (mask.constScanLine(y)[x])
                    expected.setPixel(x, y, negative.pixel(x, y));
        QCOMPARE(Shown(), expected);
        QVERIFY(Tools().ViewTools().HasSelection()); // the selection stays for the next effect
        // Undo restores the whole picture although the negative applied only inside the selection.
        QVERIFY(Trigger(FForm->EditMenus().Item(QStringLiteral("Undo"))));
        QCOMPARE(Shown(), picture);
    }

    void ShiftAddsShapesInvertAndDeselectFromTheMenu()
    {
        const QImage picture = Varied(60, 40);
        Show(picture);
        QAction* deselect = Tools().Item(QStringLiteral("Deselect"));
        QAction* invert = Tools().Item(QStringLiteral("InvertSelection"));
        QVERIFY(!deselect->isEnabled());
        Choose("SBSelectRectangle");
        Drag(QPoint(0, 0), QPoint(9, 9));
        // With Shift the second rectangle is added instead of replacing the first. Inverting then
        // selects everything but the two 10 by 10 corners, so after Negative the corners keep
        // their pixels and the centre (30, 20) is negated.
        Drag(QPoint(50, 30), QPoint(59, 39), Qt::ShiftModifier);
        QVERIFY(deselect->isEnabled() && invert->isEnabled());
        invert->trigger();
        QVERIFY(Trigger(FForm->EditMenus().Item(QStringLiteral("Negative"))));
        const QImage shown = Shown();
        QCOMPARE(shown.pixel(0, 0), picture.pixel(0, 0));
        QCOMPARE(shown.pixel(59, 39), picture.pixel(59, 39));
        QCOMPARE(shown.pixel(30, 20), Negative(picture).pixel(30, 20));
        // Deselecting disables the item again and makes the next effect act on the whole picture.
        deselect->trigger();
        QVERIFY(!Tools().ViewTools().HasSelection());
        QVERIFY(!deselect->isEnabled());
        QVERIFY(Trigger(FForm->EditMenus().Item(QStringLiteral("Negative"))));
        QCOMPARE(Shown().pixel(0, 0), Negative(picture).pixel(0, 0)); // the whole picture again
    }

    void TheSelectionMenuComesAfterEdit()
    {
        const QList<QAction*> menus = FForm->menuBar()->actions();
        // Index of the first menu-bar entry whose menu is named SelectionMenu; it equals
        // menus.size() when there is none, which the next check rejects.
        const qsizetype selection = std::find_if(menus.begin(), menus.end(), [](QAction* a) {
                                        return a->menu() && a->menu()->objectName() == QLatin1String("SelectionMenu");
                                    }) - menus.begin();
        QVERIFY(selection < menus.size());
        // QList::value returns a null pointer for index -1, so a selection menu placed first fails
        // this comparison instead of reading out of range.
        QCOMPARE(menus.value(selection - 1)->menu(), FForm->Menus().EditMenu());
        QStringList captions;
        // Separators have no caption and are skipped.
        for (QAction* item : menus[selection]->menu()->actions())
            if (!item->isSeparator())
                captions << item->text();
        QCOMPARE(captions, (QStringList{"Deselect", "Invert Selection", "Crop", "Print...", "Copy to Clipboard"}));
    }

    void CropToolGivesTheExactPixels_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::newRow("crop tool") << true;
        QTest::newRow("rectangle, then Selection > Crop") << false;
    }

    void CropToolGivesTheExactPixels()
    {
        QFETCH(bool, tool);
        const QImage picture = Varied(60, 40);
        Show(picture);
        Choose(tool ? "SBCrop" : "SBSelectRectangle");
        // Pixels (12, 7) to (41, 21) inclusive make 30 by 15, hence picture.copy(12, 7, 30, 15)
        // below.
        Drag(QPoint(12, 7), QPoint(41, 21));
        if (!tool)
            QVERIFY(Trigger(Tools().Item(QStringLiteral("CropSelection"))));
        // The crop tool starts its edit on release with no Trigger, so this wait is what lets it
        // finish; in the menu row the editor is already idle and qWaitFor returns at once.
        QVERIFY(WaitForEdit());
        QCOMPARE(Shown(), picture.copy(12, 7, 30, 15));
        QVERIFY(!Tools().ViewTools().HasSelection());
        QCOMPARE(FForm->EditMenus().Item(QStringLiteral("Undo"))->text(), QStringLiteral("Undo Crop [Ctrl+Z]"));
        QVERIFY(!FForm->State().FAutoSaveAllowed);
        // Undo gives back the uncropped picture at its full size.
        QVERIFY(Trigger(FForm->EditMenus().Item(QStringLiteral("Undo"))));
        QCOMPARE(Shown(), picture);
    }

    void RedEyeToolClearsTheRedInsideItsEllipse()
    {
        // Two red discs of radius 6 on a flat grey-blue, centred at (20, 20) and (48, 20).
        QImage picture = Flat(60, 40, qRgb(90, 110, 120));
        {
            QPainter painter(&picture);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(230, 30, 40));
            painter.drawEllipse(QPointF(20, 20), 6, 6);
            painter.drawEllipse(QPointF(48, 20), 6, 6); // the other eye, outside the selection
        }
        Show(picture);
        Choose("SBRedeye");
        // Pixels 12 to 28 each way make 17 by 17, enclosing the disc at (20, 20), which spans
        // about 14 to 26, and missing the one at 48.
        Drag(QPoint(12, 12), QPoint(28, 28));
        QVERIFY(WaitForEdit());
        const QImage mask = EllipseMask(picture.size(), QRect(12, 12, 17, 17));
        // The expected picture applies RemoveRedEyes through an independently drawn elliptical
        // mask, so the comparison checks which pixels the tool selected and which effect it ran.
        const QImage expected = ApplyInSelection(picture, mask, RemoveRedEyes);
        QCOMPARE(Shown(), expected);
        QVERIFY(qRed(Shown().pixel(20, 20)) < 150);         // the eye in the ellipse lost its red
        QCOMPARE(Shown().pixel(48, 20), picture.pixel(48, 20)); // the other kept it
        QVERIFY(!Tools().ViewTools().HasSelection());
        QCOMPARE(FForm->EditMenus().Item(QStringLiteral("Undo"))->text(),
                 QStringLiteral("Undo Red Eye Removal [Ctrl+Z]"));
    }

    void FishEyeToolAlwaysSelectsACircle()
    {
        const QImage picture = Varied(60, 40);
        Show(picture);
        Choose("SBFishEye");
        // The drag is 30 pixels wide, so the circle fills the 30 by 30 square at (5, 2), down to y
        // 31.
        Drag(QPoint(5, 2), QPoint(34, 8)); // wide and low: the tool makes it a circle
        QVERIFY(WaitForEdit());
        const QImage shown = Shown();
        QVERIFY(shown != picture);
        bool changedBelowTheDrag = false;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                // Pixels outside the square must be unchanged; at least one pixel below y 12, well
                // past the drag's bottom at y 8, must have changed, which shows the tool worked on
                // the square and not on the dragged strip.
                const bool inSquare = QRect(5, 2, 30, 30).contains(x, y);
                if (!inSquare)
                    QCOMPARE(shown.pixel(x, y), picture.pixel(x, y));
                changedBelowTheDrag |= y > 12 && shown.pixel(x, y) != picture.pixel(x, y);
            }
        QVERIFY(changedBelowTheDrag);
        QCOMPARE(FForm->EditMenus().Item(QStringLiteral("Undo"))->text(), QStringLiteral("Undo Fish Eye [Ctrl+Z]"));
    }

    void AltMakesCirclesAndSquares_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QRect>("bounds");
        // Without Alt the drag (5, 2) to (34, 8) gives 30 by 7; with Alt both the rectangle and
        // the oval become 30 by 30 from the same corner.
        QTest::newRow("rectangle") << "SBSelectRectangle" << false << QRect(5, 2, 30, 7);
        QTest::newRow("rectangle, Alt") << "SBSelectRectangle" << true << QRect(5, 2, 30, 30);
        QTest::newRow("oval, Alt") << "SBSelectOval" << true << QRect(5, 2, 30, 30);
    }

    void AltMakesCirclesAndSquares()
    {
        QFETCH(QString, button);
        QFETCH(bool, alt);
        QFETCH(QRect, bounds);
        Show(Varied(60, 40));
        Choose(qPrintable(button));
        Drag(QPoint(5, 2), QPoint(34, 8), alt ? Qt::AltModifier : Qt::NoModifier);
        QCOMPARE(Tools().ViewTools().Selection().Bounds(), bounds);
        // The editor's mask must agree with the shape shown in the view.
        QCOMPARE(SelectionBounds(Editor().Selection()), bounds); // what the effects will act on
    }

    void OnlyTheSelectingToolsKeepTheSelection_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("kept");
        QTest::newRow("oval") << "SBSelectOval" << true;
        QTest::newRow("magic wand") << "SBSelectWand" << true;
        QTest::newRow("hand") << "SBHand" << false;
        QTest::newRow("normal") << "SBArrow" << false;
        QTest::newRow("crop") << "SBCrop" << false;
    }

    void OnlyTheSelectingToolsKeepTheSelection()
    {
        QFETCH(QString, button);
        QFETCH(bool, kept);
        Show(Varied(60, 40));
        // A rectangle is selected first, then the row's tool is chosen; only the selecting tools
        // keep it in the view, the editor and the Deselect item alike.
        Choose("SBSelectRectangle");
        Drag(QPoint(5, 2), QPoint(34, 8));
        Choose(qPrintable(button));
        QCOMPARE(Tools().ViewTools().HasSelection(), kept);
        QCOMPARE(Editor().Selection().isNull(), !kept);
        QCOMPARE(Tools().Item(QStringLiteral("Deselect"))->isEnabled(), kept);
    }

    void LoadingAnotherPictureDropsTheSelection()
    {
        Show(Varied(60, 40));
        Choose("SBSelectRectangle");
        Drag(QPoint(5, 2), QPoint(34, 8));
        // Opening a second file in the same window clears the selection in both the view and the
        // editor.
        Show(Varied(60, 40), QStringLiteral("other.png"));
        QVERIFY(!Tools().ViewTools().HasSelection());
        QVERIFY(Editor().Selection().isNull());
        QCOMPARE(Tools().Tool(), TViewTool::Rectangle); // the tool stays across pictures
    }

    void MagicWandUsesTheStoredTolerance_data()
    {
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("tolerance 5: the inner square") << 5 << QRect(20, 10, 10, 10);
        QTest::newRow("tolerance 30: with its frame") << 30 << QRect(16, 6, 18, 18);
    }

    void MagicWandUsesTheStoredTolerance()
    {
        QFETCH(int, tolerance);
        QFETCH(QRect, bounds);
        // The tolerance is written before the window is built, so the wand reads it at start.
        OpenWindow([tolerance](TSettingsStore& settings) { settings.WriteInt("WandTolerance", tolerance); });
        QImage picture = Flat(60, 40, qRgb(0, 0, 0));
        // Each temporary painter ends with its statement, so each fill is finished before the
        // next. The result is black, with an 18 by 18 square of (180, 60, 60) at (16, 6) and a 10
        // by 10 core of (200, 60, 60) at (20, 10); the reds differ by 20, which the tolerance 5
        // row keeps apart and the tolerance 30 row joins.
        QPainter(&picture).fillRect(16, 6, 18, 18, QColor(180, 60, 60));
        QPainter(&picture).fillRect(20, 10, 10, 10, QColor(200, 60, 60));
        Show(picture);
        Choose("SBSelectWand");
        QVERIFY(Port()->cursor().shape() == Qt::BitmapCursor);
        // The click lands in the core; the expected bounds are either the core alone or the core
        // with its frame.
        QTest::mouseClick(Port(), Qt::LeftButton, {}, At(25, 15));
        QCOMPARE(Tools().ViewTools().Selection().Bounds(), bounds);
        QCOMPARE(Tools().WandTolerance(), tolerance);
        // The editing preferences are offered only with the wand.
        QVERIFY(Tools().Item(QStringLiteral("ViewEditingPreferences"))->isVisible());
        Choose("SBArrow");
        QVERIFY(!Tools().Item(QStringLiteral("ViewEditingPreferences"))->isVisible());
    }

    void WandSettingsAreWrittenAtClose()
    {
        // Sets tolerance 40 and mode 2 on the tools; only closing the form writes them to the
        // settings store, which W still holds afterwards.
        Tools().SetWand(40, 2);
        FForm->close();
        QCOMPARE(W->Settings->ReadInt("WandTolerance"), 40);
        QCOMPARE(W->Settings->ReadInt("WandMode"), 2);
    }

    void ChoosingAZoomToolSwitchesAutoFitOff()
    {
        Show(Varied(60, 40));
        QVERIFY(FForm->Zoom().AutoFit());
        Choose("SBZoom");
        // Choosing a zoom tool switches auto-fit off.
        QVERIFY(!FForm->Zoom().AutoFit()); // no question at the default setting
        QVERIFY(W->Prompter->Questions().isEmpty());
        QCOMPARE(Tools().Tool(), TViewTool::Zoom);
        QVERIFY(Button("SBZoom")->isChecked());
    }

    void AutoFitSwitchingOffResetsTheZoomTools_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("reset");
        QTest::newRow("zoom") << "SBZoom" << true;
        QTest::newRow("zoom select") << "SBZoomSelect" << true;
        QTest::newRow("hand") << "SBHand" << false;
    }

    void AutoFitSwitchingOffResetsTheZoomTools()
    {
        QFETCH(QString, button);
        QFETCH(bool, reset);
        Show(Varied(60, 40));
        Choose(qPrintable(button));
        // If choosing the tool left auto-fit on, it is clicked off first, so the next click always
        // turns it on.
        if (FForm->Zoom().AutoFit())
            FForm->SBtnAutoFit->click(); // off
        FForm->SBtnAutoFit->click();     // on: the tool stays
        // No row uses SBArrow, so this expects the chosen tool to survive auto-fit being turned
        // on.
        QCOMPARE(Tools().Tool() == TViewTool::Normal, button == QLatin1String("SBArrow"));
        FForm->SBtnAutoFit->click(); // off again
        // Turning auto-fit off again returns both zoom tools to Normal and checks the arrow, while
        // the hand stays.
        QCOMPARE(Tools().Tool() == TViewTool::Normal, reset);
        QCOMPARE(Button("SBArrow")->isChecked(), reset);
    }

    void KeepingAutoFitKeepsThePreviousTool()
    {
        // With this setting on, choosing a zoom tool asks first whether to leave auto-fit.
        OpenWindow([](TSettingsStore& settings) { settings.WriteBool("ShowAutoFitPrompt", true); });
        Show(Varied(60, 40));
        Choose("SBHand");
        // The answer is queued before the click that asks; Cancel keeps auto-fit on and leaves the
        // hand both as the tool and as the checked button.
        W->Prompter->QueueAnswer(TModalResult::Cancel);
        Choose("SBZoom");
        QCOMPARE(W->Prompter->Questions().size(), 1);
        QVERIFY(FForm->Zoom().AutoFit());
        QCOMPARE(Tools().Tool(), TViewTool::Hand);
        QVERIFY(Button("SBHand")->isChecked());
        QVERIFY(!Button("SBZoom")->isChecked());
    }

    void ZoomToolZoomsInAndOutWhereClicked()
    {
        Show(Varied(60, 40));
        Choose("SBZoom");
        QCOMPARE(Port()->cursor().shape(), Qt::BitmapCursor);
        const QPoint where = At(10, 10);
        QTest::mouseClick(Port(), Qt::LeftButton, {}, where);
        // One left click zooms from 100% to 110% and updates the zoom combo; the right click at
        // the same point goes back to 100%.
        QCOMPARE(FForm->ImageEnView1->Zoom(), 110.0);
        QCOMPARE(FForm->CmbZoomPercent->currentText(), QStringLiteral("110%"));
        QTest::mouseClick(Port(), Qt::RightButton, {}, where);
        QCOMPARE(FForm->ImageEnView1->Zoom(), 100.0);
        QVERIFY(!FForm->MainPopupMenu->isVisible()); // the right click zoomed instead
    }

    void ZoomSelectZoomsIntoTheRectangle()
    {
        Show(Varied(60, 40));
        Choose("SBZoomSelect");
        // The viewport size is read before the drag, as the size the tool fits the rectangle into.
        const QSize before = Port()->size();
        Drag(QPoint(10, 10), QPoint(19, 19));
        // A 10 by 10 pixel rectangle fitted to the viewport's shorter side, e.g. a 400 by 300
        // viewport gives 300 * 100 / 10 = 3000%.
        QCOMPARE(FForm->ImageEnView1->Zoom(), std::min(before.width(), before.height()) * 100.0 / 10);
        const QSize view = Port()->size();
        // The viewport centre must map back to within half a pixel of (15, 15), the centre of
        // pixels 10 to 19.
        const QPointF centre = FForm->ImageEnView1->ViewToBitmap(QPointF(view.width() / 2.0, view.height() / 2.0));
        QVERIFY(qAbs(centre.x() - 15) < 0.5 && qAbs(centre.y() - 15) < 0.5);
    }

    void MagnifierToolShowsTheMagnifier()
    {
        Show(Varied(60, 40));
        TMagnifier& magnifier = FForm->Magnifier();
        Choose("SBMagnifier");
        QVERIFY(magnifier.Active());
        QVERIFY(Tools().Item(QStringLiteral("ViewMagnifierPreferences"))->isVisible());
        QTest::mouseMove(Port(), At(20, 20));
        // The magnifier view appears only after the mouse moves over the picture, so the check is
        // retried until it shows.
        QTRY_VERIFY(magnifier.MagnifierView()->isVisible());
        // Choosing another tool turns the magnifier off, hides its view and hides its preferences
        // item.
        Choose("SBSelectOval");
        QVERIFY(!magnifier.Active());
        QVERIFY(!magnifier.MagnifierView()->isVisible());
        QVERIFY(!Tools().Item(QStringLiteral("ViewMagnifierPreferences"))->isVisible());
    }

    void HidingTheCursorBarClosesItsSplitter()
    {
        // Hiding the cursor bar through the screen mode also closes the splitter handle, and
        // showing the bar gives it back its two pixels.
        FForm->ScreenMode().SetVisible(TWindowPart::CursorBar, false);
        QVERIFY(!FForm->CursorPanel->isVisible());
        QCOMPARE(FForm->Splitter1->handleWidth(), 0);
        FForm->ScreenMode().SetVisible(TWindowPart::CursorBar, true);
        QCOMPARE(FForm->Splitter1->handleWidth(), 2);
    }
};

QTEST_MAIN(TestCursorTools)
#include "tst_cursortools.moc"
