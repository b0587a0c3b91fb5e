#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>

namespace orv {

class TFolderViewOps;
class TImageView;
class TPrompter;
class TScreenMode;
class TSettingsStore;

/// The slide show: start, the timer's step with the stop-at-start rule, pause and continue,
/// stop, full screen for the show's length, the hidden pointer, and the captions and hint of its
/// commands. States: off; running (timer on); paused (timer off, still running).
class TSlideShow : public QObject {
    Q_OBJECT

public:
    /// What the show asks of the window.
    struct THost {
        /// The current folder view, or none.
        std::function<TFolderViewOps*()> CurrentFolderView;
        /// The full path of the picture shown; empty when none is.
        std::function<QString()> CurrentPath;
        std::function<bool()> PictureShown;
        /// The save prompt; false when the user chose to stay with the edited picture.
        std::function<bool()> CheckSaveChanges;
        std::function<bool()> IsModified;
        std::function<void()> ReloadPicture;
        std::function<void()> ShowNextPicture;
        std::function<void()> ShowPreviousPicture;
        /// Floating folder windows go disabled while the show runs.
        std::function<void(bool enabled)> EnableFloatingWindows;
        /// The pointer of the current cursor tool over the viewer.
        std::function<void()> RestoreToolCursor;
        std::function<void()> RepaintWindow;
    };

    TSlideShow(TSettingsStore& settings, TPrompter& prompter, TScreenMode& screenMode, TImageView& viewer, THost host,
               QObject* parent = nullptr);
    ~TSlideShow() override;

    void ReadSettings();
    void WriteSettings();

    /// Running or paused.
    bool Running() const { return FSlideShowRunning; }
    bool Paused() const { return FSlideShowRunning && !SlideShowTimer.isActive(); }
    void StartSlideShow();
    void PauseSlideShow();
    void StopSlideShow();
    /// S and the tool button: stop a show, else start one.
    void ToggleSlideShow();
    /// One step of the timer.
    void SlideShowTimerTimer();

    bool StartAtBeginning() const { return FStartAtBeginning; }
    void SetStartAtBeginning(bool on) { FStartAtBeginning = on; }
    bool StopAtStart() const { return FStopAtStart; }
    void SetStopAtStart(bool on) { FStopAtStart = on; }
    bool PlayInReverse() const { return FPlayInReverse; }
    void SetPlayInReverse(bool on) { FPlayInReverse = on; }

    /// The window's hint while the show runs or pauses ("short|long"); empty otherwise.
    QString Hint() const { return FHint; }
    /// The start items' caption: "Start Slide Show [S]" or "Stop Slide Show [S]".
    QString StartCaption() const;
    /// The pause items' caption and check mark.
    QString PauseCaption() const { return FPauseCaption; }
    bool PauseChecked() const { return FPauseChecked; }

    bool CursorHidden() const { return FCursorHidden; }
    void HideCursor();
    void RestoreCursor();
    /// A mouse move over the viewer at a viewport point.
    void ViewerMouseMoved(const QPoint& point);

    QTimer SlideShowTimer;

signals:
    /// Captions, check marks, glyphs and the hint follow; commands are updated.
    void StateChanged();

private:
    void SetHint(const QString& hint);
    void ShowScreenCursor(bool show);

    TSettingsStore& FSettings;
    TPrompter& FPrompter;
    TScreenMode& FScreenMode;
    TImageView& FViewer;
    THost FHost;
    bool FSlideShowRunning = false;
    bool FStartAtBeginning = false;
    bool FStopAtStart = true;
    bool FPlayInReverse = false;
    QString FSlideStartPath;
    bool FFirstSlideTick = false;
    bool FWasFullScreen = false;
    bool FCursorHidden = false;
    bool FScreenCursorHidden = false;
    QPoint FCursorAnchor{-1, -1};
    QString FHint;
    QString FPauseCaption = QStringLiteral("Pause Silde Show [P]"); // until the first show
    bool FPauseChecked = false;
};

} // namespace orv
