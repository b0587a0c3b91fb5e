/*
 * Tests TScreenMode against a fresh settings store for each test, with the full-screen prompt
 * turned off unless a test turns it back on. Each test switches between window and full-screen
 * mode with SetFullScreen or ToggleFullScreen and changes which parts are visible. It then checks
 * IsVisible, ViewerBorder, the signals emitted, the setting strings written back and the questions
 * the scripted prompter recorded. A lambda reads FSlideShow each time the mode asks, so a test can
 * start or end a slide show after the mode is built.
 */
#include "core/settingsstore.h"
#include "support/scriptedprompter.h"
#include "viewer/screenmode.h"

#include <QtTest>

using namespace orv;

Q_DECLARE_METATYPE(orv::TWindowPart)

class TestScreenMode : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    std::unique_ptr<TRegistryHives> FHives;
    std::unique_ptr<TSettingsStore> FSettings;
    TScriptedPrompter FPrompter;
    // Read by the mode through the lambda given in init, so flipping it mid-test changes what the
    // mode sees at its next call.
    bool FSlideShow = false;
    std::unique_ptr<TScreenMode> FMode;

private slots:
    void init()
    {
        // A random file name gives each test its own hive inside the folder shared by the whole
        // test object, so values written by one test are not read by the next.
        FHives = std::make_unique<TRegistryHives>(FFolder.filePath(QString::number(QRandomGenerator::global()->generate())));
        FSettings = std::make_unique<TSettingsStore>(*FHives);
        // Written before the mode is built and reads its settings, so no test is asked a question
        // unless it writes true here again.
        FSettings->WriteBool("ShowFullScreenPrompt", false);
        FSlideShow = false;
        // The lambda captures this, not the value, so later changes to FSlideShow reach the mode.
        FMode = std::make_unique<TScreenMode>(*FSettings, FPrompter, [this] { return FSlideShow; });
        FMode->ReadSettings();
    }

    void DefaultsOfBothModes()
    {
        QVERIFY(FMode->IsVisible(TWindowPart::Menu));
        QVERIFY(FMode->IsVisible(TWindowPart::FloatingWindows));
        FMode->SetFullScreen(true, true);
        QVERIFY(!FMode->IsVisible(TWindowPart::Menu));
        QVERIFY(FMode->IsVisible(TWindowPart::Filmstrip)); // "FullScreenThumbsVisible" is on by default
        QVERIFY(!FMode->IsVisible(TWindowPart::FloatingWindows));
        QVERIFY(FMode->ViewerBorder());
    }

    void AllHiddenInFullScreenLeavesTheViewerBorderless()
    {
        // The spy exists before the switch, so its last entry is the value sent by that switch.
        QSignalSpy border(FMode.get(), &TScreenMode::ViewerBorderChanged);
        FSettings->WriteBool("FullScreenThumbsVisible", false);
        // Read again, because init already loaded the defaults before the filmstrip was turned
        // off.
        FMode->ReadSettings();
        FMode->SetFullScreen(true, false);
        QVERIFY(!FMode->ViewerBorder());
        // With the filmstrip off and the other parts hidden by default in full screen, nothing
        // needs a border.
        QCOMPARE(border.last()[0].toBool(), false);
        FMode->SetFullScreen(false, false);
        QCOMPARE(border.last()[0].toBool(), true);
    }

    void ChangesAreStoredInTheCurrentModesSet()
    {
        FMode->SetFullScreen(true, false);
        FMode->SetVisible(TWindowPart::StatusBar, true);
        FMode->SetVisible(TWindowPart::FloatingWindows, true);
        FMode->SetFullScreen(false, false);
        QVERIFY(FMode->IsVisible(TWindowPart::StatusBar)); // the window set's own value
        // Hiding floating windows in window mode is not stored, so the True set earlier in full
        // screen is what gets written for FullScreenListVisible.
        FMode->SetVisible(TWindowPart::FloatingWindows, false); // not stored outside full screen
        FMode->WriteSettings();
        QCOMPARE(FSettings->ReadSetting("FullScreenStatusVisible"), QStringLiteral("True"));
        QCOMPARE(FSettings->ReadSetting("StatusVisible"), QStringLiteral("True"));
        QCOMPARE(FSettings->ReadSetting("FullScreenListVisible"), QStringLiteral("True"));
        FMode->SetVisible(TWindowPart::StatusBar, false);
        FMode->WriteSettings();
        // A change made in window mode touches only the window key; the full-screen key keeps its
        // True.
        QCOMPARE(FSettings->ReadSetting("StatusVisible"), QStringLiteral("False"));
        QCOMPARE(FSettings->ReadSetting("FullScreenStatusVisible"), QStringLiteral("True"));
    }

    void FolderToolBarsShareOneValue()
    {
        FMode->SetFullScreen(true, false);
        // Changed in full screen, then read back in window mode below.
        FMode->SetVisible(TWindowPart::FolderToolBars, false);
        FMode->SetFullScreen(false, false);
        QVERIFY(!FMode->IsVisible(TWindowPart::FolderToolBars));
    }

    void SlideShowHidesAllAndStoresNothing()
    {
        // The full-screen menu is stored as visible, so the show's own hiding is what the checks
        // below see.
        FSettings->WriteBool("FullScreenMenuVisible", true);
        FMode->ReadSettings();
        FSlideShow = true;
        QSignalSpy applied(FMode.get(), &TScreenMode::PartApplied);
        FMode->SetFullScreen(true, true); // no question while the slide show runs
        QVERIFY(FPrompter.Questions().isEmpty());
        // Every part applied while the show runs is applied hidden (second argument false).
        for (const QList<QVariant>& call : applied)
            QVERIFY(!call[1].toBool());
        QVERIFY(!FMode->IsVisible(TWindowPart::Menu));
        // Made while the show runs, so not stored; once the show ends the stored True shows the
        // menu again.
        FMode->SetVisible(TWindowPart::Menu, false);
        FSlideShow = false;
        QVERIFY(FMode->IsVisible(TWindowPart::Menu));
    }

    void CancelledPromptStaysInWindowMode()
    {
        FSettings->WriteBool("ShowFullScreenPrompt", true);
        // Cancel on the prompt leaves the mode unchanged; the Ok answer queued next lets the
        // second toggle through.
        FPrompter.QueueAnswer(TModalResult::Cancel);
        FMode->ToggleFullScreen();
        QVERIFY(!FMode->FullScreen());
        FPrompter.QueueAnswer(TModalResult::Ok);
        FMode->ToggleFullScreen();
        QVERIFY(FMode->FullScreen());
        FMode->ToggleFullScreen(); // leaving never asks
        QVERIFY(!FMode->FullScreen());
        // Two questions, for the two attempts to enter full screen.
        QCOMPARE(FPrompter.Questions().size(), 2);
    }
};

// Runs without a GUI application, since the mode is tested with no widgets.
QTEST_GUILESS_MAIN(TestScreenMode)
#include "tst_screenmode.moc"
