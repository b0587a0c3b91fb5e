/*
 * Tests the zoom controller, which sits between an image view, a prompter and the settings store,
 * and also tests the zoom box widget on its own. init runs before every test function and builds a
 * fresh chain. That chain is registry hives in a randomly named file of the temporary folder, a
 * settings store over them, a scripted prompter, a 400x300 view showing a 1000x500 picture, and a
 * controller over the view, prompter and settings. The controller starts in auto fit, so tests
 * that set a zoom directly call ToggleAutoFit first. Answers are queued on the prompter before the
 * command that asks, and the questions asked are read back from it afterwards.
 */
#include "core/settingsstore.h"
#include "support/scriptedprompter.h"
#include "viewer/zoombox.h"
#include "viewer/zoomcontroller.h"
#include "widgets/imageview.h"

#include <QtTest>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace orv;

class TestZoomController : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    std::unique_ptr<TRegistryHives> FHives;
    std::unique_ptr<TSettingsStore> FSettings;
    std::unique_ptr<TScriptedPrompter> FPrompter;
    std::unique_ptr<TImageView> FViewer;
    // Declared last, so it is destroyed first, before the view, prompter and settings it was
    // given.
    std::unique_ptr<TZoomController> FZoom;

private slots:
    void init()
    {
        // A random file name keeps each test's settings apart from those written by earlier tests
        // into the same folder.
        FHives = std::make_unique<TRegistryHives>(FFolder.filePath(QString::number(QRandomGenerator::global()->generate())));
        FSettings = std::make_unique<TSettingsStore>(*FHives);
        FPrompter = std::make_unique<TScriptedPrompter>();
        FViewer = std::make_unique<TImageView>();
        FViewer->resize(400, 300);
        FViewer->show();
        FZoom = std::make_unique<TZoomController>(*FViewer, *FPrompter, *FSettings);
        QImage picture(1000, 500, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        FViewer->SetImage(picture);
    }

    void FirstZoomCommandLeavesAutoFitSilently()
    {
        QVERIFY(FZoom->AutoFit());
        QVERIFY(FViewer->Zoom() < 100);
        FZoom->ZoomActualSize();
        // ShowAutoFitPrompt has not been written in this test, and no question is expected.
        QVERIFY(FPrompter->Questions().isEmpty());
        QVERIFY(!FZoom->AutoFit());
        QCOMPARE(FViewer->Zoom(), 100.0);
    }

    void AskingPromptCanKeepAutoFit()
    {
        FSettings->WriteBool("ShowAutoFitPrompt", true);
        const double fitted = FViewer->Zoom();
        // Cancel keeps auto fit and the fitted zoom; the Ok queued later lets the next command
        // leave auto fit.
        FPrompter->QueueAnswer(TModalResult::Cancel);
        FZoom->ZoomIn();
        QCOMPARE(FPrompter->Questions().size(), 1);
        QCOMPARE(FPrompter->Questions()[0].Notification, TNotificationPrompt::DisableAutoFit);
        QVERIFY(FZoom->AutoFit());
        QCOMPARE(FViewer->Zoom(), fitted);
        FPrompter->QueueAnswer(TModalResult::Ok);
        FZoom->ZoomActualSize();
        QVERIFY(!FZoom->AutoFit());
        QCOMPARE(FViewer->Zoom(), 100.0);
    }

    void ZoomSteps_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("to");
        // From 5 a step of -10 is ignored, from 10 it gives 1, and from 1 a step of +10 gives 10
        // rather than 11; in every other row the delta is simply added, 33.3 included.
        QTest::newRow("5 minus 10 does nothing") << 5.0 << -10.0 << 5.0;
        QTest::newRow("15 minus 10") << 15.0 << -10.0 << 5.0;
        QTest::newRow("10 minus 10 gives 1") << 10.0 << -10.0 << 1.0;
        QTest::newRow("1 plus 10 gives 10") << 1.0 << 10.0 << 10.0;
        QTest::newRow("100 plus 10") << 100.0 << 10.0 << 110.0;
        QTest::newRow("33.3 plus 10") << 33.3 << 10.0 << 43.3;
    }

    void ZoomSteps()
    {
        QFETCH(double, from);
        QFETCH(double, delta);
        QFETCH(double, to);
        FZoom->ToggleAutoFit();
        FZoom->SetZoom(from);
        FZoom->ZoomBy(delta);
        QCOMPARE(FViewer->Zoom(), to);
    }

    void ZoomBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("zoom");
        QTest::newRow("percent") << "33.33%" << 33.33;
        QTest::newRow("plain number") << "33.33" << 33.33;
        QTest::newRow("listed item") << "1000%" << 1000.0;
        // Both fitted rows expect 40, which is 400/1000, the smaller ratio; the height gives
        // 300/500, or 60.
        QTest::newRow("best fit, any case") << "BEST fit" << 40.0;
        QTest::newRow("width") << "Width" << 40.0;
        // Text that is not a number, or that has something after the percent sign, leaves the zoom
        // at the 250 set in ZoomBox.
        QTest::newRow("not a number") << "fifty" << 250.0;
        QTest::newRow("percent not last") << "50%x" << 250.0;
    }

    void ZoomBox()
    {
        QFETCH(QString, text);
        QFETCH(double, zoom);
        FZoom->ToggleAutoFit();
        FViewer->SetBorderVisible(false);
        FZoom->SetZoom(250);
        QSignalSpy display(FZoom.get(), &TZoomController::ZoomDisplayChanged);
        FZoom->ZoomBoxEntered(text);
        QCOMPARE(FViewer->Zoom(), zoom);
        // The display signal is expected in every row, rejected text included.
        QVERIFY(!display.isEmpty());
    }

    // As a user types: a click into the box, then keys to the window, which routes them to the
    // focused box (not to its line edit) through Qt's own focus handling.
    void TypedTextReachesTheZoomOnEnter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::newRow("free number, Return") << "42" << int(Qt::Key_Return);
        QTest::newRow("free percent, keypad Enter") << "33.33%" << int(Qt::Key_Enter);
        QTest::newRow("listed text") << "200%" << int(Qt::Key_Return);
    }

    void TypedTextReachesTheZoomOnEnter()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QLineEdit(&window);
        auto* box = new TZoomBox(&window);
        layout->addWidget(other);
        layout->addWidget(box);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        box->ShowZoom(250);
        QSignalSpy entered(box, &TZoomBox::Entered);
        QWindow* handle = window.windowHandle();
        QTest::mouseClick(handle, Qt::LeftButton, {}, box->lineEdit()->mapTo(&window, box->lineEdit()->rect().center()));
        QTRY_VERIFY(box->hasFocus());
        // Ctrl+A selects the zoom text the box already shows, so the typed keys replace it instead
        // of adding to it.
        QTest::keyClick(handle, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : typed)
            QTest::keyClick(handle, c.toLatin1());
        QCOMPARE(box->currentText(), typed);
        // One Entered signal carrying the typed text is expected for Return and keypad Enter
        // alike, whether or not the text is a listed item.
        QTest::keyClick(handle, Qt::Key(key));
        QCOMPARE(entered.size(), 1);
        QCOMPARE(entered[0][0].toString(), typed);
    }

    void SliderSnaps_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("snapped");
        // Positions within 2 of a multiple of 10 move to it (148 to 150, 142 to 140, 999 to 1000),
        // while 143, 145 and 1 stay as they are.
        QTest::newRow("149") << 149 << 150;
        QTest::newRow("148") << 148 << 150;
        QTest::newRow("141") << 141 << 140;
        QTest::newRow("142") << 142 << 140;
        QTest::newRow("145") << 145 << 145;
        QTest::newRow("143") << 143 << 143;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("999") << 999 << 1000;
    }

    void SliderSnaps()
    {
        QFETCH(int, position);
        QFETCH(int, snapped);
        QCOMPARE(TZoomController::SnapSliderPosition(position), snapped);
        FZoom->ToggleAutoFit();
        // The zoom must equal the static snap result, so SliderMoved applies the same rule.
        FZoom->SliderMoved(position);
        QCOMPARE(FViewer->Zoom(), double(snapped));
    }

    void BestFitNeverEnlarges()
    {
        QImage small(50, 40, QImage::Format_RGB32);
        small.fill(Qt::red);
        FViewer->SetImage(small);
        FZoom->ToggleAutoFit();
        // A 50x40 picture fits 400x300 at 100%, so best fit stays there while plain fit enlarges
        // it.
        FZoom->ZoomBestFit();
        QCOMPARE(FViewer->Zoom(), 100.0);
        FZoom->ZoomFit();
        QVERIFY(FViewer->Zoom() > 100);
    }

    void DisplayTexts()
    {
        // The box text keeps two decimals and shows none for 100, while the label rounds to one
        // decimal.
        QCOMPARE(TZoomController::ZoomBoxText(33.33), QStringLiteral("33.33%"));
        QCOMPARE(TZoomController::ZoomBoxText(100), QStringLiteral("100%"));
        QCOMPARE(TZoomController::ZoomLabelText(33.333), QStringLiteral("33.3%"));
    }
};

QTEST_MAIN(TestZoomController)
#include "tst_zoomcontroller.moc"
