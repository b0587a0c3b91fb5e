#pragma once

#include "imaging/imagestatus.h"

#include <QIODevice>
#include <QString>

#include <tiffio.h>

namespace orv {

// libtiff on a QIODevice, shared by the TIFF codec's readers and writers.

/// Where libtiff reads and writes: the device, from where it stood when the file was opened.
struct TTiffStream {
    QIODevice* Device = nullptr;
    qint64 Base = 0;
};

/// What libtiff said while a file was open: its first error, and how many errors and warnings.
struct TTiffMessages {
    QString FirstError;
    int Errors = 0;
    int Warnings = 0;
};

/// One open libtiff handle on a device, whose messages are kept for the error text (Failure())
/// instead of going to the console.
class TTiffFile {
public:
    /// Opens the device from where it stands now, in libtiff's mode ("r", "rm", "w").
    TTiffFile(QIODevice& device, const char* mode);
    ~TTiffFile();
    TTiffFile(const TTiffFile&) = delete;
    TTiffFile& operator=(const TTiffFile&) = delete;

    TIFF* Tiff() const { return FTiff; }
    explicit operator bool() const { return FTiff != nullptr; }

    /// Errors and warnings so far.
    int MessageCount() const { return FMessages.Errors + FMessages.Warnings; }

    /// A failure naming what libtiff said, or the fallback when it said nothing.
    TImageStatus Failure(const char* action, const QString& fallback) const
    {
        const QString reason = FMessages.FirstError.isEmpty() ? fallback : FMessages.FirstError;
        return TImageStatus::Failed(QStringLiteral("The TIFF file cannot be %1: %2").arg(QLatin1String(action), reason));
    }

private:
    TTiffStream FStream;
    TTiffMessages FMessages;
    TIFF* FTiff = nullptr;
};

} // namespace orv
