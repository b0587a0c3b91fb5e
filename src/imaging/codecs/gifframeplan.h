#pragma once

#include "imaging/picture.h"

#include <QImage>
#include <QList>
#include <QRect>

namespace orv {

/// One frame as a GIF file stores it: a rectangle of the logical screen, what is done with it
/// before the next frame, and its pixels, those left transparent showing what lies under them.
struct TGifPlannedFrame {
    QRect Rect;
    int Disposal = 0;   ///< 0 to 3, as a graphic control extension states it
    QImage Pixels;      ///< ARGB32 of Rect's size; alpha 0 where the frame leaves the screen as it is
};

/// The frames of a GIF file that shows exactly the given pictures, one after the other: each
/// picture is what the animation shows at that frame (as the GIF reader gives it). Where a
/// frame's parameters carry its rectangle and disposal from the file it was read from, they are
/// kept as far as the pictures allow: a rectangle grows to hold every pixel that changed, and a
/// frame is cleared away (disposal 2) when a pixel that the next picture leaves transparent
/// would otherwise show through. Pictures of other sizes lie at the top left of a screen that
/// holds them all. Frames with a transparent colour leave unchanged pixels transparent.
QList<TGifPlannedFrame> PlanGifFrames(const TFrameList& frames, QSize screen);

/// The logical screen of such a file: the size of the pictures, the largest of each side.
QSize GifScreenOf(const TFrameList& frames);

} // namespace orv
