/*
 * Stores a QImage losslessly as zstd-compressed bands and rebuilds it exactly. A picture that is
 * not 32 bits deep becomes one band of its raw bytes. A 32-bit picture is cut into bands of 64
 * rows, and each channel value is replaced by its difference from a median-edge prediction, one
 * plane per channel. Bands are encoded and decoded in parallel. Image() repeats the same
 * predictions from pixels it has already decoded, using the band height and channel count kept by
 * the constructor.
 */
#include "imaging/compressedimage.h"

#include "imaging/effects/cvimage.h"

#include <opencv2/core.hpp>
#include <zstd.h>

#include <algorithm>
#include <stdexcept>

namespace orv {

namespace {

// A picture of 150 rows makes (150 + 63) / 64 = 3 bands of 64, 64 and 22 rows.
constexpr int BandRows = 64;
constexpr int Level = 1; // the fastest level: the residuals leave little for slower ones to find

// The median edge detector: the median of left, above and left + above - above-left, which is
// the gradient clamped between left and above (no branches).
inline uchar Predict(int a, int b, int c)
{
    // With left 100, above 120 and above-left 90, the gradient 130 is clamped to 120. With
    // above-left 110 it stays 110.
    return uchar(std::clamp(a + b - c, std::min(a, b), std::max(a, b)));
}

QByteArray Compress(const uchar* data, size_t size)
{
    // The bound is zstd's worst case, so one call always fits. The array is then cut to what was
    // written and its spare capacity is released.
    QByteArray out(qsizetype(ZSTD_compressBound(size)), Qt::Uninitialized);
    const size_t written = ZSTD_compress(out.data(), size_t(out.size()), data, size, Level);
    if (ZSTD_isError(written))
        throw std::runtime_error(ZSTD_getErrorName(written));
    out.resize(qsizetype(written));
    out.squeeze();
    return out;
}

void Decompress(const QByteArray& band, uchar* data, size_t size)
{
    const size_t read = ZSTD_decompress(data, size, band.constData(), size_t(band.size()));
    // A band that decodes to any size other than the expected one is treated as damaged.
    if (ZSTD_isError(read) || read != size)
        throw std::runtime_error("damaged compressed picture");
}

} // namespace

TCompressedImage::TCompressedImage(const QImage& image)
    : FFormat(image.format()), FSize(image.size()), FColorTable(image.colorTable()),
      FDotsPerMeterX(image.dotsPerMeterX()), FDotsPerMeterY(image.dotsPerMeterY())
{
    if (image.isNull())
        return;
    const int width = image.width(), height = image.height();
    // Such pictures keep their raw bytes, line padding included, and FChannels stays 0 to mark
    // them for Image().
    if (image.depth() != 32) {
        FBandRows = height;
        FBands.push_back(Compress(image.constBits(), size_t(image.sizeInBytes())));
        return;
    }
    // The padding byte of RGB32 is always 0xff: no need to keep it.
    FChannels = image.format() == QImage::Format_RGB32 ? 3 : 4;
    FBandRows = BandRows;
    FBands.resize(size_t((height + BandRows - 1) / BandRows));
    // FBands is sized before the parallel loop, and each band writes only its own entry, with one
    // residual buffer per worker.
    cv::parallel_for_(cv::Range(0, int(FBands.size())), [&](const cv::Range& bands) {
        std::vector<uchar> residuals;
        for (int band = bands.start; band < bands.end; ++band) {
            const int top = band * BandRows, rows = std::min(BandRows, height - top);
            residuals.resize(size_t(rows) * size_t(width) * size_t(FChannels));
            // Planar residuals (one plane per channel), walked a row at a time for all channels.
            const size_t plane = size_t(rows) * size_t(width);
            for (int y = top; y < top + rows; ++y) {
                const uchar* line = image.constScanLine(y);
                // The first row of a band predicts from the left only, so bands decode apart.
                const uchar* above = y > top ? image.constScanLine(y - 1) : nullptr;
                uchar* out = residuals.data() + size_t(y - top) * size_t(width);
                for (int c = 0; c < FChannels; ++c)
                    out[size_t(c) * plane] = uchar(line[c] - (above ? above[c] : 0));
                for (int x = 1; x < width; ++x)
                    for (int c = 0; c < FChannels; ++c) {
                        const int a = line[4 * (x - 1) + c];
                        // Channel c of pixel x sits at byte 4x + c, the 32-bit layout.
                        const uchar predicted = above ? Predict(a, above[4 * x + c], above[4 * (x - 1) + c]) : uchar(a);
                        out[size_t(c) * plane + size_t(x)] = uchar(line[4 * x + c] - predicted);
                    }
            }
            FBands[size_t(band)] = Compress(residuals.data(), residuals.size());
        }
    });
}

QImage TCompressedImage::Image() const
{
    if (IsNull())
        return {};
    QImage image = NewImage(FSize, FFormat);
    image.setColorTable(FColorTable);
    image.setDotsPerMeterX(FDotsPerMeterX);
    image.setDotsPerMeterY(FDotsPerMeterY);
    if (FChannels == 0) {
        Decompress(FBands.front(), image.bits(), size_t(image.sizeInBytes()));
        return image;
    }
    const int width = FSize.width(), height = FSize.height(), channels = FChannels;
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // Rows are filled with 0xff000000 first. Only the three stored channels are decoded, so the
    // byte that was not stored comes from this fill.
    if (channels == 3)
        for (int y = 0; y < height; ++y)
            std::fill_n(reinterpret_cast<quint32*>(bits + y * stride), width, 0xff000000u);
    cv::parallel_for_(cv::Range(0, int(FBands.size())), [&](const cv::Range& bands) {
        std::vector<uchar> residuals;
        for (int band = bands.start; band < bands.end; ++band) {
            const int top = band * FBandRows, rows = std::min(FBandRows, height - top);
            residuals.resize(size_t(rows) * size_t(width) * size_t(channels));
            Decompress(FBands[size_t(band)], residuals.data(), residuals.size());
            const size_t plane = size_t(rows) * size_t(width);
            for (int y = top; y < top + rows; ++y) {
                uchar* line = bits + y * stride;
                // Predictions use output rows that are already decoded, which hold exactly the
                // values the encoder read.
                const uchar* above = y > top ? bits + (y - 1) * stride : nullptr;
                const uchar* in = residuals.data() + size_t(y - top) * size_t(width);
                for (int c = 0; c < channels; ++c)
                    line[c] = uchar(in[size_t(c) * plane] + (above ? above[c] : 0));
                for (int x = 1; x < width; ++x)
                    for (int c = 0; c < channels; ++c) {
                        const int a = line[4 * (x - 1) + c];
                        const uchar predicted = above ? Predict(a, above[4 * x + c], above[4 * (x - 1) + c]) : uchar(a);
                        line[4 * x + c] = uchar(in[size_t(c) * plane + size_t(x)] + predicted);
                    }
            }
        }
    });
    return image;
}

qsizetype TCompressedImage::CompressedBytes() const
{
    qsizetype bytes = 0;
    for (const QByteArray& band : FBands)
        bytes += band.size();
    return bytes;
}

} // namespace orv
