#pragma once

#include <QByteArray>
#include <QString>

namespace orv {

/// Sounds are numbered 0 ("None") to this one ("Projector").
inline constexpr int LastTransitionSound = 10;

/// The menu text of a sound number ("Click #1"); empty outside 0 to LastTransitionSound.
QString TransitionSoundName(int index);

/// The sound as a complete WAV file (16-bit mono PCM), synthesised by our own code; empty for
/// 0 ("None") and for numbers outside 1 to LastTransitionSound. The same number always gives
/// the same bytes.
QByteArray TransitionSoundWave(int index);

} // namespace orv
