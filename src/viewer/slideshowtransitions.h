#pragma once

#include "platform/sound/soundplayer.h"
#include "platform/sound/transitionsoundwaves.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>

namespace orv {

class TFolderViewForm;
class TImageView;
class TSettingsStore;

/// The transition that goes with every picture shown from a folder tab: which effect (chosen
/// or random), how long, which sound, and the thumbnail lists held still while it runs.
class TSlideShowTransitions : public QObject {
    Q_OBJECT

public:
    /// The folder views whose thumbnail lists stand still during a transition; the current one
    /// is painted once before.
    struct TFolderViews {
        std::function<QList<TFolderViewForm*>()> All;
        std::function<TFolderViewForm*()> Current;
    };

    TSlideShowTransitions(TImageView& viewer, TSettingsStore& settings, TFolderViews folderViews,
                          QObject* parent = nullptr);

    void ReadSettings();
    void WriteSettings();

    int TransitionEffect() const { return FTransitionEffect; }
    /// An effect item: that effect, random off.
    void SetTransitionEffect(int effect);
    bool RandomTransition() const { return FRandomTransition; }
    /// "Random": random on, the chosen effect kept for when it goes off.
    void SetRandomTransition();
    int TransitionTime() const { return FTransitionTime; }
    /// 400 and 800 stay; anything else is 1200 ms.
    void SetTransitionTime(int milliseconds);
    int TransitionSound() const { return FTransitionSound; }
    /// Numbers outside 0 to LastTransitionSound change nothing.
    void SetTransitionSound(int index);

    /// 0 when no picture was shown before; with random on, 1 to LastRandomTransitionEffect at
    /// random; else the chosen effect.
    int ChooseTransitionEffect(bool pictureShownBefore) const;
    /// Around a load of ShowPicture: before it the effect is chosen and the old view captured;
    /// after it (also after a failed load) the sound plays and the transition runs.
    void BeforeLoad();
    void AfterLoad();
    void PlayTransitionSound();
    bool TransitionRunning() const;
    /// Whether the thumbnail lists stand still now.
    bool ThumbnailsFrozen() const { return !FFrozen.isEmpty(); }

    /// Releases the thumbnail lists when the end of a transition is never reported.
    QTimer TransitionSafetyTimer;

signals:
    /// An effect, speed or sound was chosen: check marks follow.
    void SettingsChanged();

protected:
    /// No tool tips over a thumbnail list that stands still.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FreezeThumbnails();
    void UnfreezeThumbnails();
    void TransitionSafetyTimerTimer();

    TImageView& FViewer;
    TSettingsStore& FSettings;
    TFolderViews FFolderViews;
    TSoundPlayer FPlayer;
    std::array<QByteArray, LastTransitionSound + 1> FSounds;
    int FTransitionEffect = 1;
    bool FRandomTransition = false;
    int FTransitionTime = 800;
    int FTransitionSound = 1;
    int FPendingEffect = 0;
    QList<QPointer<TFolderViewForm>> FFrozen;
};

} // namespace orv
