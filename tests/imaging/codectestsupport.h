#pragma once

#include "imaging/imageio.h"

#include <QBuffer>
#include <QImage>

namespace orv {

// Helpers of the codec tests: patterns, and saving and loading through memory.

/// A picture whose every pixel differs from its neighbours, so a shifted row or swapped
/// channel shows.
inline QImage TestPattern(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 19 % 256, y * 36 % 256, (x * y * 7) % 256, 255 - (x + y) * 11 % 256));
    if (format != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    return image.convertToFormat(format);
}

/// Writes a picture with the codec that writes the extension.
inline QByteArray SaveToBytes(const QString& ext, const QImage& image, const TIOParams& params = {})
{
    const TImageCodec* codec = TCodecRegistry::Standard().ForWriting(ext);
    if (!codec)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!codec->Write(buffer, ext, TPicture{image, params}, {}))
        return {};
    return bytes;
}

/// Loads bytes as LoadPicture() loads a file of that name.
inline TImageStatus LoadFromBytes(const QByteArray& bytes, const QString& name, int frameIndex, TPicture& picture)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadPicture(buffer, name, frameIndex, picture);
}

inline TImageStatus LoadFromBytes(const QByteArray& bytes, const QString& name, TPicture& picture)
{
    return LoadFromBytes(bytes, name, 0, picture);
}

inline QImage Rgb32(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace orv
