/*
 * Runs the slide show: a QTimer moves the host to the next or previous picture on each tick, while
 * TScreenMode is switched to full screen and the pointer is hidden. Start, continue after a pause,
 * and stop go through the host, where CheckSaveChanges may keep the user on an edited picture, and
 * each emits StateChanged so the window can re-read the captions, the hint and the pause state.
 * The pointer is hidden in two layers: the viewer viewport's cursor and an application-wide
 * override cursor that is set at most once, as tracked by FScreenCursorHidden.
 */
#include "viewer/slideshow.h"

#include "core/prompter.h"
#include "core/settingsstore.h"
#include "folders/folderviewops.h"
#include "viewer/notificationdlg.h"
#include "viewer/screenmode.h"
#include "widgets/imageview.h"

#include <QGuiApplication>

namespace orv {

namespace {

// Each hint holds a short and a long text separated by '|'.
const QString RunningHint = QStringLiteral("Slide Show Running|Slide Show Running (Press [P] to Pause or [S] to Stop)");
const QString PausedHint = QStringLiteral("Slide Show Paused|Slide Show Paused (Press [P] to Continue)");
const QString PauseCaptionText = QStringLiteral("Pause Slide Show [P]");
const QString ContinueCaptionText = QStringLiteral("Continue Slide Show [P]");
constexpr int CursorSlack = 5; // pixels the pointer may move before it shows again

} // namespace

TSlideShow::TSlideShow(TSettingsStore& settings, TPrompter& prompter, TScreenMode& screenMode, TImageView& viewer,
                       THost host, QObject* parent)
    : QObject(parent), FSettings(settings), FPrompter(prompter), FScreenMode(screenMode), FViewer(viewer),
      FHost(std::move(host))
{
    SlideShowTimer.setObjectName(QStringLiteral("SlideShowTimer"));
    connect(&SlideShowTimer, &QTimer::timeout, this, &TSlideShow::SlideShowTimerTimer);
}

TSlideShow::~TSlideShow()
{
    // Restores the override cursor if a running show still holds it, so the application is not
    // left with a blank pointer.
    ShowScreenCursor(true);
}

void TSlideShow::ReadSettings()
{
    // A stored interval of 0 or below is raised to 1 ms.
    SlideShowTimer.setInterval(std::max(1, FSettings.ReadInt("SlideShowInterval")));
    FStartAtBeginning = FSettings.ReadBool("StartAtBeginning");
    FStopAtStart = FSettings.ReadBool("StopAtStart");
    FPlayInReverse = FSettings.ReadBool("PlayInReverse");
}

void TSlideShow::WriteSettings()
{
    FSettings.WriteInt("SlideShowInterval", SlideShowTimer.interval());
    FSettings.WriteBool("StartAtBeginning", FStartAtBeginning);
    FSettings.WriteBool("StopAtStart", FStopAtStart);
    FSettings.WriteBool("PlayInReverse", FPlayInReverse);
}

QString TSlideShow::StartCaption() const
{
    return FSlideShowRunning ? QStringLiteral("Stop Slide Show [S]") : QStringLiteral("Start Slide Show [S]");
}

void TSlideShow::ToggleSlideShow()
{
    if (FSlideShowRunning)
        StopSlideShow();
    else
        StartSlideShow();
}

void TSlideShow::StartSlideShow()
{
    TFolderViewOps* view = FHost.CurrentFolderView();
    if (!view || view->GetCount() < 1 || SlideShowTimer.isActive())
        return;
    // The prompt comes before CheckSaveChanges; refusing either one leaves everything as it was.
    if (TNotificationDlg::IsPromptEnabled(FSettings, QStringLiteral("ShowSlideShowPrompt"))
        && FPrompter.AskNotification(TNotificationPrompt::BeginSlideShow) != TModalResult::Ok)
        return;
    if (!FHost.CheckSaveChanges())
        return;
    FSlideShowRunning = true;
    SetHint(RunningHint);
    FPauseCaption = PauseCaptionText;
    FPauseChecked = false;
    // With StopAtStart the show ends when it returns to this path; the path is empty when no
    // picture is shown.
    FSlideStartPath = FHost.PictureShown() ? FHost.CurrentPath() : QString();
    // The first tick is exempt because the start path is still current then.
    FFirstSlideTick = true;
    // Remembered so that StopSlideShow can return to the mode the user had before.
    FWasFullScreen = FScreenMode.FullScreen();
    FScreenMode.SetFullScreen(true, true); // no question while the show runs; every part hidden
    // With StartAtBeginning, or when no picture is shown, the show begins at the first picture, or
    // at the last when played in reverse.
    if (FStartAtBeginning || !FHost.PictureShown()) {
        if (FPlayInReverse)
            view->GoLast();
        else
            view->GoFirst();
    }
    SlideShowTimer.start();
    if (FHost.EnableFloatingWindows)
        FHost.EnableFloatingWindows(false);
    emit StateChanged();
    HideCursor();
}

void TSlideShow::SlideShowTimerTimer()
{
    if (!FSlideShowRunning)
        return;
    // The check comes before the move, so when a later tick finds the start picture current again,
    // the show stops instead of moving on, and the start picture has been shown for one full
    // interval.
    if (FStopAtStart && !FFirstSlideTick && FHost.CurrentPath() == FSlideStartPath) {
        StopSlideShow();
        return;
    }
    if (FPlayInReverse)
        FHost.ShowPreviousPicture();
    else
        FHost.ShowNextPicture();
    if (FScreenMode.FullScreen())
        HideCursor();
    FFirstSlideTick = false;
}

void TSlideShow::PauseSlideShow()
{
    if (!FSlideShowRunning)
        return;
    // An active timer means the show is playing, so this pauses it; otherwise it continues, but
    // only if CheckSaveChanges lets the shown picture go.
    if (SlideShowTimer.isActive()) {
        FPauseCaption = ContinueCaptionText;
        FPauseChecked = true;
        SlideShowTimer.stop();
        SetHint(PausedHint);
        RestoreCursor();
    } else if (FHost.CheckSaveChanges()) {
        if (FHost.IsModified())
            FHost.ReloadPicture(); // the edits made while paused are dropped
        FPauseCaption = PauseCaptionText;
        FPauseChecked = false;
        SlideShowTimer.start();
        SetHint(RunningHint);
        HideCursor();
    }
    // Emitted even when continuing was refused.
    emit StateChanged();
}

void TSlideShow::StopSlideShow()
{
    if (FSlideShowRunning) {
        FSlideShowRunning = false;
        FPauseCaption = PauseCaptionText;
        FPauseChecked = false;
        SlideShowTimer.stop();
        // The mode is touched only if the show is still in full screen; with prompt set to false,
        // the full-screen parts are applied again without a question.
        if (FScreenMode.FullScreen()) {
            if (FWasFullScreen)
                FScreenMode.SetFullScreen(true, false); // the full-screen controls come back
            else
                FScreenMode.SetFullScreen(false, true);
        }
        SetHint(QString());
        RestoreCursor();
    }
    // This also runs when no show was running, so Stop re-enables floating windows whenever a
    // picture and a folder view exist.
    if (FHost.PictureShown() && FHost.CurrentFolderView() && FHost.EnableFloatingWindows)
        FHost.EnableFloatingWindows(true);
    emit StateChanged();
}

void TSlideShow::SetHint(const QString& hint)
{
    FHint = hint;
}

void TSlideShow::ShowScreenCursor(bool show)
{
    // Keeps set and restore of the override cursor paired, since Qt stacks override cursors and a
    // second set would need a second restore.
    if (show == !FScreenCursorHidden)
        return;
    FScreenCursorHidden = !show;
    if (show)
        QGuiApplication::restoreOverrideCursor();
    else
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

void TSlideShow::HideCursor()
{
    FCursorHidden = true;
    // The point (-1, -1) means no anchor yet; the next mouse move only sets it.
    FCursorAnchor = QPoint(-1, -1);
    FViewer.viewport()->setCursor(Qt::BlankCursor);
    ShowScreenCursor(false);
}

void TSlideShow::RestoreCursor()
{
    if (!FCursorHidden && FHost.RepaintWindow)
        FHost.RepaintWindow();
    FCursorHidden = false;
    FViewer.viewport()->unsetCursor();
    if (FHost.RestoreToolCursor)
        FHost.RestoreToolCursor();
    ShowScreenCursor(true);
    FCursorAnchor = QPoint(-1, -1);
}

void TSlideShow::ViewerMouseMoved(const QPoint& point)
{
    if (!FCursorHidden)
        return;
    if (FCursorAnchor == QPoint(-1, -1)) {
        FCursorAnchor = point; // the first move after hiding only sets the anchor
        return;
    }
    // Example: with the anchor at (100,100), a move to (104,97) keeps the pointer hidden, and a
    // move to (106,100) shows it.
    if (std::abs(point.x() - FCursorAnchor.x()) <= CursorSlack && std::abs(point.y() - FCursorAnchor.y()) <= CursorSlack)
        return;
    FViewer.viewport()->unsetCursor();
    if (FHost.RestoreToolCursor)
        FHost.RestoreToolCursor();
    ShowScreenCursor(true);
    // FCursorHidden stays true, so later moves only move the anchor, and the next tick's
    // HideCursor hides the pointer again.
    FCursorAnchor = point;
}

} // namespace orv
