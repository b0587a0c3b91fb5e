#pragma once

// Small pictures and frame lists for the GIF, TIFF and save tests, made in memory.

#include "codectestsupport.h"
#include "imaging/imagecodec.h"
#include "imaging/imageio.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace orv {

/// A picture of a few flat colours (fewer than 256, so a GIF palette holds them all), different
/// for every seed. With holes, a diagonal band is fully transparent (0x00000000).
inline QImage FewColourPicture(QSize size, int seed, bool withHoles = false)
{
    static const QRgb colours[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xff00ffff,
                                   0xffff00ff, 0xff808080, 0xff102030, 0xfff0e0d0, 0xff000000};
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool hole = withHoles && (x + y) % 5 == 0;
            image.setPixel(x, y, hole ? 0u : colours[(x / 3 + 2 * (y / 2) + seed) % 10]);
        }
    return withHoles ? image : image.convertToFormat(QImage::Format_RGB32);
}

/// A smooth picture of thousands of colours, as a photo has.
inline QImage GradientPicture(QSize size)
{
    QImage photo(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(),
                                      (x + y) * 255 / (size.width() + size.height())));
    return photo;
}

/// How far two pictures of one size lie apart: the mean difference of a colour channel.
inline double MeanChannelError(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

/// A bilevel picture of stripes and a checkerboard.
inline QImage BilevelPicture(QSize size)
{
    QImage image(size, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x < size.width() / 3) ? (y / 4) % 2 : (x / 2 + y / 2) % 2);
    return image;
}

/// Frames of different sizes and delays, the second with transparent holes.
inline TFrameList ThreeFrames()
{
    TFrameList frames;
    const QSize sizes[] = {QSize(21, 13), QSize(21, 13), QSize(17, 9)};
    for (int i = 0; i < 3; ++i) {
        TPicture frame{FewColourPicture(sizes[i], i * 3, i == 1), {}};
        frame.Params.FrameDelay = 10 + 15 * i;
        frames.append(frame);
    }
    return frames;
}

inline QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Runs a write into memory and returns the bytes written, or nothing when it failed.
template <typename WriteFn>
QByteArray WrittenBytes(WriteFn write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    return write(buffer) ? bytes : QByteArray();
}

/// The header of a file held in memory, as the codec reads it.
inline TImageStatus ReadHeaderFromBytes(const TImageCodec& codec, const QByteArray& bytes, TIOParams& params)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return codec.ReadHeader(buffer, params);
}

/// The pixels of a picture as 32-bit colours, for comparing across formats.
inline QImage Argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace orv
