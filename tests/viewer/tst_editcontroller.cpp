/*
 * Exercises the edit controller through the form's edit menus and keyboard shortcuts, on pictures
 * saved to and loaded from a real folder window: undo limits and overflow, the modified and
 * auto-save flags, undo and redo captions, size- and format-dependent enabling, commands queued
 * while an edit runs, and the preview dialogs. Edits finish off the UI thread, so Choose triggers
 * an action and then waits for the editor's busy flag to clear before pixels are compared.
 * Expected images come from calling the effect functions such as Negative, Blur and GaussianBlur
 * on the original picture. Preview dialogs are driven by a runner installed with SetPreviewRunner,
 * which sets fields and returns whether OK is chosen.
 */
#include "core/settingsstore.h"
#include "imaging/effects/coloreffects.h"
#include "imaging/effects/filtereffects.h"
#include "imaging/imageio.h"
#include "support/scriptedprompter.h"
#include "support/testpictures.h"
#include "viewer/editcontroller.h"
#include "viewer/editmenus.h"
#include "viewer/effectpreviewdlg.h"
#include "viewer/fakefolderview.h"
#include "viewer/folderwindow.h"
#include "viewer/mainowform.h"
#include "widgets/imageview.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace orv;

class TestEditController : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderWindow> W;
    // Owned by W and refreshed by OpenWindow after each new window.
    TMainOWForm* FForm = nullptr;
    std::unique_ptr<TFakeFolderView> FView;

    void OpenWindow(const std::function<void(TSettingsStore&)>& settings = {})
    {
        W.reset(); // one window at a time: the new one reads the settings the old one wrote at close
        W = std::make_unique<TFolderWindow>(settings);
        FForm = W->Form.get();
    }

    // Shows a picture saved losslessly, so what is shown is what was made.
    void Show(const QImage& image, const QString& name = QStringLiteral("picture.png"))
    {
        QVERIFY(SavePicture(W->Root.filePath(name), TPicture{image, {}}));
        FView = std::make_unique<TFakeFolderView>(W->Root.path(), QStringList{name});
        FForm->ShowPicture(FView.get(), name);
        QVERIFY(FForm->IsPictureLoaded());
    }

    TEditController& Editor() { return FForm->Editor(); }
    // Returns null for a name the edit menus do not hold; Choose checks for that.
    QAction* Item(const char* name) { return FForm->EditMenus().Item(QLatin1String(name)); }
    QImage Shown() { return FForm->ImageEnView1->Image(); }

    // Chooses a menu item as the user does and lets its work finish off the UI thread.
    bool Choose(const char* name)
    {
        QAction* item = Item(name);
        // Returns false without triggering, so QVERIFY(Choose(...)) also asserts the item was
        // enabled.
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        // Polls with event processing for up to 20 seconds; false means the edit did not finish.
        return QTest::qWaitFor([this] { return !Editor().IsBusy(); }, 20000);
    }

    // For 40 by 30 the red block covers x 10 to 22 and y 7 to 12.
    static QImage Varied(int width, int height)
    {
        QImage image = Ramp(width, height);
        QPainter painter(&image);
        painter.fillRect(width / 4, height / 4, width / 3, height / 5, QColor(250, 20, 30));
        return image;
    }

private slots:
    // Qt Test calls init before every test function, so each one starts with default settings and
    // no picture.
    void init() { OpenWindow(); }

    void cleanup()
    {
        W.reset();
        FView.reset();
    }

    void NothingToEditWithoutAPicture()
    {
        QVERIFY(!Item("Negative")->isEnabled());
        QVERIFY(!Item("RotateCW")->isEnabled());
        QVERIFY(!Item("Undo")->isEnabled());
        QCOMPARE(Item("Undo")->text(), QStringLiteral("Undo [Ctrl+Z]"));
        QCOMPARE(Item("Redo")->text(), QStringLiteral("Redo [Shift+Ctrl+Z]"));
    }

    void SixteenEditsThenFifteenUndosStayModified()
    {
        Show(Varied(40, 30));
        QCOMPARE(Editor().UndoStack().Limit(), 15);
        // With a limit of 15, sixteen Negatives push the first entry out, so fifteen undos empty
        // the list while one Negative stays applied and the overflow flag keeps the picture
        // modified.
        for (int edit = 0; edit < 16; ++edit)
            QVERIFY(Choose("Negative"));
        QCOMPARE(FForm->State().FEditCount, 16);
        for (int undo = 0; undo < 15; ++undo) {
            QVERIFY(Choose("Undo"));
        }
        QVERIFY(!Item("Undo")->isEnabled());
        QVERIFY(FForm->State().FUndoOverflow);
        QVERIFY(FForm->IsModified());
        QVERIFY(FForm->windowTitle().endsWith(QLatin1Char('*')));
        QCOMPARE(Shown(), Negative(Varied(40, 30))); // the first edit could not be undone
    }

    void RotateAndUndoIsUnmodified()
    {
        const QImage picture = Varied(40, 30);
        Show(picture);
        // Rotation keeps auto-save allowed, and undoing it returns the form to unmodified, with no
        // star in the title.
        QVERIFY(Choose("RotateCW"));
        QVERIFY(FForm->IsModified());
        QCOMPARE(Shown().size(), QSize(30, 40));
        QVERIFY(FForm->State().FAutoSaveAllowed);
        QVERIFY(Choose("Undo"));
        QVERIFY(!FForm->IsModified());
        QCOMPARE(Shown(), picture);
        QVERIFY(!FForm->windowTitle().endsWith(QLatin1Char('*')));
    }

    void RotateAndBlurClearAutoSaveEvenAfterUndoingTheBlur()
    {
        Show(Varied(40, 30));
        QVERIFY(Choose("RotateCCW"));
        QVERIFY(Choose("GaussianBlur"));
        QVERIFY(!FForm->State().FAutoSaveAllowed);
        // Only the rotation is left to undo, yet auto-save stays off: undo does not restore the
        // flag.
        QVERIFY(Choose("Undo"));
        QCOMPARE(Editor().UndoStack().UndoCaption(), QStringLiteral("Rotate"));
        QVERIFY(!FForm->State().FAutoSaveAllowed);
    }

    void UndoCaptionsNameTheEdit()
    {
        Show(Varied(40, 30));
        QImage mask(40, 30, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter(&mask).fillRect(5, 5, 20, 10, Qt::white);
        // The mask selects a 20 by 10 block at (5, 5) for the red-eye edit.
        Editor().SetSelection(mask);
        Editor().ApplyEdit(RedEyeToolEdit()); // what the Red-Eye tool runs on its selection
        QTRY_VERIFY(!Editor().IsBusy());
        QCOMPARE(Item("Undo")->text(), QStringLiteral("Undo Red Eye Removal [Ctrl+Z]"));
        QVERIFY(!Item("Redo")->isEnabled());
        QVERIFY(Choose("Undo"));
        QCOMPARE(Item("Undo")->text(), QStringLiteral("Undo [Ctrl+Z]"));
        QCOMPARE(Item("Redo")->text(), QStringLiteral("Redo Red Eye Removal [Shift+Ctrl+Z]"));
        QVERIFY(Item("Redo")->isEnabled());
        QCOMPARE(Shown(), Varied(40, 30));
    }

    void GaussianBlurChoosesByPictureSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("gaussian");
        // The rows sit on either side of the picture-size rule: 599 by 800 gets plain Blur and 800
        // by 600 GaussianBlur, both with radius 2, while the undo caption is Gaussian Blur in
        // both.
        QTest::newRow("599 x 800: plain blur") << QSize(599, 800) << false;
        QTest::newRow("800 x 600: Gaussian blur") << QSize(800, 600) << true;
    }

    void GaussianBlurChoosesByPictureSize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, gaussian);
        const QImage picture = Varied(size.width(), size.height());
        Show(picture);
        QVERIFY(Choose("GaussianBlur"));
        QCOMPARE(Shown(), gaussian ? GaussianBlur(picture, 2) : Blur(picture, 2));
        QCOMPARE(Editor().UndoStack().UndoCaption(), QStringLiteral("Gaussian Blur"));
    }

    void OrientNeedsSevenPixels()
    {
        const QImage picture = Varied(6, 40);
        Show(picture);
        // Six pixels wide is too small, so the menu item is disabled.
        QVERIFY(!Item("Orient")->isEnabled());
        const auto orient = std::find_if(EditCommands().begin(), EditCommands().end(),
                                         [](const TEditCommand& c) { return c.Name == QLatin1String("Orient"); });
        QVERIFY(orient != EditCommands().end());
        // Running the command directly also does nothing: the editor never gets busy, no edit is
        // counted and the picture is unchanged.
        Editor().Run(*orient); // even when asked directly
        QVERIFY(!Editor().IsBusy());
        QCOMPARE(FForm->State().FEditCount, 0);
        QVERIFY(!FForm->IsModified());
        QCOMPARE(Shown(), picture);
    }

    // Each kind of undo entry gives back the exact earlier picture, and redo the later one.
    void UndoAndRedoRestoreExactly_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("selection");
        QTest::newRow("rotation (an inverse)") << "RotateCW" << false;
        QTest::newRow("negative (an inverse)") << "Negative" << false;
        QTest::newRow("blur (a compressed picture)") << "GaussianBlur" << false;
        QTest::newRow("blur on a selection (a region)") << "GaussianBlur" << true;
        QTest::newRow("shadow (size changes)") << "SoftShadow" << false;
        QTest::newRow("1 bit (format changes)") << "ConvertTo1Bit" << false;
    }

    void UndoAndRedoRestoreExactly()
    {
        QFETCH(QString, command);
        QFETCH(bool, selection);
        const QImage picture = Varied(64, 48);
        Show(picture);
        if (selection) {
            QImage mask(64, 48, QImage::Format_Grayscale8);
            mask.fill(0);
            QPainter(&mask).fillRect(10, 10, 20, 20, Qt::white);
            // The mask limits the blur to a 20 by 20 block at (10, 10).
            Editor().SetSelection(mask);
        }
        QVERIFY(Choose(qPrintable(command)));
        const QImage edited = Shown();
        QVERIFY(edited != picture);
        // Waits for the undo entry's background compression, so the undo below reads the finished
        // entry.
        Editor().UndoStack().WaitForCompression();
        QVERIFY(Choose("Undo"));
        QCOMPARE(Shown(), picture);
        QVERIFY(Choose("Redo"));
        QCOMPARE(Shown(), edited);
        // After undo and redo the picture counts as modified with an edit count of one, not zero
        // or two.
        QVERIFY(FForm->IsModified());
        QCOMPARE(FForm->State().FEditCount, 1);
    }

    void LoadingAnotherPictureEmptiesTheLists()
    {
        Show(Varied(40, 30));
        QVERIFY(Choose("Negative"));
        QVERIFY(Item("Undo")->isEnabled());
        Show(Varied(30, 20), QStringLiteral("other.png"));
        // Showing another file empties the undo list, clears the modified state and resets the
        // edit count.
        QVERIFY(!Item("Undo")->isEnabled());
        QVERIFY(!FForm->IsModified());
        QCOMPARE(FForm->State().FEditCount, 0);
    }

    void EnablingFollowsPixelFormat()
    {
        // A one-bit picture with a two-entry colour table, filled with index 0.
        QImage mono(40, 30, QImage::Format_Mono);
        mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        mono.fill(0);
        Show(mono, QStringLiteral("fax.tif"));
        QVERIFY(Item("ReduceNoise")->isEnabled());
        QVERIFY(!Item("Negative")->isEnabled());
        QVERIFY(!Item("ConvertTo1Bit")->isEnabled());
        QVERIFY(Item("ConvertTo24Bit")->isEnabled());
        // Converting to 24 bits flips the enabling: Negative becomes available, noise reduction
        // and a second conversion do not.
        QVERIFY(Choose("ConvertTo24Bit"));
        QVERIFY(Item("Negative")->isEnabled());
        QVERIFY(!Item("ReduceNoise")->isEnabled());
        QVERIFY(!Item("ConvertTo24Bit")->isEnabled());
    }

    void CtrlRTurnsThePictureAndCtrlZTurnsItBack()
    {
        const QImage picture = Varied(1000, 800);
        Show(picture, QStringLiteral("wide.png"));
        FForm->activateWindow();
        QTest::keyClick(FForm, Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(Shown().size(), QSize(800, 1000));
        // The status bar shows the new size.
        QVERIFY(FForm->StatusPanel1->text().contains(QStringLiteral("(800x1000)")));
        QVERIFY(Shown().pixel(799, 0) == picture.pixel(0, 0)); // clockwise: the top left goes top right
        QTest::keyClick(FForm, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(Shown().size(), QSize(1000, 800));
        QCOMPARE(Shown(), picture);
        // Shift+Ctrl+Z redoes the turn, and Ctrl+L turns it back counter-clockwise.
        QTest::keyClick(FForm, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(Shown().size(), QSize(800, 1000));
        QTest::keyClick(FForm, Qt::Key_L, Qt::ControlModifier);
        QTRY_COMPARE(Shown().size(), QSize(1000, 800));
    }

    // Keys pressed faster than the edits run are all carried out, in order: two turns 12 ms
    // apart turn twice, and Ctrl+Z during a blur takes the blur back.
    void CommandsGivenWhileAnEditRunsWaitTheirTurn()
    {
        // A picture this large keeps each edit running long enough for the next key to arrive
        // while the editor is busy.
        const QImage picture = Varied(3000, 2000);
        Show(picture, QStringLiteral("large.png"));
        FForm->activateWindow();
        // Settled means idle with no commands queued, waiting up to 30 seconds.
        const auto settled = [this] {
            return QTest::qWaitFor([this] { return !Editor().IsBusy() && Editor().WaitingCommands() == 0; }, 30000);
        };
        QTest::keyClick(FForm->windowHandle(), Qt::Key_R, Qt::ControlModifier);
        QTest::keyClick(FForm->windowHandle(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(settled());
        // Two clockwise turns make a half turn, the picture expected once the blur is taken back.
        const QImage halfTurned = picture.transformed(QTransform().rotate(180));
        QCOMPARE(Shown().size(), picture.size());
        QCOMPARE(Shown().pixel(2999, 1999), picture.pixel(0, 0));

        Item("GaussianBlur")->trigger();
        // The blur is still running when Ctrl+Z arrives, so the undo waits behind it and takes
        // back the blur rather than the second turn.
        QVERIFY(Editor().IsBusy());
        QTest::keyClick(FForm->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(settled());
        // The half-turned copy is brought to the shown picture's pixel format before comparing.
        QCOMPARE(Shown(), halfTurned.convertToFormat(Shown().format()));
        QVERIFY(Item("Redo")->text().contains(QStringLiteral("Gaussian Blur")));
    }

    void PreviewDialogsApplyTheirPageOnOk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("free rotate 90") << "FreeRotate" << 0 << 90 << "Free Rotate";
        QTest::newRow("HSV value -100") << "AdjustColors" << 1 << -100 << "Color Adjustment";
        QTest::newRow("user filter") << "MoreSpecialEffects" << 0 << 3 << "Special Effect";
        QTest::newRow("wave") << "MoreSpecialEffects" << 3 << 20 << "Special Effect"; // after User filter and Bump map
    }

    void PreviewDialogsApplyTheirPageOnOk()
    {
        QFETCH(QString, command);
        QFETCH(int, page);
        QFETCH(int, value);
        QFETCH(QString, caption);
        const QImage picture = Varied(64, 48);
        Show(picture);
        QImage preview;
        // The runner chooses the page, sets one field and waits until the preview equals the
        // chosen effect applied to the full picture; returning true accepts the dialog, and the
        // applied picture must then equal that preview.
        FForm->EditMenus().SetPreviewRunner([&](TEffectPreviewDlg& dialog) {
            dialog.Pages()->setCurrentIndex(page);
            // On the AdjustColors page 1 the row's field is the third (index 2); every other row
            // sets the first field of its page.
            QSpinBox* field = dialog.Field(page, page == 1 && command == "AdjustColors" ? 2 : 0);
            QSignalSpy shown(&dialog, &TEffectPreviewDlg::PreviewShown);
            field->setValue(value);
            if (!QTest::qWaitFor([&] { return dialog.ChosenEffect()(picture) == dialog.Preview(); }, 10000))
                return false; // the preview must show what OK applies (the picture is below the preview size)
            preview = dialog.Preview();
            return true;
        });
        QVERIFY(Choose(qPrintable(command)));
        QVERIFY(!preview.isNull());
        QCOMPARE(Shown(), preview);
        QVERIFY(Shown() != picture);
        QCOMPARE(Item("Undo")->text(), "Undo " + caption + " [Ctrl+Z]");
        QVERIFY(!FForm->State().FAutoSaveAllowed);
    }

    void CancelledPreviewChangesNothing()
    {
        Show(Varied(64, 48));
        FForm->EditMenus().SetPreviewRunner([](TEffectPreviewDlg& dialog) {
            // The field is changed before cancelling, so a change made only in the dialog must not
            // reach the picture.
            dialog.Field(0, 0)->setValue(30);
            return false;
        });
        QVERIFY(Choose("AdjustColors"));
        QCOMPARE(Shown(), Varied(64, 48));
        QVERIFY(!FForm->IsModified());
    }

    void PreviewWorksOnAReducedCopy()
    {
        // Built without a window: a 1000 by 800 picture previews at 320 by 256, the same 5:4
        // shape.
        TEffectPreviewDlg dialog("Adjust Colors & Lighting", TEffectPreviewDlg::ColorPages(), Varied(1000, 800));
        QTRY_VERIFY(!dialog.Preview().isNull());
        QCOMPARE(dialog.Preview().size(), QSize(320, 256));
        const QImage neutral = dialog.Preview();
        dialog.Pages()->setCurrentIndex(6); // Gamma Correction, after Equalization and FFT
        dialog.Field(6, 0)->setValue(250);
        // The preview is recomputed asynchronously after the field changes, so the check is
        // retried, and it keeps the reduced size.
        QTRY_VERIFY(dialog.Preview() != neutral);
        QCOMPARE(dialog.Preview().size(), QSize(320, 256));
    }

    void UndoLimitComesFromTheSettings()
    {
        // A limit of 2: three edits keep two undo entries and mark the overflow.
        OpenWindow([](TSettingsStore& settings) { settings.WriteInt("UndoBufferSize", 2); });
        Show(Varied(40, 30));
        for (int edit = 0; edit < 3; ++edit)
            QVERIFY(Choose("Negative"));
        QCOMPARE(Editor().UndoStack().UndoCount(), 2);
        QVERIFY(FForm->State().FUndoOverflow);
    }
};

QTEST_MAIN(TestEditController)
#include "tst_editcontroller.moc"
