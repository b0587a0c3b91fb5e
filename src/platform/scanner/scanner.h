#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace orv {

/// One picture as a scanner or camera delivered it, 8 bits a sample, rows packed.
struct TScanImage {
    int Width = 0;
    int Height = 0;
    int Channels = 0;      ///< 1 grey, 3 RGB
    QByteArray Pixels;     ///< Height rows of Width * Channels bytes
    bool IsNull() const { return Width <= 0 || Height <= 0 || Pixels.isEmpty(); }
};

/// One source: its SANE device name and what the user is shown.
struct TScanSource {
    QString Name;          ///< the device name, e.g. "test:0"
    QString Caption;       ///< "vendor model" as the backend reports it
};

/// The scanners and cameras of this machine through SANE: the list of sources and the
/// acquisition of one picture. One instance holds the library open for as long as it lives.
/// Acquire may run on a worker thread; every SANE call is made under one lock.
class TScanner {
public:
    TScanner();
    ~TScanner();
    TScanner(const TScanner&) = delete;
    TScanner& operator=(const TScanner&) = delete;

    /// False with the reason when SANE could not start.
    bool IsAvailable() const { return FInitialised; }
    const QString& InitError() const { return FInitError; }

    /// The sources found now (local devices only: a network scan can hang for a long time).
    QList<TScanSource> Sources();

    /// Scans one picture from the device. progress gets 0 to 100 (from the calling thread);
    /// cancel, when set during the scan, stops it. A null picture with the reason when the
    /// device failed, was cancelled or delivered nothing.
    TScanImage Acquire(const QString& deviceName, const std::function<void(int)>& progress,
                       const std::atomic<bool>* cancel, QString* errorText = nullptr);

private:
    QMutex FLock;
    bool FInitialised = false;
    QString FInitError;
};

} // namespace orv
