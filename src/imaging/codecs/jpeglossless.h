#pragma once

#include "imaging/imagestatus.h"
#include "imaging/orientation.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orv {

// Quarter turns and mirrors of JPEG pictures done on their compressed blocks (TurboJPEG's
// transforms, as jpegtran does them): no generation loss, and the file stays the size it was.

/// jpeg turned by turn. Fails when the turn cannot be done without loss: a side that moves is
/// not whole MCU blocks, or the file is damaged. The segments before the first scan are kept;
/// the entropy coding follows progressive.
TImageStatus TransformJpeg(const QByteArray& jpeg, TOrientation turn, bool progressive, QByteArray& turned);

/// Saves the JPEG file at source, made upright and then turned by edits, into target (a JPEG
/// name), without decoding it: its own orientation and the edits as one turn, the orientation
/// reset to 1, every other segment kept (see MakeJpegMetadataUpright()). The target is replaced
/// only once the whole file is made. Nothing (std::nullopt) when the save cannot be done this
/// way: the caller then encodes the picture anew.
std::optional<TImageStatus> SaveJpegTurned(const QString& source, TOrientation edits, const QString& target);

} // namespace orv
