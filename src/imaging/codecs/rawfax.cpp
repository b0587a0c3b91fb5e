#include "imaging/codecs/rawfax.h"

#include "imaging/codecs/codecstatus.h"
#include "imaging/codecs/tifffile.h"
#include "imaging/imagelimits.h"

#include <QBuffer>

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

// Raw Group 3 fax data, as fax programs store ".fax" files: no TIFF header, rows of 1728 pixels.
// libtiff decodes it once it is wrapped as the one strip of a fax TIFF in memory; which coding
// and bit order the data uses is found by decoding it each way.
constexpr uint32_t FaxWidth = 1728;

struct TFaxCoding {
    uint16_t Compression = COMPRESSION_CCITTFAX3;
    uint32_t Group3Options = 0;
    uint16_t FillOrder = FILLORDER_LSB2MSB;
};

// One-dimensional coding first, as fax programs write by default, each bit order; then the
// two-dimensional coding and Modified Huffman without end-of-line codes.
constexpr TFaxCoding FaxCodings[] = {
    {COMPRESSION_CCITTFAX3, 0, FILLORDER_LSB2MSB},
    {COMPRESSION_CCITTFAX3, 0, FILLORDER_MSB2LSB},
    {COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, FILLORDER_LSB2MSB},
    {COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, FILLORDER_MSB2LSB},
    {COMPRESSION_CCITTRLE, 0, FILLORDER_LSB2MSB},
    {COMPRESSION_CCITTRLE, 0, FILLORDER_MSB2LSB},
};

// The rows of fax data decoded one way: Rows holds them packed, a set bit black.
struct TFaxDecode {
    QByteArray Rows;
    int RowCount = 0;
    int DamagedRows = 0;
};

// The raw data as the one strip of a fax TIFF, the strip as tall as the data could reach.
QByteArray WrapRawFax(const QByteArray& data, const TFaxCoding& coding, uint32_t rows)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    const TTiffFile file(buffer, "w");
    if (!file)
        return {};
    TIFF* tif = file.Tiff();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, FaxWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, coding.Compression);
    if (coding.Compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, coding.Group3Options);
    TIFFSetField(tif, TIFFTAG_FILLORDER, coding.FillOrder);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    QByteArray strip = data;
    if (TIFFWriteRawStrip(tif, 0, strip.data(), strip.size()) < 0 || !TIFFWriteDirectory(tif))
        return {};
    return bytes;
}

// Decodes rows until the data ends. A row that draws a complaint from the decoder (a bad code,
// a wrong length) counts as damaged; damaged rows at the end are the end-of-page codes.
TFaxDecode DecodeRawFax(const QByteArray& data, const TFaxCoding& coding)
{
    TFaxDecode decode;
    // Every coded row takes at least one byte.
    const uint32_t maxRows = uint32_t(std::min<qint64>(data.size(), MaxPictureSide));
    QByteArray wrapped = WrapRawFax(data, coding, maxRows);
    if (wrapped.isEmpty())
        return decode;
    QBuffer buffer(&wrapped);
    buffer.open(QIODevice::ReadOnly);
    const TTiffFile file(buffer, "r");
    if (!file)
        return decode;
    const qsizetype rowBytes = FaxWidth / 8;
    QByteArray row(rowBytes, '\0');
    int cleanRows = 0, damagedBeforeEnd = 0;
    for (uint32_t y = 0; y < maxRows; ++y) {
        const int complaints = file.MessageCount();
        if (TIFFReadScanline(file.Tiff(), row.data(), y, 0) < 0)
            break;
        decode.Rows += row;
        ++decode.RowCount;
        if (file.MessageCount() != complaints) {
            ++decode.DamagedRows;
        } else {
            cleanRows = decode.RowCount;
            damagedBeforeEnd = decode.DamagedRows;
        }
    }
    decode.RowCount = cleanRows;
    decode.DamagedRows = damagedBeforeEnd;
    decode.Rows.truncate(qsizetype(cleanRows) * rowBytes);
    return decode;
}

} // namespace

// Decoded the way that leaves the fewest damaged rows.
TImageStatus ReadRawFax(const QByteArray& data, QImage* image, TIOParams& params)
{
    TFaxDecode best;
    const TFaxCoding* bestCoding = nullptr;
    for (const TFaxCoding& coding : FaxCodings) {
        TFaxDecode decode = DecodeRawFax(data, coding);
        if (decode.RowCount == 0)
            continue;
        if (!bestCoding || decode.DamagedRows < best.DamagedRows
            || (decode.DamagedRows == best.DamagedRows && decode.RowCount > best.RowCount)) {
            best = std::move(decode);
            bestCoding = &coding;
        }
        if (best.DamagedRows == 0)
            break;
    }
    if (!bestCoding || best.DamagedRows * 10 > best.RowCount)
        return TImageStatus::Failed(QStringLiteral("The TIFF file cannot be read: it is neither a TIFF file nor fax data."));
    params.Format = QStringLiteral("TIFF");
    params.Width = int(FaxWidth);
    params.Height = best.RowCount;
    params.BitsPerPixel = 1;
    params.ImageIndex = 0;
    params.ImageCount = 1;
    params.HasAlpha = false;
    params.TiffCompression = bestCoding->Compression == COMPRESSION_CCITTFAX3 ? TTiffCompression::FaxG3 : TTiffCompression::Other;
    // Fax programs send in the fine resolution unless told otherwise.
    params.DpiX = 204;
    params.DpiY = 196;
    if (!image)
        return TImageStatus::Ok();
    QImage page(int(FaxWidth), best.RowCount, QImage::Format_Mono);
    if (page.isNull())
        return OutOfMemory(int(FaxWidth), best.RowCount);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < best.RowCount; ++y)
        std::memcpy(page.scanLine(y), best.Rows.constData() + qsizetype(y) * (FaxWidth / 8), FaxWidth / 8);
    *image = std::move(page);
    return TImageStatus::Ok();
}

} // namespace orv
