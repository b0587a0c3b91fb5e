/*
 * Adapters between QImage and OpenCV. Pictures are brought to 32-bit BGRA and wrapped as Mats that
 * share their pixel buffers. New targets are allocated, large ones on huge-page mappings that are
 * released when the last QImage copy lets them go. KeepAlpha and PackBits finish results that
 * OpenCV produced as opaque pixels or as 0/1 indices.
 */
#include "imaging/effects/cvimage.h"

#include <opencv2/core.hpp>

#include <sys/mman.h>

namespace orv {

QImage WorkingImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    default:
        // Every other format, palettes and 1-bit included, is converted, so callers can treat any
        // result as four 8-bit channels.
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

namespace {

int MatType(const QImage& image)
{
    switch (image.depth()) {
    case 8:
        return CV_8UC1;
    case 24:
        return CV_8UC3;
    case 32:
        return CV_8UC4;
    default:
        // -1 makes both Mat builders return an empty Mat, for example for 1-bit or 16-bit
        // pictures.
        return -1;
    }
}

} // namespace

cv::Mat MatOf(QImage& image)
{
    const int type = MatType(image);
    if (type < 0 || image.isNull())
        return {};
    // bits() detaches a shared QImage before the Mat points at it, so writes never reach other
    // copies. Using bytesPerLine as the step keeps row padding out of the pixels.
    return cv::Mat(image.height(), image.width(), type, image.bits(), size_t(image.bytesPerLine()));
}

cv::Mat ConstMatOf(const QImage& image)
{
    const int type = MatType(image);
    if (type < 0 || image.isNull())
        return {};
    // The const_cast only satisfies the Mat constructor; writing through this Mat would change the
    // source's shared buffer.
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

namespace {

// 8 MiB; smaller pictures take QImage's own allocation.
constexpr qsizetype HugePageMinimum = qsizetype(8) << 20;

struct TMapping {
    void* Address;
    size_t Bytes;
};

void Unmap(void* info)
{
    auto* mapping = static_cast<TMapping*>(info);
    munmap(mapping->Address, mapping->Bytes);
    delete mapping;
}

} // namespace

QImage NewImage(QSize size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to 32 bits as QImage does. For width 3000 at 32 bits, (96000 + 31) / 32 * 4
    // = 12000 bytes, so 700 rows make 8,400,000 bytes, just over the 8,388,608 limit.
    const qsizetype stride = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    const qsizetype bytes = stride * size.height();
    if (size.isEmpty() || bytes < HugePageMinimum)
        return QImage(size, format);
    void* address = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // When mapping fails, the picture is allocated the ordinary way instead.
    if (address == MAP_FAILED)
        return QImage(size, format);
    madvise(address, size_t(bytes), MADV_HUGEPAGE);
    // Unmap runs as this picture's cleanup. The TMapping carries the address and length that
    // munmap needs, and Unmap deletes it afterwards.
    return QImage(static_cast<uchar*>(address), size.width(), size.height(), stride, format, Unmap,
                  new TMapping{address, size_t(bytes)});
}

QImage BlankLike(const QImage& image, QSize size)
{
    QImage blank = NewImage(size, image.format());
    blank.setColorTable(image.colorTable());
    blank.setDotsPerMeterX(image.dotsPerMeterX());
    blank.setDotsPerMeterY(image.dotsPerMeterY());
    return blank;
}

void KeepAlpha(const QImage& source, QImage& target)
{
    const cv::Mat from = ConstMatOf(source);
    cv::Mat to = MatOf(target);
    const int pairs[] = {3, 3};
    // Only channel 3 is copied. Both pictures must have four channels and the same size, as the
    // BlankLike targets of the effects do.
    cv::mixChannels(&from, 1, &to, 1, pairs, 1);
}

QImage PackBits(const cv::Mat& indices, const QList<QRgb>& colorTable)
{
    QImage result(indices.cols, indices.rows, QImage::Format_Mono);
    result.setColorTable(colorTable);
    for (int y = 0; y < result.height(); ++y) {
        const uchar* in = indices.ptr<uchar>(y);
        uchar* out = result.scanLine(y);
        // Clearing first is needed because bits are OR-ed in. Bits go most significant first, so x
        // = 10 sets bit 5 of byte 1.
        std::fill(out, out + result.bytesPerLine(), 0);
        for (int x = 0; x < result.width(); ++x)
            out[x >> 3] |= uchar((in[x] & 1) << (7 - (x & 7)));
    }
    return result;
}

} // namespace orv
