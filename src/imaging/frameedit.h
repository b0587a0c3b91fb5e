#pragma once

#include "imaging/picture.h"

#include <functional>

namespace orv {

/// A change of a picture's geometry that does not depend on which frame it is applied to: a
/// quarter turn, a half turn, a flip.
using TFrameEdit = std::function<QImage(const QImage&)>;

/// Applies edit to every frame of an animation (or page of a file) alike, so that a save writes
/// what the user sees on every frame, not on the shown one alone. Each frame is a picture of the
/// whole logical screen (as the GIF reader gives it); its parameters follow the edit: width and
/// height, and the frame's rectangle on the screen (GifFrameRect) is moved where edit puts those
/// pixels, so a turned animation keeps its frame offsets, disposal and loop count. The viewer
/// calls it for an edit of the shown picture when frames are held, and keeps the result as its
/// frames (the shown frame then equals edit of what it showed).
TFrameList ApplyToEveryFrame(const TFrameList& frames, const TFrameEdit& edit);

} // namespace orv
