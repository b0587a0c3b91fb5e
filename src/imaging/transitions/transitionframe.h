#pragma once

#include <QImage>
#include <QString>

namespace orv {

/// Effect numbers run from 0 ("None") to this one ("Expand From Corner").
inline constexpr int LastTransitionEffect = 38;
/// A random choice never goes past this effect: the later ones are chosen by hand only.
inline constexpr int LastRandomTransitionEffect = 29;

/// The menu text of an effect number ("Cross Dissolve"); empty outside 0 to LastTransitionEffect.
QString TransitionEffectName(int effect);

/// One frame of a transition from the picture `from` to the picture `to` after `progress` (0 to 1)
/// of its time. Progress 0 or less gives `from`, 1 or more gives `to`. Both pictures are views
/// of the same size; `from` is fitted to the size of `to` otherwise. An unknown effect number
/// cuts at once, like effect 0.
QImage TransitionFrame(int effect, const QImage& from, const QImage& to, double progress);

/// The same frame drawn into `frame`, which is allocated only when its size or format does not
/// match `to` yet: a running transition reuses one buffer for all of its frames. `from` and `to`
/// should be 32-bit pictures of the same size (a mismatch costs a conversion per frame).
void RenderTransitionFrame(int effect, const QImage& from, const QImage& to, double progress, QImage& frame);

} // namespace orv
