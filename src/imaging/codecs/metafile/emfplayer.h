#pragma once

#include "imaging/imagestatus.h"
#include "imaging/progress.h"

#include <QByteArray>
#include <QImage>
#include <QTransform>

namespace orv {

/// Plays an enhanced metafile (EMF) onto a bitmap of its frame's size: bitmap records and the
/// common drawing records; others are skipped.
class TEmfPlayer {
public:
    explicit TEmfPlayer(QByteArrayView file) : FFile(file) {}

    /// Reads the header: the frame's size in pixels of the reference device.
    TImageStatus ReadHeader(QSize& size);
    /// Reads the header and draws every record onto a white bitmap of the frame's size.
    TImageStatus Play(QImage& image, const TProgress& progress);

    static bool Sniff(QByteArrayView head);

private:
    QByteArrayView FFile;
    QSize FSize;
    QTransform FDeviceToImage;
    double FPixelsPerMm = 96 / 25.4;
};

} // namespace orv
