/*
 * Runs libtiff on a QIODevice through client callbacks that read, write, seek and size the device
 * from where it stood at open, so a TIFF may start partway into a stream. Error and warning
 * handlers keep the first error's text and count the rest in TTiffMessages, where Failure() and
 * MessageCount() read them. The constructor installs the handlers and a memory cap, then opens,
 * and the destructor closes the handle only if opening succeeded.
 */
#include "imaging/codecs/tifffile.h"

#include "imaging/imagelimits.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace orv {

namespace {

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    return tmsize_t(static_cast<TTiffStream*>(handle)->Device->read(static_cast<char*>(buffer), size));
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size)
{
    return tmsize_t(static_cast<TTiffStream*>(handle)->Device->write(static_cast<const char*>(buffer), size));
}

// Offsets are relative to Base both ways: with Base 100, a SEEK_SET to 8 moves the device to 108
// and returns 8. A target before Base gives -1.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    const TTiffStream& stream = *static_cast<TTiffStream*>(handle);
    qint64 target = stream.Base + qint64(offset);
    if (whence == SEEK_CUR)
        target = stream.Device->pos() + qint64(offset);
    else if (whence == SEEK_END)
        target = stream.Device->size() + qint64(offset);
    // A reader has nothing past the end; asking the device would only make it complain.
    const bool pastEnd = target > stream.Device->size() && !stream.Device->isWritable();
    if (target < stream.Base || pastEnd || !stream.Device->seek(target))
        return toff_t(-1);
    return toff_t(target - stream.Base);
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    const TTiffStream& stream = *static_cast<TTiffStream*>(handle);
    return toff_t(std::max<qint64>(0, stream.Device->size() - stream.Base));
}

// Returning 0 refuses memory mapping, so libtiff reads everything through ReadProc.
int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// The name libtiff puts in front of some of its messages.
constexpr char StreamName[] = "picture";

int KeepFirstError(TIFF*, void* userData, const char*, const char* format, va_list args)
{
    auto& messages = *static_cast<TTiffMessages*>(userData);
    if (messages.Errors++ == 0) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        QString& error = messages.FirstError;
        error = QString::fromLocal8Bit(text);
        // sizeof StreamName counts the terminating zero, so removing it plus one takes exactly the
        // name, its colon and its space.
        if (error.startsWith(QLatin1String(StreamName) + QLatin1String(": ")))
            error.remove(0, qsizetype(sizeof StreamName) + 1);
    }
    // Returning 1 marks the message handled, so libtiff does not pass it on to its global handler.
    return 1;
}

int CountWarning(TIFF*, void* userData, const char*, const char*, va_list)
{
    ++static_cast<TTiffMessages*>(userData)->Warnings;
    return 1;
}

} // namespace

TTiffFile::TTiffFile(QIODevice& device, const char* mode) : FStream{&device, device.pos()}
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepFirstError, &FMessages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, CountWarning, &FMessages);
    // No single libtiff allocation may exceed four bytes for each pixel of the largest picture
    // allowed.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(MaxPicturePixels) * 4);
    FTiff = TIFFClientOpenExt(StreamName, mode, &FStream, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                              MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
}

TTiffFile::~TTiffFile()
{
    if (FTiff)
        TIFFClose(FTiff);
}

} // namespace orv
