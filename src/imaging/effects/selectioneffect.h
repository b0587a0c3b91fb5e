#pragma once

#include <QImage>
#include <QRect>

#include <functional>

namespace orv {

/// An effect as the editing commands pass it around: a pure function of the picture.
using TEffect = std::function<QImage(const QImage&)>;

/// The smallest rectangle holding every selected (non-zero) pixel of a selection mask.
QRect SelectionBounds(const QImage& mask);

/// effect applied only inside a selection: mask is a Grayscale8 picture of the picture's size,
/// 0 outside, 255 inside, values between blend. The effect sees the part of the picture around
/// the selection's bounds with margin pixels of context (for blurs and distortions). A null or
/// empty mask applies the effect to the whole picture; so does an effect that changes the
/// part's size.
QImage ApplyInSelection(const QImage& image, const QImage& mask, const TEffect& effect, int margin = 0);

} // namespace orv
