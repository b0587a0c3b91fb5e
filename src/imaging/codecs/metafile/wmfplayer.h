#pragma once

#include "imaging/imagestatus.h"
#include "imaging/progress.h"

#include <QByteArray>
#include <QImage>
#include <QRect>

namespace orv {

/// Plays a Windows metafile (WMF, with or without the placeable header) onto a bitmap:
/// bitmap records and the common drawing records; others are skipped.
class TWmfPlayer {
public:
    explicit TWmfPlayer(QByteArrayView file) : FFile(file) {}

    /// Reads the headers: the picture's size in pixels at 96 dpi.
    TImageStatus ReadHeader(QSize& size);
    /// Reads the headers and draws every record onto a white bitmap of the picture's size.
    TImageStatus Play(QImage& image, const TProgress& progress);

    static bool Sniff(QByteArrayView head);

private:
    QByteArrayView FFile;
    qsizetype FRecordsStart = 0;
    QRectF FWindow; ///< the logical rectangle that the bitmap shows
    QSize FSize;
};

} // namespace orv
