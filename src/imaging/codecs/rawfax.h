#pragma once

#include "imaging/imagestatus.h"
#include "imaging/ioparams.h"

#include <QByteArray>
#include <QImage>

namespace orv {

/// Raw Group 3 fax data, as fax programs store ".fax" files (no TIFF header): 1728 pixels wide and
/// as many rows as the data decodes to. The parameters are filled in; the page only when image
/// is given. Refused when no coding reads it with at most one damaged row in ten.
TImageStatus ReadRawFax(const QByteArray& data, QImage* image, TIOParams& params);

} // namespace orv
