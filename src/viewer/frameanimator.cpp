/*
 * Holds the frames of a multi-frame GIF or TIFF and runs GIF animation with a single-shot-free
 * repeating timer. LoadFrames reads the header, loads and normalises every frame, and for a GIF
 * that may animate shows frame 0 and starts the timer; each tick then advances the frame position
 * cyclically and emits FrameShown and StateChanged. The conditions are callbacks asked at each
 * decision, so UpdateTimer must be called when they change outside a tick. Page stepping works
 * only while the timer is idle, which leaves TIFF pages, and GIF frames with animation off, to
 * manual stepping.
 */
#include "viewer/frameanimator.h"

#include "core/textroutines.h"
#include "imaging/imageio.h"

namespace orv {

namespace {

const QString GifFormat = QStringLiteral("GIF");
const QString TiffFormat = QStringLiteral("TIFF");

} // namespace

void DropGifAlphaUnlessTransparent(TPicture& picture)
{
    // Only a GIF whose parameters report no transparent colour loses its alpha channel; converting
    // to RGB32 leaves a fully opaque image.
    if (picture.Params.Format == GifFormat && !picture.Params.GifTransparent && picture.Image.hasAlphaChannel())
        picture.Image = picture.Image.convertToFormat(QImage::Format_RGB32);
}

TFrameAnimator::TFrameAnimator(TConditions conditions, QObject* parent)
    : QObject(parent), FConditions(std::move(conditions))
{
    GifAniTimer.setObjectName(QStringLiteral("GifAniTimer"));
    connect(&GifAniTimer, &QTimer::timeout, this, &TFrameAnimator::GifAniTimerTimer);
}

int TFrameAnimator::IntervalOf(const TPicture& frame)
{
    return FrameDelayToMilliseconds(frame.Params.FrameDelay);
}

bool TFrameAnimator::MayAnimate() const
{
    return FConditions.AnimateGif() && !FConditions.SlideShowRunning() && !FConditions.Modified();
}

void TFrameAnimator::Clear()
{
    GifAniTimer.stop();
    FFrames.clear();
    // Clear sets the position to 0, not the -1 it starts at, so any later use finds a valid index
    // once frames are loaded.
    FFramePos = 0;
    FAnimating = false;
    FIsGif = false;
}

void TFrameAnimator::LoadFrames(const QString& path, const std::function<void(int)>& progress)
{
    Clear();
    TIOParams header;
    // An unreadable header, another format or a single image leaves the frame list empty, and the
    // caller shows the file as an ordinary picture.
    if (!ReadPictureHeader(path, header) || (header.Format != GifFormat && header.Format != TiffFormat)
        || header.ImageCount < 2)
        return;
    FIsGif = header.Format == GifFormat;
    TProgress report;
    report.Report = progress;
    // A failed load drops any frames read so far rather than keeping a partial list.
    if (!orv::LoadFrames(path, FFrames, report))
        FFrames.clear();
    for (TPicture& frame : FFrames) {
        DropGifAlphaUnlessTransparent(frame);
        frame.Params.Width = frame.Image.width();
        frame.Params.Height = frame.Image.height();
    }
    // The final 0 resets the caller's progress display once loading ends.
    if (progress)
        progress(0);
    // One readable frame counts as a single picture, so the list is emptied and no page controls
    // appear.
    if (FFrames.size() == 1)
        FFrames.clear();
    // TIFF pages stay loaded for page stepping but never animate.
    if (FFrames.isEmpty() || !FIsGif)
        return;
    if (MayAnimate()) {
        emit FrameShown(FFrames[FFramePos]);
        GifAniTimer.setInterval(IntervalOf(FFrames[FFramePos]));
        GifAniTimer.start();
    }
    emit StateChanged();
}

void TFrameAnimator::GifAniTimerTimer()
{
    // During a slide show the tick is skipped without stopping the timer, so the animation carries
    // on once the slide show ends.
    if (FConditions.SlideShowRunning())
        return;
    if (!FConditions.AnimateGif() || !FConditions.PictureLoaded() || FFrames.isEmpty()) {
        GifAniTimer.stop();
        emit StateChanged();
        return;
    }
    // The position wraps: with 3 frames, position 2 goes to 0.
    FFramePos = (FFramePos + 1) % FFrames.size();
    FAnimating = true;
    emit FrameShown(FFrames[FFramePos]);
    // The new frame's own delay decides when the next tick comes.
    GifAniTimer.setInterval(IntervalOf(FFrames[FFramePos]));
    emit StateChanged();
}

void TFrameAnimator::UpdateTimer()
{
    const bool animate = FIsGif && FFrames.size() > 1 && MayAnimate();
    // When the timer is already in the wanted state nothing is done and no StateChanged is
    // emitted.
    if (animate == GifAniTimer.isActive())
        return;
    if (animate) {
        GifAniTimer.setInterval(IntervalOf(FFrames[FFramePos]));
        GifAniTimer.start();
    } else {
        GifAniTimer.stop();
    }
    emit StateChanged();
}

bool TFrameAnimator::CanStepPage(int delta) const
{
    if (GifAniTimer.isActive() || FConditions.SlideShowRunning() || FFrames.size() < 2)
        return false;
    // For example, at position 0 a delta of -1 gives target -1 and is refused; at the last frame
    // +1 is refused.
    const int target = FFramePos + delta;
    return target >= 0 && target < FFrames.size();
}

const TPicture* TFrameAnimator::StepPage(int delta)
{
    if (!CanStepPage(delta))
        return nullptr;
    FFramePos += delta;
    // A manual step marks the animation as not advancing, until a later tick sets it again.
    FAnimating = false;
    emit StateChanged();
    return &FFrames[FFramePos];
}

void TFrameAnimator::SetCurrentFrameImage(const QImage& image)
{
    // The range check covers an empty list, where the position can still be 0.
    if (FFramePos >= 0 && FFramePos < FFrames.size())
        FFrames[FFramePos].Image = image;
}

} // namespace orv
