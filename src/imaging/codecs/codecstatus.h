#pragma once

#include "imaging/imagestatus.h"

namespace orv {

// The error texts that every codec of ours gives in the same words.

/// "The PCX picture cannot be read: the file is truncated."
inline TImageStatus CorruptPicture(const QString& format, const QString& reason)
{
    return TImageStatus::Failed(QStringLiteral("The %1 picture cannot be read: %2.").arg(format, reason));
}

inline TImageStatus NoSuchFrame(int frameIndex)
{
    return TImageStatus::Failed(QStringLiteral("The file has no picture number %1.").arg(frameIndex + 1));
}

inline TImageStatus OutOfMemory(int width, int height)
{
    return TImageStatus::Failed(QStringLiteral("Not enough memory for a %1 x %2 picture.").arg(width).arg(height));
}

inline TImageStatus NothingToSave()
{
    return TImageStatus::Failed(QStringLiteral("There is no picture to save."));
}

inline TImageStatus ReadingAborted()
{
    return TImageStatus::Failed(QStringLiteral("Reading was aborted."));
}

} // namespace orv
