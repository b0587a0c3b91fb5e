#pragma once

#include "imaging/imagestatus.h"
#include "imaging/picture.h"
#include "imaging/progress.h"

namespace orv {

/// The most frames (GIF) or pages (TIFF) a file may hold; a longer frame table is taken as
/// damaged rather than walked for ever.
inline constexpr int MaxFrameCount = 10000;

/// The failure of a write that the user stopped.
inline TImageStatus WriteAbortedStatus()
{
    return TImageStatus::Failed(QStringLiteral("Writing the picture was aborted."));
}

/// Ends the write of a single picture: a finished write reports 100 percent, and counts as
/// aborted when the progress says so by then.
inline TImageStatus FinishSingleWrite(const TImageStatus& written, const TProgress& progress)
{
    if (!written)
        return written;
    progress.Step(100);
    return progress.IsAborted() ? WriteAbortedStatus() : written;
}

/// Writes the frames in order with write(i, frame). After frame i it reports the whole number
/// part of i * 100 / n percent and stops with WriteAbortedStatus() once the progress is aborted.
template <typename WriteFn>
TImageStatus WriteEachFrame(const TFrameList& frames, const TProgress& progress, WriteFn write)
{
    if (frames.isEmpty())
        return TImageStatus::Failed(QStringLiteral("There is no picture to write."));
    const double step = 100.0 / double(frames.size());
    for (int i = 0; i < frames.size(); ++i) {
        if (TImageStatus written = write(i, frames.at(i)); !written)
            return written;
        progress.Step(int(i * step));
        if (progress.IsAborted())
            return WriteAbortedStatus();
    }
    return TImageStatus::Ok();
}

} // namespace orv
