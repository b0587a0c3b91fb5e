#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

namespace orv {

class TImageView;

/// What the magnifier shows for a pointer at viewPoint of the viewer: the rectangle of
/// (client width div level) by (client height div level) viewer pixels centred there, in picture
/// pixels (corners inclusive), with the background colour where it reaches past the picture and
/// the picture's alpha kept when it has one.
QImage MagnifierBitmap(const TImageView& viewer, QPoint viewPoint, QSize magnifierClient, int level);

} // namespace orv
