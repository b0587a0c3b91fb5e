/*
 * Drives the slide show of a real folder window, end to end. The helpers write a folder of
 * coloured bitmaps, each a different size. They set the interval so long that the timer never
 * fires on its own and turn the begin prompt off, so most tests step the show by calling
 * SlideShowTimerTimer directly or by key clicks. The tests check the order of slides and where the
 * show stops. They also cover edits made while paused, answered through the scripted prompter, and
 * how transition effects, times and their menu groups are chosen. The rest covers pointer hiding,
 * which commands are enabled, and how the screen mode and window are restored when the show ends.
 */
#include "viewer/saveasanswer.h"
#include "core/nativefilename.h"
#include "folders/folderviewcontroller.h"
#include "viewer/folderwindow.h"
#include "viewer/mainmenus.h"
#include "viewer/slideshow.h"
#include "viewer/slideshowmenus.h"
#include "viewer/slideshowtransitions.h"
#include "widgets/imageview.h"

#include <QtTest>
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QToolButton>

#include <cstdio>

using namespace orv;

namespace {

// Ten pictures of different colours, so every slide can be told apart on the screen.
QStringList TenNames()
{
    // Two-digit numbers with a leading zero (3 gives "p03"), so sorting by name matches sorting by
    // number and p10 comes after p09.
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("p%1.bmp").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

QString MakeColouredFolder(TFolderWindow& window, const QStringList& names)
{
    const QString folder = window.Root.filePath("show");
    QDir().mkpath(folder);
    for (int i = 0; i < names.size(); ++i) {
        // The width grows by one per picture, so each differs in size: the second, p02, is 49 x
        // 36, which the rotate test relies on.
        QImage image(48 + i, 36, QImage::Format_RGB32);
        // The hue steps by 36 degrees (0, 36, ..., 324 for the ten pictures), giving ten distinct
        // colours.
        image.fill(QColor::fromHsv(i * 36 % 360, 200, 220));
        // A failed write only warns; the test then fails later on a missing picture.
        if (!SavePicture(folder + QLatin1Char('/') + names[i], TPicture{image, {}}))
            qWarning() << "cannot write" << names[i];
    }
    return folder;
}

// Short steps and no question unless a test wants one.
void QuickShow(TSettingsStore& settings)
{
    // A minute between slides means the timer does not fire during a test, so each step happens
    // only when the test calls it.
    settings.WriteInt("SlideShowInterval", 60000); // steps are driven by the test
    settings.WriteBool("ShowSlideShowPrompt", false);
    settings.WriteInt("ImageTransitionSound", 0);
}

QWidget* KeyTarget(QWidget* window)
{
    // Keys go to the focused widget when it belongs to this window, else to the window itself, so
    // shortcuts reach the form either way.
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : window;
}

} // namespace

class TestSlideShow : public QObject {
    Q_OBJECT

    struct TShow {
        // Owns the form and prompter; held by pointer so the whole show can be returned from
        // OpenShow.
        std::unique_ptr<TFolderWindow> Window;
        QString Folder;
    };

    TShow OpenShow(const std::function<void(TSettingsStore&)>& settings, const QString& startName)
    {
        TShow show;
        // QuickShow runs first, so a test's own settings can override it, for example turning the
        // begin prompt back on.
        show.Window = std::make_unique<TFolderWindow>([&](TSettingsStore& store) {
            QuickShow(store);
            if (settings)
                settings(store);
        });
        show.Folder = MakeColouredFolder(*show.Window, TenNames());
        show.Window->Form->OpenPath(show.Folder + "/" + startName, false, false);
        // Waits for the folder listing, so the show steps through the whole folder and not a
        // partial list.
        TFolderWindow::WaitForListings();
        return show;
    }

private slots:
    void StopsOnTheTickAfterItComesBackToItsStart_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<bool>("atBeginning");
        QTest::addColumn<QString>("first");    // shown when the show starts
        QTest::addColumn<QStringList>("steps"); // one per tick until the tick that stops it
        // From p05 forwards the show wraps after p10 to p01 and reaches p05 again on the tenth
        // tick; it is still running there, and only the following tick stops it.
        QTest::newRow("forwards") << false << false << "p05.bmp"
                                  << QStringList{"p06.bmp", "p07.bmp", "p08.bmp", "p09.bmp", "p10.bmp",
                                                 "p01.bmp", "p02.bmp", "p03.bmp", "p04.bmp", "p05.bmp"};
        QTest::newRow("in reverse") << true << false << "p05.bmp"
                                    << QStringList{"p04.bmp", "p03.bmp", "p02.bmp", "p01.bmp", "p10.bmp",
                                                   "p09.bmp", "p08.bmp", "p07.bmp", "p06.bmp", "p05.bmp"};
        // Starting at the beginning jumps to p01, but the show still stops at p05, the picture
        // open when it began, after four steps.
        QTest::newRow("from the first") << false << true << "p01.bmp"
                                        << QStringList{"p02.bmp", "p03.bmp", "p04.bmp", "p05.bmp"};
        // In reverse the beginning is p10; five steps down bring it back to p05.
        QTest::newRow("in reverse from the last") << true << true << "p10.bmp"
                                                  << QStringList{"p09.bmp", "p08.bmp", "p07.bmp", "p06.bmp", "p05.bmp"};
    }

    void StopsOnTheTickAfterItComesBackToItsStart()
    {
        QFETCH(bool, reverse);
        QFETCH(bool, atBeginning);
        QFETCH(QString, first);
        QFETCH(QStringList, steps);
        TShow show = OpenShow(
            [&](TSettingsStore& settings) {
                settings.WriteBool("PlayInReverse", reverse);
                settings.WriteBool("StartAtBeginning", atBeginning);
            },
            "p05.bmp");
        TMainOWForm& form = *show.Window->Form;
        QCOMPARE(form.State().FCurrentName, QStringLiteral("p05.bmp"));

        form.SlideShow().StartSlideShow();
        QVERIFY(form.IsSlideShowRunning());
        QCOMPARE(form.State().FCurrentName, first);
        QStringList shown;
        // The 30-tick cap ends the loop even if the show never stops.
        for (int tick = 0; tick < 30 && form.IsSlideShowRunning(); ++tick) {
            form.SlideShow().SlideShowTimerTimer();
            if (form.IsSlideShowRunning())
                shown << form.State().FCurrentName;
        }
        QCOMPARE(shown, steps);
        QVERIFY(!form.IsSlideShowRunning());
        // The stopping tick does not move on, so the start picture stays shown.
        QCOMPARE(form.State().FCurrentName, QStringLiteral("p05.bmp"));
    }

    void StopsAtAStartPictureWhoseNameIsNotUtf8()
    {
        TFolderWindow window(QuickShow);
        const QString folder = MakeColouredFolder(window, {"a.bmp", "b.bmp", "c.bmp"});
        const QByteArray bytes = EncodeFileName(folder);
        // Renamed through raw bytes, so the file gets a name whose byte 0xfe is not valid UTF-8.
        QVERIFY(::rename((bytes + "/b.bmp").constData(), (bytes + "/b\xfe.bmp").constData()) == 0);
        // The same decoding the application uses, so the path compared below is the one the form
        // holds.
        const QString start = DecodeFileName(bytes + "/b\xfe.bmp");
        TMainOWForm& form = *window.Form;
        form.OpenPath(start, false, false);
        TFolderWindow::WaitForListings();
        QCOMPARE(form.State().FCurrentPath, start);
        form.SlideShow().StartSlideShow();
        QStringList shown;
        for (int tick = 0; tick < 10 && form.IsSlideShowRunning(); ++tick) {
            form.SlideShow().SlideShowTimerTimer();
            if (form.IsSlideShowRunning())
                shown << form.State().FCurrentPath;
        }
        // Named back first: the temporary folder's own clean-up cannot remove such a name.
        QVERIFY(::rename((bytes + "/b\xfe.bmp").constData(), (bytes + "/b.bmp").constData()) == 0);
        // From b the show goes to c, wraps to a, comes back to the start and stops on the next
        // tick.
        QCOMPARE(shown, (QStringList{folder + "/c.bmp", folder + "/a.bmp", start}));
        QVERIFY(!form.IsSlideShowRunning());
    }

    void WithoutStopAtStartItGoesRoundAgain()
    {
        TShow show = OpenShow([](TSettingsStore& settings) { settings.WriteBool("StopAtStart", false); }, "p09.bmp");
        TMainOWForm& form = *show.Window->Form;
        form.SlideShow().StartSlideShow();
        for (int tick = 0; tick < 12; ++tick)
            form.SlideShow().SlideShowTimerTimer();
        QVERIFY(form.IsSlideShowRunning());
        QCOMPARE(form.State().FCurrentName, QStringLiteral("p01.bmp")); // 9 + 12 steps round 10
        // With StopAtStart off the show never ends on its own, so it is stopped here.
        form.SlideShow().StopSlideShow();
    }

    void PausedEditIsDiscardedWhenTheShowContinues()
    {
        TShow show = OpenShow({}, "p03.bmp");
        TMainOWForm& form = *show.Window->Form;
        TScriptedPrompter& prompter = *show.Window->Prompter;
        const QImage original = form.ImageEnView1->Image();
        // S starts the show and its timer.
        QTest::keyClick(KeyTarget(&form), Qt::Key_S);
        QVERIFY(form.IsSlideShowRunning());
        QVERIFY(form.SlideShow().SlideShowTimer.isActive());

        // P pauses: the show counts as running, but its timer is off and the pointer shows.
        QTest::keyClick(KeyTarget(&form), Qt::Key_P);
        QVERIFY(form.IsSlideShowRunning());
        QVERIFY(!form.SlideShow().SlideShowTimer.isActive());
        QAction* pause = form.SlideShowMenus().Item("PauseSlideShow");
        QCOMPARE(pause->text(), QStringLiteral("Continue Slide Show [P]"));
        QVERIFY(pause->isChecked());
        QCOMPARE(form.SlideShow().Hint(), QStringLiteral("Slide Show Paused|Slide Show Paused (Press [P] to Continue)"));
        QVERIFY(!form.SlideShow().CursorHidden());

        // An edit while paused; the editing commands are not built yet, so the edit is made
        // straight in the viewer and the picture's state.
        QImage edited = original;
        edited.invertPixels();
        form.ImageEnView1->SetImage(edited);
        // State() gives a const reference; the cast marks the picture as modified the way an edit
        // would.
        const_cast<TPictureState&>(form.State()).FModified = true;

        prompter.QueueAnswer(TModalResult::Abort); // "Discard Changes"
        // Continuing with a modified picture asks once whether to save. Discarding restores the
        // original image, stays on p03, restarts the timer and hides the pointer again.
        QTest::keyClick(KeyTarget(&form), Qt::Key_P);
        QCOMPARE(prompter.Questions().size(), 1);
        QCOMPARE(prompter.Questions().last().Kind, TScriptedPrompter::TKind::Save);
        QCOMPARE(prompter.Questions().last().Save, TSavePrompt::SaveChanges);
        QVERIFY(!form.IsModified());
        QCOMPARE(form.ImageEnView1->Image(), original);
        QCOMPARE(form.State().FCurrentName, QStringLiteral("p03.bmp"));
        QVERIFY(form.SlideShow().SlideShowTimer.isActive());
        QCOMPARE(pause->text(), QStringLiteral("Pause Slide Show [P]"));
        QVERIFY(!pause->isChecked());
        QCOMPARE(form.SlideShow().Hint(),
                 QStringLiteral("Slide Show Running|Slide Show Running (Press [P] to Pause or [S] to Stop)"));
        QVERIFY(form.SlideShow().CursorHidden());
        QVERIFY(!prompter.AskedUnexpectedly());
        // Q stops the show from the keyboard.
        QTest::keyClick(KeyTarget(&form), Qt::Key_Q);
        QVERIFY(!form.IsSlideShowRunning());
    }

    void KeepingTheEditKeepsTheShowPaused()
    {
        TShow show = OpenShow({}, "p03.bmp");
        TMainOWForm& form = *show.Window->Form;
        form.SlideShow().StartSlideShow();
        form.SlideShow().PauseSlideShow();
        const_cast<TPictureState&>(form.State()).FModified = true;
        show.Window->Prompter->QueueAnswer(TModalResult::Cancel); // "Save As...", then cancelled
        bool saveAsShown = false;
        AnswerSaveAs([&](TSaveAsForm& saveAs) {
            saveAsShown = true;
            saveAs.BtnCancel->click();
        });
        // A second pause call tries to continue; cancelling the Save As dialog keeps the show
        // paused and the edit kept.
        form.SlideShow().PauseSlideShow();
        QVERIFY(saveAsShown);
        QVERIFY(form.SlideShow().Paused());
        QVERIFY(form.IsModified());
        form.SlideShow().StopSlideShow();
    }

    void BeginPromptCancelledStartsNothing()
    {
        TShow show = OpenShow([](TSettingsStore& settings) { settings.WriteBool("ShowSlideShowPrompt", true); },
                              "p01.bmp");
        TMainOWForm& form = *show.Window->Form;
        // Cancel on the begin question: no show runs and the window does not go full screen.
        show.Window->Prompter->QueueAnswer(TModalResult::Cancel);
        form.SlideShow().StartSlideShow();
        QVERIFY(!form.IsSlideShowRunning());
        QCOMPARE(show.Window->Prompter->Questions().last().Notification, TNotificationPrompt::BeginSlideShow);
        QVERIFY(!form.isFullScreen());
    }

    void RandomEffectsComeFromOneToTwentyNine()
    {
        TShow show = OpenShow([](TSettingsStore& settings) { settings.WriteBool("RandomTransition", true); },
                              "p01.bmp");
        const TSlideShowTransitions& transitions = show.Window->Form->Transitions();
        QSet<int> seen;
        // 3000 draws make missing any of the 29 effects very unlikely, so the set size below
        // checks that every effect can come up.
        for (int i = 0; i < 3000; ++i) {
            const int effect = transitions.ChooseTransitionEffect(true);
            QVERIFY(effect >= 1 && effect <= 29);
            seen << effect;
        }
        QCOMPARE(seen.size(), 29);
        QCOMPARE(transitions.ChooseTransitionEffect(false), 0); // nothing shown before
    }

    void ChosenEffectAndRandomAreOneRadioGroupPerMenu()
    {
        TShow show = OpenShow({}, "p01.bmp");
        TMainOWForm& form = *show.Window->Form;
        TSlideShowMenus& menus = form.SlideShowMenus();
        QVERIFY(menus.Item("TransitionEffect1")->isChecked()); // the default: Cross Dissolve
        // The second argument picks the popup copy. Triggering it there also checks the menu-bar
        // item, so both copies share one choice.
        menus.Item("TransitionEffect17", true)->trigger();
        QCOMPARE(form.Transitions().TransitionEffect(), 17);
        QVERIFY(menus.Item("TransitionEffect17")->isChecked());
        QCOMPARE(menus.Item("TransitionEffect17")->text(), QStringLiteral("Move Left Right #1"));
        // Random joins the same group: checking it unchecks the effect item but keeps 17 as the
        // stored effect.
        menus.Item("RandomTransition")->trigger();
        QVERIFY(form.Transitions().RandomTransition());
        QCOMPARE(form.Transitions().TransitionEffect(), 17);
        QVERIFY(menus.Item("RandomTransition", true)->isChecked());
        QVERIFY(!menus.Item("TransitionEffect17", true)->isChecked());
        menus.Item("TransitionSound9", true)->trigger();
        QCOMPARE(form.Transitions().TransitionSound(), 9);
        QVERIFY(menus.Item("TransitionSound9")->isChecked());
        QCOMPARE(menus.Item("TransitionSound9")->text(), QStringLiteral("Chimes"));
    }

    void StoredTransitionTimesOtherThanFourAndEightHundredAreTwelveHundred_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("used");
        QTest::newRow("400") << 400 << 400;
        QTest::newRow("800") << 800 << 800;
        QTest::newRow("1200") << 1200 << 1200;
        // Any stored time other than 400, 800 or 1200 is used as 1200, zero and negative values
        // included.
        QTest::newRow("1000") << 1000 << 1200;
        QTest::newRow("0") << 0 << 1200;
        QTest::newRow("-400") << -400 << 1200;
    }

    void StoredTransitionTimesOtherThanFourAndEightHundredAreTwelveHundred()
    {
        QFETCH(int, stored);
        QFETCH(int, used);
        TShow show = OpenShow([&](TSettingsStore& settings) { settings.WriteInt("TransitionTime", stored); }, "p01.bmp");
        TMainOWForm& form = *show.Window->Form;
        QCOMPARE(form.Transitions().TransitionTime(), used);
        // Both the menu-bar and the popup copy of the item are checked.
        for (bool popup : {false, true})
            QVERIFY(form.SlideShowMenus().Item(QStringLiteral("TransitionTime%1").arg(used), popup)->isChecked());
        QCOMPARE(form.SlideShowMenus().Item("TransitionTime1200")->text(), QStringLiteral("Really Slow (1200 ms)"));
    }

    void PointerShowsAgainOnlyBeyondFivePixels()
    {
        TShow show = OpenShow({}, "p01.bmp");
        TMainOWForm& form = *show.Window->Form;
        QWidget* viewport = form.ImageEnView1->viewport();
        // Waits until the form is on screen, so full screen and cursor changes apply to a real
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SlideShow().StartSlideShow();
        QVERIFY(form.SlideShow().CursorHidden());
        QCOMPARE(viewport->cursor().shape(), Qt::BlankCursor);
        QVERIFY(QGuiApplication::overrideCursor());
        // Going full screen moves the view under the pointer, which may bring it back; the next
        // slide hides it again, from then on only the user's moves count.
        QTRY_VERIFY(form.isFullScreen());
        QCoreApplication::processEvents();
        form.SlideShow().SlideShowTimerTimer();
        QCOMPARE(viewport->cursor().shape(), Qt::BlankCursor);
        // The first move sets the anchor. Moving 5 pixels along both axes keeps the pointer
        // hidden, so each axis is measured alone; 6 along x brings it back and drops the override
        // cursor.
        QTest::mouseMove(viewport, QPoint(100, 100)); // the anchor
        QTest::mouseMove(viewport, QPoint(105, 95));
        QCOMPARE(viewport->cursor().shape(), Qt::BlankCursor);
        QTest::mouseMove(viewport, QPoint(106, 100));
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!QGuiApplication::overrideCursor());
        // Each new slide hides the pointer again and sets a new anchor.
        form.SlideShow().SlideShowTimerTimer(); // the next slide hides it again
        QCOMPARE(viewport->cursor().shape(), Qt::BlankCursor);
        form.SlideShow().StopSlideShow();
        QVERIFY(!form.SlideShow().CursorHidden());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void WhileRunningTheOpenAndControlsCommandsAreOff()
    {
        TShow show = OpenShow({}, "p01.bmp");
        TMainOWForm& form = *show.Window->Form;
        QVERIFY(form.SBtnSlideShow->isEnabled());
        QCOMPARE(form.SlideShowMenus().Item("StartSlideShow")->text(), QStringLiteral("Start Slide Show [S]"));
        QCOMPARE(form.SlideShowMenus().Item("PauseSlideShow")->text(), QStringLiteral("Pause Silde Show [P]"));
        QVERIFY(!form.SlideShowMenus().Item("PauseSlideShow")->isEnabled());
        QTest::mouseClick(form.SBtnSlideShow, Qt::LeftButton);
        QVERIFY(form.IsSlideShowRunning());
        QCOMPARE(form.SlideShowMenus().Item("StartSlideShow", true)->text(), QStringLiteral("Stop Slide Show [S]"));
        QVERIFY(form.SlideShowMenus().Item("PauseSlideShow", true)->isEnabled());
        // While the show runs, opening, closing folders, the filmstrip switch and the cursor panel
        // are disabled.
        QVERIFY(!form.SBtnOpen->isEnabled());
        QVERIFY(!form.Menus().Item("OpenFolder")->isEnabled());
        QVERIFY(!form.Menus().Item("CloseFolder")->isEnabled());
        QVERIFY(!form.Menus().Item("ThumbsVisible", true)->isEnabled());
        QVERIFY(!form.CursorPanel->isEnabled());
        form.SlideShow().PauseSlideShow(); // paused: the timer is off, the open commands come back
        QVERIFY(form.SBtnOpen->isEnabled());
        // The filmstrip switch stays off while paused; it comes back only when the show stops.
        QVERIFY(!form.Menus().Item("ThumbsVisible", true)->isEnabled());
        QTest::keyClick(KeyTarget(&form), Qt::Key_S); // the tool bar is hidden in the show
        QVERIFY(!form.IsSlideShowRunning());
        QVERIFY(form.Menus().Item("ThumbsVisible", true)->isEnabled());
        QVERIFY(form.CursorPanel->isEnabled());
    }

    void ClosingThePictureStopsTheShow()
    {
        TShow show = OpenShow({}, "p01.bmp");
        TMainOWForm& form = *show.Window->Form;
        form.SlideShow().StartSlideShow();
        // Closing the picture ends the show and leaves full screen as well.
        form.Menus().Item("Close")->trigger();
        QVERIFY(!form.IsSlideShowRunning());
        QVERIFY(!form.IsPictureLoaded());
        QVERIFY(!form.ScreenMode().FullScreen());
    }

    void ShowStartedInFullScreenEndsInFullScreenWithItsControls()
    {
        TShow show = OpenShow([](TSettingsStore& settings) { settings.WriteBool("FullScreenStatusVisible", true); },
                              "p01.bmp");
        TMainOWForm& form = *show.Window->Form;
        // Full screen before the show, with the status bar stored as visible there.
        form.ScreenMode().SetFullScreen(true, false);
        QVERIFY(form.statusBar()->isVisible());
        form.SlideShow().StartSlideShow();
        QVERIFY(!form.statusBar()->isVisible());
        // Esc stops the show but keeps the full screen that was already there, with its status bar
        // shown again.
        QTest::keyClick(KeyTarget(&form), Qt::Key_Escape);
        QVERIFY(!form.IsSlideShowRunning());
        QVERIFY(form.ScreenMode().FullScreen());
        QVERIFY(form.statusBar()->isVisible());
    }

    // The whole road as a user takes it: a folder of real pictures, "Random", S to start, the
    // caption changing at each slide as the timer steps, Esc to stop, and the window as before.
    void RandomShowRunsThroughTheFolderAndEscRestoresTheWindow()
    {
        // A real 150 ms interval, so here the timer itself steps the show.
        TFolderWindow window([](TSettingsStore& settings) {
            settings.WriteInt("SlideShowInterval", 150);
            settings.WriteBool("RandomTransition", true);
            settings.WriteInt("TransitionTime", 400);
            settings.WriteBool("StopAtStart", false);
        });
        const QStringList names = {"a.bmp", "b.png", "c.jpg", "d.bmp"};
        const QString folder = MakeColouredFolder(window, names);
        TMainOWForm& form = *window.Form;
        form.OpenPath(folder + "/a.bmp", false, false);
        TFolderWindow::WaitForListings();
        QTRY_COMPARE(form.windowTitle(), "Orvella - " + folder + "/a.bmp");
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The geometry and visible parts are recorded first, so the same values can be checked
        // after Esc.
        const QRect geometry = form.geometry();
        const bool menuShown = form.menuBar()->isVisible(), toolBarShown = form.BigControlPanel->isVisible(),
                   statusShown = form.statusBar()->isVisible(), filmstripShown = form.ThumbPageControl->isVisible();
        QVERIFY(menuShown && toolBarShown && statusShown && filmstripShown);

        window.Prompter->QueueAnswer(TModalResult::Ok); // "Begin Slide Show?"
        QSignalSpy captions(&form, &QWidget::windowTitleChanged);
        QTest::keyClick(KeyTarget(&form), Qt::Key_S);
        QCOMPARE(window.Prompter->Questions().size(), 1);
        QCOMPARE(window.Prompter->Questions().first().Notification, TNotificationPrompt::BeginSlideShow);
        QVERIFY(form.IsSlideShowRunning());
        QVERIFY(form.isFullScreen());
        QVERIFY(!form.menuBar()->isVisible());
        QVERIFY(!form.BigControlPanel->isVisible());
        QVERIFY(!form.statusBar()->isVisible());
        QVERIFY(!form.ThumbPageControl->isVisible());

        // Every slide changes the caption, through the whole folder and round to its start.
        QTRY_VERIFY_WITH_TIMEOUT(captions.size() >= names.size() + 1, 20000);
        QStringList seen;
        for (const QList<QVariant>& caption : captions)
            seen << caption.first().toString();
        for (const QString& name : names)
            QVERIFY2(seen.contains("Orvella - " + folder + "/" + name), qPrintable(seen.join('\n')));
        // No two captions in a row are the same, so each slide changed the picture.
        for (int i = 1; i < seen.size(); ++i)
            QVERIFY(seen[i] != seen[i - 1]);
        QVERIFY(form.Transitions().TransitionTime() == 400);

        QTest::keyClick(KeyTarget(&form), Qt::Key_Escape);
        QVERIFY(!form.IsSlideShowRunning());
        QVERIFY(!form.isFullScreen());
        QVERIFY(!form.ScreenMode().FullScreen());
        // Polled, because the window's size comes back only after leaving full screen is handled.
        QTRY_COMPARE(form.geometry(), geometry);
        QCOMPARE(form.menuBar()->isVisible(), menuShown);
        QCOMPARE(form.BigControlPanel->isVisible(), toolBarShown);
        QCOMPARE(form.statusBar()->isVisible(), statusShown);
        QCOMPARE(form.ThumbPageControl->isVisible(), filmstripShown);
        QVERIFY(form.SBtnOpen->isEnabled());
        QCOMPARE(form.SlideShowMenus().Item("StartSlideShow")->text(), QStringLiteral("Start Slide Show [S]"));
        QVERIFY(form.SlideShow().Hint().isEmpty());
        QVERIFY(!form.SlideShow().CursorHidden());
        QVERIFY(!window.Prompter->AskedUnexpectedly());
        // The transition running when the show stopped still ends, and the thumbnails move again.
        QTRY_VERIFY(!form.Transitions().ThumbnailsFrozen());
        QVERIFY(!form.CurrentFolderForm()->ThumbnailDisplayLocked());
    }

    void EscDuringATransitionGivesTheRotateButtonsBack()
    {
        // The longest time, so the transition is still running when Esc arrives.
        TShow show = OpenShow([](TSettingsStore& settings) { settings.WriteInt("TransitionTime", 1200); }, "p01.bmp");
        TMainOWForm& form = *show.Window->Form;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.SBtnRotateCW->isEnabled());
        form.SlideShow().StartSlideShow();
        form.SlideShow().SlideShowTimerTimer();
        QCOMPARE(form.State().FCurrentName, QStringLiteral("p02.bmp"));
        QVERIFY(form.ImageEnView1->TransitionRunning());
        // Sent to the window handle, so the key goes through the same route a real key press
        // takes.
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        QVERIFY(!form.IsSlideShowRunning());
        QTRY_VERIFY(!form.isFullScreen());
        QVERIFY(form.SBtnRotateCW->isEnabled());
        QVERIFY(form.SBtnRotateCCW->isEnabled());
        // And a click on it turns the picture (49 x 36).
        QTRY_VERIFY(form.SBtnRotateCW->isVisible());
        // A real click at the button's centre, mapped into form coordinates.
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                          form.SBtnRotateCW->mapTo(&form, form.SBtnRotateCW->rect().center()));
        // p02 is 49 x 36; turning it swaps the sides.
        QTRY_COMPARE(form.ImageEnView1->ImageSize(), QSize(36, 49));
    }

    void TransitionRunsFromTheOldToTheNewPictureAndReleasesTheThumbnails()
    {
        TShow show = OpenShow([](TSettingsStore& settings) { settings.WriteInt("TransitionTime", 400); }, "p01.bmp");
        TMainOWForm& form = *show.Window->Form;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy finished(form.ImageEnView1, &TImageView::TransitionFinished);
        // Moving to the next picture runs a transition even without a show.
        form.ShowNextPicture();
        QCOMPARE(form.State().FCurrentName, QStringLiteral("p02.bmp"));
        QVERIFY(form.ImageEnView1->TransitionRunning());
        QVERIFY(form.Transitions().ThumbnailsFrozen());
        QVERIFY(form.CurrentFolderForm()->ThumbnailDisplayLocked());
        QVERIFY(form.Transitions().TransitionSafetyTimer.isActive());
        // The safety timer is set to the transition time, so the thumbnails are released even if
        // no finish signal comes.
        QCOMPARE(form.Transitions().TransitionSafetyTimer.interval(), 400);
        // Waits up to five seconds for the 400 ms transition to finish.
        QVERIFY(finished.wait(5000));
        QVERIFY(!form.Transitions().ThumbnailsFrozen());
        QVERIFY(!form.CurrentFolderForm()->ThumbnailDisplayLocked());
        QVERIFY(!form.Transitions().TransitionSafetyTimer.isActive());
        // The rendered view matches the viewport in device pixels: its size times the pixel ratio.
        QCOMPARE(form.ImageEnView1->RenderView().size(),
                 form.ImageEnView1->viewport()->size() * form.ImageEnView1->devicePixelRatio());
    }
};

// Needs a full application, since the tests build and show widgets.
QTEST_MAIN(TestSlideShow)
#include "tst_slideshow.moc"
