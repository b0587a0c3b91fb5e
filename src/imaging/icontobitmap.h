#pragma once

class QIcon;
class QImage;
class QPixmap;

namespace orv {

/// Sizes the bitmap to 16 x 16 pixels (transparent) and draws the icon's 16-pixel form at its
/// top left corner, for menu images. Does nothing without a bitmap.
void IconToBitmap(const QIcon& icon, QImage* bitmap);
void IconToBitmap(const QIcon& icon, QPixmap* bitmap);

} // namespace orv
