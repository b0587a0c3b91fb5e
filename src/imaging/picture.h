#pragma once

#include "imaging/ioparams.h"

#include <QImage>
#include <QList>

namespace orv {

/// A bitmap with the parameters of the file it came from or will go to.
struct TPicture {
    QImage Image;
    TIOParams Params;
};

/// The frames of an animated GIF or the pages of a multi-page TIFF; empty for a single picture.
using TFrameList = QList<TPicture>;

} // namespace orv
