#pragma once

#include <QColor>

namespace orv {

/// A stored colour number: 0x00BBGGRR for an RGB colour, or 0x80000000 plus a system colour
/// index, which maps to the desktop palette's role of that colour (15 is the button face).
QColor ColorFromNumber(qint32 number);
/// The number an RGB colour is stored as.
qint32 NumberFromColor(const QColor& color);

/// "BackGroundColor"'s default, the system button-face colour.
inline constexpr qint32 ButtonFaceColorNumber = qint32(0x8000000F);

} // namespace orv
