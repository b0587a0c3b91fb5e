/*
 * Rejects header dimensions before anything is allocated: a side of zero or less fails first, then
 * a side over MaxPictureSide or an area over MaxPicturePixels.
 */
#include "imaging/imagelimits.h"

namespace orv {

TImageStatus CheckPictureDimensions(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        return TImageStatus::Failed(QStringLiteral("The picture has no pixels (%1 x %2).").arg(width).arg(height));
    if (width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels)
        return TImageStatus::Failed(
            QStringLiteral("The picture is too large to open (%1 x %2 pixels).").arg(width).arg(height));
    return TImageStatus::Ok();
}

} // namespace orv
