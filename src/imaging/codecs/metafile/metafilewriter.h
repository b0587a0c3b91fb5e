#pragma once

#include "imaging/imagestatus.h"

#include <QByteArray>
#include <QImage>

namespace orv {

// Metafiles that hold one bitmap, drawn at (0, 0) in its own size; alpha is flattened onto white.

/// An enhanced metafile: header, one StretchDIBits record, end record. The frame is the
/// bitmap's size at 96 dpi.
QByteArray WriteEmfBitmap(const QImage& image);

/// A placeable Windows metafile at 96 units per inch: window origin and extent, one
/// StretchDIB record, end record. Fails for bitmaps wider or taller than 32767 pixels, which
/// its 16-bit coordinates cannot hold.
TImageStatus WriteWmfBitmap(const QImage& image, QByteArray& file);

} // namespace orv
