#pragma once

#include "imaging/picture.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace orv {

/// The frames of the shown picture (pages of a multi-page TIFF, frames of an animated GIF) and
/// the GIF animation timer.
class TFrameAnimator : public QObject {
    Q_OBJECT

public:
    /// What decides whether the animation runs, asked at every step.
    struct TConditions {
        std::function<bool()> AnimateGif;
        std::function<bool()> SlideShowRunning;
        std::function<bool()> PictureLoaded;
        std::function<bool()> Modified;
    };

    explicit TFrameAnimator(TConditions conditions, QObject* parent = nullptr);

    const TFrameList& Frames() const { return FFrames; }
    int FramePos() const { return FFramePos; }
    /// The animation has advanced at least once since the picture was loaded.
    bool Animating() const { return FAnimating; }
    bool TimerActive() const { return GifAniTimer.isActive(); }

    /// Reads every frame of a GIF or TIFF file with two or more; frames that fail are skipped,
    /// and a file with one readable frame counts as a single picture. For a GIF that may
    /// animate, shows frame 0 and starts the timer. progress gets percentages, then 0.
    void LoadFrames(const QString& path, const std::function<void(int)>& progress = {});
    void Clear();
    /// The edited bitmap replaces the shown frame's, so a save of every frame writes it.
    void SetCurrentFrameImage(const QImage& image);
    /// Starts or stops the animation timer after its conditions changed (GIF animation switched).
    void UpdateTimer();

    /// Whether a page step of delta (+1 or -1) is possible now.
    bool CanStepPage(int delta) const;
    /// Steps to the next or previous page; the frame to show, or nullptr.
    const TPicture* StepPage(int delta);

    /// The timer interval of a frame: its delay in hundredths of a second, 50 ms to 10 s.
    static int IntervalOf(const TPicture& frame);

    QTimer GifAniTimer;

signals:
    /// A frame is to be shown in the viewer.
    void FrameShown(const TPicture& frame);
    /// The animation state changed (started, stepped, stopped): page controls and texts follow.
    void StateChanged();

private:
    void GifAniTimerTimer();
    bool MayAnimate() const;

    TConditions FConditions;
    TFrameList FFrames;
    int FFramePos = -1;
    bool FAnimating = false;
    bool FIsGif = false;
};

/// A GIF frame without a transparent colour shows no alpha channel.
void DropGifAlphaUnlessTransparent(TPicture& picture);

} // namespace orv
