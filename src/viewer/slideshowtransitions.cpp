/*
 * Holds the transition settings (effect, random choice, length and sound) and runs one transition
 * around each picture load. BeforeLoad picks the effect and has the viewer capture the old image;
 * AfterLoad plays the sound and starts the effect. While an effect runs, every folder view's
 * thumbnail display is locked and its tool tips are swallowed. The viewer's TransitionFinished
 * signal releases them, and TransitionSafetyTimer releases them if that signal does not come.
 * Setters keep values in range and emit SettingsChanged.
 */
#include "viewer/slideshowtransitions.h"

#include "core/settingsstore.h"
#include "folders/folderviewform.h"
#include "imaging/transitions/transitionframe.h"
#include "widgets/imageview.h"
#include "widgets/thumbnailstrip.h"

#include <QEvent>
#include <QRandomGenerator>
#include <QToolTip>

namespace orv {

TSlideShowTransitions::TSlideShowTransitions(TImageView& viewer, TSettingsStore& settings, TFolderViews folderViews,
                                             QObject* parent)
    : QObject(parent), FViewer(viewer), FSettings(settings), FFolderViews(std::move(folderViews))
{
    // Made once and kept in memory for the window's lifetime.
    for (int index = 0; index <= LastTransitionSound; ++index)
        FSounds[size_t(index)] = TransitionSoundWave(index);
    TransitionSafetyTimer.setObjectName(QStringLiteral("TransitionSafetyTimer"));
    connect(&TransitionSafetyTimer, &QTimer::timeout, this, &TSlideShowTransitions::TransitionSafetyTimerTimer);
    connect(&FViewer, &TImageView::TransitionFinished, this, [this] {
        UnfreezeThumbnails();
        TransitionSafetyTimer.stop();
    });
}

void TSlideShowTransitions::ReadSettings()
{
    const int effect = FSettings.ReadInt("ImageTransitionEffect");
    // An out-of-range stored effect keeps the current one, which is 1 before any value was read.
    if (effect >= 0 && effect <= LastTransitionEffect)
        FTransitionEffect = effect;
    FRandomTransition = FSettings.ReadBool("RandomTransition");
    // Going through the setters clamps stored values: a stored time such as 0 or 500 becomes 1200,
    // and an out-of-range sound keeps the current one.
    SetTransitionTime(FSettings.ReadInt("TransitionTime"));
    SetTransitionSound(FSettings.ReadInt("ImageTransitionSound"));
    emit SettingsChanged();
}

void TSlideShowTransitions::WriteSettings()
{
    FSettings.WriteInt("ImageTransitionEffect", FTransitionEffect);
    FSettings.WriteBool("RandomTransition", FRandomTransition);
    FSettings.WriteInt("TransitionTime", FTransitionTime);
    FSettings.WriteInt("ImageTransitionSound", FTransitionSound);
}

void TSlideShowTransitions::SetTransitionEffect(int effect)
{
    if (effect < 0 || effect > LastTransitionEffect)
        return;
    FTransitionEffect = effect;
    FRandomTransition = false;
    emit SettingsChanged();
}

void TSlideShowTransitions::SetRandomTransition()
{
    FRandomTransition = true;
    emit SettingsChanged();
}

void TSlideShowTransitions::SetTransitionTime(int milliseconds)
{
    FTransitionTime = milliseconds == 400 || milliseconds == 800 ? milliseconds : 1200;
    emit SettingsChanged();
}

void TSlideShowTransitions::SetTransitionSound(int index)
{
    if (index < 0 || index > LastTransitionSound)
        return;
    FTransitionSound = index;
    emit SettingsChanged();
}

int TSlideShowTransitions::ChooseTransitionEffect(bool pictureShownBefore) const
{
    if (!pictureShownBefore)
        return 0;
    if (FRandomTransition)
        return QRandomGenerator::global()->bounded(1, LastRandomTransitionEffect + 1);
    return FTransitionEffect;
}

void TSlideShowTransitions::BeforeLoad()
{
    FPendingEffect = ChooseTransitionEffect(FViewer.HasImage());
    // Effect 0 means a plain swap, so nothing is captured.
    if (FPendingEffect != 0)
        FViewer.CaptureTransitionStart();
}

void TSlideShowTransitions::AfterLoad()
{
    // The sound plays before the check below, so it is heard even when no effect runs, as after
    // the first picture.
    PlayTransitionSound();
    // Clearing the pending effect means an AfterLoad without a fresh BeforeLoad runs no
    // transition.
    const int effect = std::exchange(FPendingEffect, 0);
    if (effect == 0)
        return;
    FreezeThumbnails();
    FViewer.RunTransition(effect, FTransitionTime);
}

void TSlideShowTransitions::PlayTransitionSound()
{
    if (FTransitionSound > 0)
        FPlayer.Play(FSounds[size_t(FTransitionSound)]);
}

bool TSlideShowTransitions::TransitionRunning() const
{
    return FViewer.TransitionRunning();
}

void TSlideShowTransitions::FreezeThumbnails()
{
    UnfreezeThumbnails(); // a transition cut short by the next one
    TFolderViewForm* current = FFolderViews.Current ? FFolderViews.Current() : nullptr;
    if (current && current->isVisible())
        current->ThumbView->repaint();
    const QList<TFolderViewForm*> views = FFolderViews.All ? FFolderViews.All() : QList<TFolderViewForm*>();
    for (TFolderViewForm* view : views) {
        view->LockThumbnailDisplay();
        view->ThumbView->installEventFilter(this);
        FFrozen << view;
    }
    if (!FFrozen.isEmpty())
        QToolTip::hideText();
    // The timer repeats at the transition length, for example every 800 ms, until a tick finds the
    // viewer idle.
    TransitionSafetyTimer.setInterval(FTransitionTime);
    TransitionSafetyTimer.start();
}

void TSlideShowTransitions::UnfreezeThumbnails()
{
    // The list is emptied before the loop, so ThumbnailsFrozen is already false while views
    // unlock, and a second call does nothing.
    for (const QPointer<TFolderViewForm>& view : std::exchange(FFrozen, {})) {
        if (!view)
            continue; // closed meanwhile
        view->ThumbView->removeEventFilter(this);
        view->UnlockThumbnailDisplay();
    }
}

void TSlideShowTransitions::TransitionSafetyTimerTimer()
{
    // Still running: this tick keeps the lists frozen and waits for the next one.
    if (FViewer.TransitionRunning())
        return;
    TransitionSafetyTimer.stop();
    UnfreezeThumbnails();
}

bool TSlideShowTransitions::eventFilter(QObject* watched, QEvent* event)
{
    // Only tool-tip events are swallowed; every other event reaches the thumbnail list as usual.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace orv
