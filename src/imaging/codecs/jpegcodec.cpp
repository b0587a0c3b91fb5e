#include "imaging/codecs/jpegcodec.h"

#include "imaging/codecs/jpegdcscan.h"

#include "imaging/imagelimits.h"
#include "imaging/metadata/exifthumbnail.h"
#include "imaging/metadata/jpegmetadata.h"
#include "imaging/orientation.h"

#include <QBuffer>
#include <QIODevice>
#include <QMutex>
#include <QPainter>
#include <QWaitCondition>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>
#include <optional>
#include <system_error>
#include <thread>
#include <sys/mman.h>

namespace orv {

namespace {

constexpr int StreamBufferSize = 64 * 1024;
constexpr int ExifMarker = JPEG_APP0 + 1;
constexpr int IptcMarker = JPEG_APP0 + 13;
constexpr int RowsPerCall = 16;
constexpr qsizetype HugePage = qsizetype(2) << 20;
// From this size a decoded picture gets memory of its own, in huge pages.
constexpr qsizetype HugePageImageBytes = 4 * HugePage;

// The luminance table that quality 50 scales (JPEG standard, Annex K), in natural order.
constexpr unsigned StdLuminanceTable[DCTSIZE2] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Natural position of each zigzag position: libjpeg's progression status is kept in zigzag order.
constexpr int ZigzagToNatural[DCTSIZE2] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

struct TErrorManager {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX] = {};
};

// libjpeg's error_exit must not return: jump back to the Guarded() call that ran the step.
[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<TErrorManager*>(cinfo->err);
    cinfo->err->format_message(cinfo, errors->Message);
    std::longjmp(errors->Jump, 1);
}

// Warnings (extraneous bytes, bad restart markers) would go to stderr; the picture still decodes.
void IgnoreMessage(j_common_ptr) {}

// What a libjpeg session shares: the error manager and the guard around its calls.
class TJpegSession {
public:
    TJpegSession()
    {
        jpeg_std_error(&FErrors.Manager);
        FErrors.Manager.error_exit = ErrorExit;
        FErrors.Manager.output_message = IgnoreMessage;
    }
    TJpegSession(const TJpegSession&) = delete;
    TJpegSession& operator=(const TJpegSession&) = delete;

    // Runs step, which must only call libjpeg and touch plain data (no objects with destructors
    // may live in it): a libjpeg error jumps back here and returns false.
    template <typename Step>
    bool Guarded(Step&& step)
    {
        if (setjmp(FErrors.Jump))
            return false;
        step();
        return true;
    }

    int ErrorCode() const { return FErrors.Manager.msg_code; }
    QString ErrorMessage() const { return QString::fromLocal8Bit(FErrors.Message); }

protected:
    jpeg_error_mgr* Errors() { return &FErrors.Manager; }

private:
    TErrorManager FErrors;
};

// Progress of a row loop in steps of 10 %, and whether the caller asked to stop.
class TRowProgress {
public:
    TRowProgress(const TProgress& progress, unsigned rows) : FProgress(progress), FRows(std::max(rows, 1u)) {}
    // False once the work is to stop.
    bool Advance(unsigned done)
    {
        const int percent = int(qint64(done) * 100 / FRows);
        if (percent / 10 != FLastPercent / 10) {
            FProgress.Step(percent);
            FLastPercent = percent;
        }
        FAborted = FProgress.IsAborted();
        return !FAborted;
    }
    bool Aborted() const { return FAborted; }

private:
    const TProgress& FProgress;
    unsigned FRows;
    int FLastPercent = -1;
    bool FAborted = false;
};

struct TDeviceSource {
    jpeg_source_mgr Manager = {};
    QIODevice* Device = nullptr;
    qint64 Delivered = 0; // bytes handed to libjpeg so far
    bool Ended = false;   // the file ended before libjpeg was done with it
    JOCTET Buffer[StreamBufferSize];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Loads the next bytes of the device into the source; false at its end.
bool Refill(TDeviceSource& source)
{
    const qint64 count = source.Device->read(reinterpret_cast<char*>(source.Buffer), StreamBufferSize);
    source.Manager.next_input_byte = source.Buffer;
    source.Manager.bytes_in_buffer = size_t(std::max<qint64>(count, 0));
    source.Delivered += source.Manager.bytes_in_buffer;
    return count > 0;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<TDeviceSource*>(cinfo->src);
    if (Refill(*source))
        return TRUE;
    // A cut file ends as if its end marker came here: what decoded so far is kept, the rest
    // stays as libjpeg leaves it, and the caller learns that the file is damaged.
    static const JOCTET FakeEnd[2] = {0xFF, JPEG_EOI};
    source->Ended = true;
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->Manager.next_input_byte = FakeEnd;
    source->Manager.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<TDeviceSource*>(cinfo->src);
    if (count <= 0)
        return;
    if (size_t(count) <= source->Manager.bytes_in_buffer) {
        source->Manager.next_input_byte += count;
        source->Manager.bytes_in_buffer -= size_t(count);
        return;
    }
    count -= long(source->Manager.bytes_in_buffer);
    source->Manager.bytes_in_buffer = 0;
    // A short skip shows as the end of input at the next fill.
    source->Device->skip(count);
}

class TDecompressor : public TJpegSession {
public:
    explicit TDecompressor(QIODevice& in)
    {
        FInfo.err = Errors();
        FSource.Device = &in;
        FSource.Manager.init_source = InitSource;
        FSource.Manager.fill_input_buffer = FillInputBuffer;
        FSource.Manager.skip_input_data = SkipInputData;
        FSource.Manager.resync_to_restart = jpeg_resync_to_restart;
        FSource.Manager.term_source = TermSource;
        FCreated = Guarded([&] { jpeg_create_decompress(&FInfo); });
        FInfo.src = &FSource.Manager;
    }
    ~TDecompressor() { jpeg_destroy_decompress(&FInfo); }

    jpeg_decompress_struct& Info() { return FInfo; }

    TImageStatus Error() const
    {
        if (ErrorCode() == JERR_INPUT_EOF || FSource.Ended)
            return Incomplete();
        return TImageStatus::Failed(QStringLiteral("The JPEG picture cannot be read: %1").arg(ErrorMessage()));
    }

    // Reads the markers up to the first scan, keeping the EXIF block (and the IPTC block when
    // asked), and fills params from them.
    TImageStatus ReadHeader(bool keepIptc, TIOParams& params);
    // Decodes at the scale set in Info(); with stopEarly a progressive file is decoded only from
    // the scans that the scale needs.
    TImageStatus Decode(QImage& image, const TProgress& progress, bool stopEarly);
    // SOI + the kept APP segments + EOI: what the metadata reader needs, and no pixels.
    QByteArray MetadataSegments() const;
    QByteArray ExifPayload() const;
    /// The file ended early; what was decoded is what it holds.
    bool Damaged() const { return FSource.Ended; }

private:
    static TImageStatus Incomplete() { return TImageStatus::Failed(QStringLiteral("The JPEG picture is incomplete.")); }
    bool ScansSuffice() const;
    TImageStatus ReadScanlines(QImage& image, const TProgress& progress);

    jpeg_decompress_struct FInfo = {};
    TDeviceSource FSource;
    TOrientation FUpright; // what the file's orientation tag asks for
    qint64 FScanStart = 0; // where the first scan's data begins in the file
    bool FCreated = false;
};

// The luminance table that jpeg_set_quality(quality, TRUE) writes, at position i.
unsigned ScaledLuminance(int quality, int i)
{
    const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    return unsigned(std::clamp((long(StdLuminanceTable[i]) * scale + 50) / 100, 1L, 255L));
}

int EstimateQuality(const jpeg_decompress_struct& info)
{
    const JQUANT_TBL* table = info.quant_tbl_ptrs[0];
    if (!table)
        return TIOParams().JpegQuality;
    // Tables that libjpeg scaled give their quality back exactly.
    for (int quality = 100; quality >= 1; --quality) {
        int i = 0;
        while (i < DCTSIZE2 && table->quantval[i] == ScaledLuminance(quality, i))
            ++i;
        if (i == DCTSIZE2)
            return quality;
    }
    // Other encoders' (cameras'): invert the scaling on the average ratio to the standard table.
    double scale = 0;
    for (int i = 0; i < DCTSIZE2; ++i)
        scale += table->quantval[i] * 100.0 / StdLuminanceTable[i];
    scale /= DCTSIZE2;
    const long quality = scale <= 100 ? std::lround((200 - scale) / 2) : std::lround(5000 / scale);
    return int(std::clamp(quality, 1L, 100L));
}

QSize JpegSize(const QByteArray& bytes);

TImageStatus TDecompressor::ReadHeader(bool keepIptc, TIOParams& params)
{
    if (!FCreated)
        return Error();
    if (!Guarded([&] {
            jpeg_save_markers(&FInfo, ExifMarker, 0xFFFF);
            if (keepIptc)
                jpeg_save_markers(&FInfo, IptcMarker, 0xFFFF);
            jpeg_read_header(&FInfo, TRUE);
        }))
        return Error();
    FScanStart = FSource.Delivered - qint64(FSource.Manager.bytes_in_buffer);
    const QByteArray exif = ExifPayload();
    params.Orientation = ExifOrientation(exif);
    const TOrientation upright = TOrientation::FromExif(params.Orientation);
    FUpright = upright;
    const QSize size = upright.Apply(QSize(int(FInfo.image_width), int(FInfo.image_height)));
    params.Format = QStringLiteral("JPEG");
    params.Width = size.width();
    params.Height = size.height();
    params.BitsPerPixel = FInfo.num_components == 1 ? 8 : 24;
    params.JpegProgressive = FInfo.progressive_mode;
    params.JpegQuality = EstimateQuality(FInfo);
    params.JpegSourceQuality = params.JpegQuality;
    if (FInfo.saw_JFIF_marker && FInfo.X_density > 0 && FInfo.Y_density > 0 && FInfo.density_unit > 0) {
        const double perInch = FInfo.density_unit == 2 ? 2.54 : 1.0;
        params.DpiX = FInfo.X_density * perInch;
        params.DpiY = FInfo.Y_density * perInch;
    }
    params.ExifThumbnailSize = upright.Apply(JpegSize(FindExifThumbnail(exif)));
    return CheckPictureDimensions(FInfo.image_width, FInfo.image_height);
}

QByteArray TDecompressor::ExifPayload() const
{
    for (jpeg_saved_marker_ptr marker = FInfo.marker_list; marker; marker = marker->next) {
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(marker->data),
                                                        int(marker->data_length));
        if (marker->marker == ExifMarker && data.startsWith(QByteArrayView("Exif\0\0", 6)))
            return data;
    }
    return {};
}

QByteArray TDecompressor::MetadataSegments() const
{
    QByteArray jpeg("\xFF\xD8", 2);
    bool any = false;
    for (jpeg_saved_marker_ptr marker = FInfo.marker_list; marker; marker = marker->next) {
        if (marker->data_length != marker->original_length)
            continue;
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(marker->data),
                                                        int(marker->data_length));
        // XMP packets stay out: Exiv2's XMP parser is the part that is not thread-safe.
        const bool wanted = (marker->marker == ExifMarker && data.startsWith(QByteArrayView("Exif\0\0", 6)))
                            || (marker->marker == IptcMarker && data.startsWith("Photoshop 3.0"));
        if (!wanted)
            continue;
        const int length = int(data.size()) + 2;
        jpeg += char(0xFF);
        jpeg += char(marker->marker);
        jpeg += char(length >> 8);
        jpeg += char(length & 0xFF);
        jpeg += data;
        any = true;
    }
    if (!any)
        return {};
    return jpeg + QByteArray("\xFF\xD9", 2);
}

// Whether every component has data for each coefficient that the output scale uses.
bool TDecompressor::ScansSuffice() const
{
    const int used = std::max(1, int(FInfo.scale_num * DCTSIZE / FInfo.scale_denom));
    for (int component = 0; component < FInfo.num_components; ++component)
        for (int k = 0; k < DCTSIZE2; ++k) {
            const int natural = ZigzagToNatural[k];
            if (natural / DCTSIZE < used && natural % DCTSIZE < used && FInfo.coef_bits[component][k] < 0)
                return false;
        }
    return true;
}

// Progressive decodes hold every coefficient of the picture (3 bytes a pixel for 4:2:0), so a
// pool decoding several large ones at once would multiply that. Reservations beyond the budget
// wait; one that is larger than the whole budget runs alone.
class TCoefficientBudget {
public:
    static constexpr qint64 Budget = qint64(64) << 20;

    explicit TCoefficientBudget(qint64 bytes) : FBytes(std::min(bytes, Budget))
    {
        QMutexLocker lock(&Mutex());
        while (InUse() + FBytes > Budget)
            Released().wait(&Mutex());
        InUse() += FBytes;
    }
    ~TCoefficientBudget()
    {
        QMutexLocker lock(&Mutex());
        InUse() -= FBytes;
        Released().wakeAll();
    }
    TCoefficientBudget(const TCoefficientBudget&) = delete;
    TCoefficientBudget& operator=(const TCoefficientBudget&) = delete;

private:
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static QWaitCondition& Released()
    {
        static QWaitCondition condition;
        return condition;
    }
    static qint64& InUse()
    {
        static qint64 inUse = 0;
        return inUse;
    }
    qint64 FBytes;
};

qint64 CoefficientBytes(const jpeg_decompress_struct& info)
{
    qint64 blocks = 0;
    for (int i = 0; i < info.num_components; ++i)
        blocks += qint64(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
    return blocks * DCTSIZE2 * qint64(sizeof(JCOEF));
}

void FreeBuffer(void* buffer)
{
    std::free(buffer);
}

// A large picture goes into memory backed by huge pages: faulting in a fresh 4 KiB page at a time
// costs more than decoding into it, most of all in a virtual machine.
QImage NewImage(int width, int height, QImage::Format format)
{
    const qsizetype bytesPerLine = (qsizetype(width) * (format == QImage::Format_Grayscale8 ? 1 : 4) + 3) & ~qsizetype(3);
    const qsizetype bytes = bytesPerLine * height;
    if (bytes < HugePageImageBytes)
        return QImage(width, height, format);
    void* buffer = std::aligned_alloc(HugePage, (bytes + HugePage - 1) / HugePage * HugePage);
    if (!buffer)
        return {};
    madvise(buffer, size_t(bytes), MADV_HUGEPAGE);
    return QImage(static_cast<uchar*>(buffer), width, height, bytesPerLine, format, FreeBuffer, buffer);
}

// Even huge pages are cleared by the kernel as they are first touched: the other core does that
// for a large picture while this one decodes into it.
class TPrefault {
public:
    explicit TPrefault(QImage& image)
    {
        if (image.sizeInBytes() < HugePageImageBytes)
            return;
        try {
            FThread = std::thread([data = image.bits(), size = size_t(image.sizeInBytes())] {
                madvise(data, size, MADV_POPULATE_WRITE);
            });
        } catch (const std::system_error&) {
            // No thread to spare: this one faults the pages in as it goes.
        }
    }
    ~TPrefault()
    {
        if (FThread.joinable())
            FThread.join();
    }
    TPrefault(const TPrefault&) = delete;
    TPrefault& operator=(const TPrefault&) = delete;

private:
    std::thread FThread;
};

// Copies count decoded rows of width pixels to origin, stepping strideX bytes a pixel and strideY
// a row; columnsFirst walks the rows column by column.
template <int Bytes>
void PlaceRows(uchar* const* from, int width, int count, uchar* origin, qsizetype strideX, qsizetype strideY,
               bool columnsFirst)
{
    if (columnsFirst) {
        for (int x = 0; x < width; ++x) {
            uchar* out = origin + x * strideX;
            for (int i = 0; i < count; ++i, out += strideY)
                std::memcpy(out, from[i] + x * Bytes, Bytes);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        uchar* out = origin + i * strideY;
        for (int x = 0; x < width; ++x, out += strideX)
            std::memcpy(out, from[i] + x * Bytes, Bytes);
    }
}

void CmykToRgb(const JSAMPLE* cmyk, QRgb* rgb, int width, bool adobeInverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        // Adobe writes the inks inverted (255 = no ink); plain CMYK stores the ink itself.
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!adobeInverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgb[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

TImageStatus TDecompressor::Decode(QImage& image, const TProgress& progress, bool stopEarly)
{
    const J_COLOR_SPACE source = FInfo.jpeg_color_space;
    const bool cmyk = source == JCS_CMYK || source == JCS_YCCK;
    const bool grey = source == JCS_GRAYSCALE;
    FInfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGRX;

    // At 1/8 only the DC coefficients count, and a progressive file usually sends them first.
    if (stopEarly && FInfo.scale_num * DCTSIZE == FInfo.scale_denom && TJpegDcScan::Applies(FInfo)) {
        const TImageStatus status = TJpegDcScan::Decode(FInfo, [this] { return Refill(FSource); }, image);
        image = FUpright.Apply(image);
        return status;
    }

    std::optional<TCoefficientBudget> reservation;
    if (stopEarly && FInfo.progressive_mode) {
        FInfo.buffered_image = TRUE;
        reservation.emplace(CoefficientBytes(FInfo));
        if (!Guarded([&] {
                jpeg_start_decompress(&FInfo);
                for (;;) {
                    const int result = jpeg_consume_input(&FInfo);
                    if (result == JPEG_REACHED_EOI || (result == JPEG_SCAN_COMPLETED && ScansSuffice()))
                        break;
                }
                jpeg_start_output(&FInfo, FInfo.input_scan_number);
            }))
            return Error();
    } else if (!Guarded([&] { jpeg_start_decompress(&FInfo); })) {
        return Error();
    }

    const QSize size = FUpright.Apply(QSize(int(FInfo.output_width), int(FInfo.output_height)));
    image = NewImage(size.width(), size.height(), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull())
        return TImageStatus::Failed(QStringLiteral("There is not enough memory to open the JPEG picture."));
    const TPrefault prefault(image);
    if (TImageStatus read = ReadScanlines(image, progress); !read)
        return read;
    // A file cut before its first scan's data has nothing to show.
    if (FSource.Ended && FSource.Delivered <= FScanStart)
        return Incomplete();
    return TImageStatus::Ok();
}

TImageStatus TDecompressor::ReadScanlines(QImage& image, const TProgress& progress)
{
    const bool cmyk = FInfo.out_color_space == JCS_CMYK;
    // A turned picture's rows are decoded aside, a batch at a time, and placed: across a batch,
    // a column of the rows is a run of pixels in one row of the turned picture.
    const bool placed = !FUpright.IsIdentity();
    const int width = int(FInfo.output_width);
    const int height = int(FInfo.output_height);
    const int bytesPerPixel = image.depth() / 8;
    const size_t rowBytes = size_t(width) * (cmyk ? 4 : bytesPerPixel);
    std::vector<JSAMPLE> batch(cmyk || placed ? rowBytes * RowsPerCall : 0);
    const size_t placedBytes = size_t(width) * bytesPerPixel;
    std::vector<uchar> rgbRows(cmyk && placed ? placedBytes * RowsPerCall : 0);
    const auto place = [&](uchar* const* from, int first, int count) {
        const QSize size(width, height);
        const QPoint start = FUpright.Map(QPoint(0, first), size);
        const QPoint alongX = FUpright.Map(QPoint(1, first), size) - start;
        const QPoint alongY = FUpright.Map(QPoint(0, first + 1), size) - start;
        const qsizetype strideX = alongX.x() * bytesPerPixel + alongX.y() * image.bytesPerLine();
        const qsizetype strideY = alongY.x() * bytesPerPixel + alongY.y() * image.bytesPerLine();
        uchar* const origin = image.scanLine(start.y()) + start.x() * bytesPerPixel;
        // When the sides swap, a column of the batch is a run in the output.
        (bytesPerPixel == 4 ? PlaceRows<4> : PlaceRows<1>)(from, width, count, origin, strideX, strideY,
                                                           FUpright.SwapsSides());
    };
    JSAMPROW rows[RowsPerCall];
    TRowProgress rowProgress(progress, FInfo.output_height);
    const bool ok = Guarded([&] {
        while (FInfo.output_scanline < FInfo.output_height) {
            const int first = int(FInfo.output_scanline);
            const int wanted = std::min(RowsPerCall, height - first);
            for (int i = 0; i < wanted; ++i)
                rows[i] = cmyk || placed ? batch.data() + size_t(i) * rowBytes : image.scanLine(first + i);
            // libjpeg may give fewer rows a call; a batch to place is filled first.
            int got = 0;
            for (int more = 1; got < wanted && more > 0; got += more)
                more = int(jpeg_read_scanlines(&FInfo, rows + got, JDIMENSION(wanted - got)));
            uchar* pixels[RowsPerCall];
            for (int i = 0; i < got; ++i) {
                pixels[i] = rows[i];
                if (cmyk) {
                    pixels[i] = placed ? rgbRows.data() + size_t(i) * placedBytes : image.scanLine(first + i);
                    CmykToRgb(rows[i], reinterpret_cast<QRgb*>(pixels[i]), width, FInfo.saw_Adobe_marker);
                }
            }
            if (placed)
                place(pixels, first, got);
            if (!rowProgress.Advance(FInfo.output_scanline))
                return;
        }
    });
    if (!ok)
        return Error();
    if (rowProgress.Aborted())
        return TImageStatus::Failed(QStringLiteral("Loading the JPEG picture was aborted."));
    return TImageStatus::Ok();
}

QSize JpegSize(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    auto decompressor = std::make_unique<TDecompressor>(buffer);
    TIOParams params;
    if (!decompressor->ReadHeader(false, params))
        return {};
    return QSize(params.Width, params.Height);
}

// Decodes an embedded thumbnail, provided it is at least minSide a side (or the picture's own
// side) and has the picture's proportions: a thumbnail left over from before a rotation is not.
QImage UsableExifThumbnail(const QByteArray& thumbnail, const TIOParams& picture, int minSide)
{
    const QSize size = picture.ExifThumbnailSize;
    if (size.isEmpty() || size.width() < std::min(minSide, picture.Width) || size.height() < std::min(minSide, picture.Height))
        return {};
    if (std::abs(double(size.width()) / size.height() - double(picture.Width) / picture.Height) > 0.02)
        return {};
    QBuffer buffer;
    buffer.setData(thumbnail);
    buffer.open(QIODevice::ReadOnly);
    auto decompressor = std::make_unique<TDecompressor>(buffer);
    TIOParams params;
    QImage image;
    if (!decompressor->ReadHeader(false, params) || !decompressor->Decode(image, {}, false))
        return {};
    // Stored as the picture is: the picture's orientation turns it too.
    return TOrientation::FromExif(picture.Orientation).Apply(image);
}

// The smallest M for an M/8 scale whose sides are at least minSide, or the picture's own.
unsigned ReducedScale(unsigned width, unsigned height, int minSide)
{
    const unsigned wantedWidth = std::min(unsigned(std::max(minSide, 1)), width);
    const unsigned wantedHeight = std::min(unsigned(std::max(minSide, 1)), height);
    for (unsigned m = 1; m < DCTSIZE; ++m)
        if ((width * m + DCTSIZE - 1) / DCTSIZE >= wantedWidth && (height * m + DCTSIZE - 1) / DCTSIZE >= wantedHeight)
            return m;
    return DCTSIZE;
}

// The largest denominator of 2, 4 and 8 whose decode still covers the picture fitted into view;
// 1 when the picture is not larger than the view by half at least.
unsigned ScreenSizeDenominator(unsigned width, unsigned height, QSize view)
{
    if (view.isEmpty() || width == 0 || height == 0)
        return 1;
    const double fit = std::min(double(view.width()) / width, double(view.height()) / height);
    for (unsigned denominator : {8u, 4u, 2u})
        if (fit * denominator <= 1.0)
            return denominator;
    return 1;
}

// --- writing

struct TDeviceDestination {
    jpeg_destination_mgr Manager = {};
    QIODevice* Device = nullptr;
    JOCTET Buffer[StreamBufferSize];
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<TDeviceDestination*>(cinfo->dest);
    destination->Manager.next_output_byte = destination->Buffer;
    destination->Manager.free_in_buffer = StreamBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<TDeviceDestination*>(cinfo->dest);
    if (destination->Device->write(reinterpret_cast<const char*>(destination->Buffer), StreamBufferSize) != StreamBufferSize)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<TDeviceDestination*>(cinfo->dest);
    const qint64 count = StreamBufferSize - qint64(destination->Manager.free_in_buffer);
    if (destination->Device->write(reinterpret_cast<const char*>(destination->Buffer), count) != count)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

class TCompressor : public TJpegSession {
public:
    explicit TCompressor(QIODevice& out)
    {
        FInfo.err = Errors();
        FDestination.Device = &out;
        FDestination.Manager.init_destination = InitDestination;
        FDestination.Manager.empty_output_buffer = EmptyOutputBuffer;
        FDestination.Manager.term_destination = TermDestination;
        FCreated = Guarded([&] { jpeg_create_compress(&FInfo); });
        FInfo.dest = &FDestination.Manager;
    }
    ~TCompressor() { jpeg_destroy_compress(&FInfo); }

    bool Created() const { return FCreated; }
    jpeg_compress_struct& Info() { return FInfo; }
    TImageStatus Error() const
    {
        return TImageStatus::Failed(QStringLiteral("The JPEG picture cannot be written: %1").arg(ErrorMessage()));
    }

private:
    jpeg_compress_struct FInfo = {};
    TDeviceDestination FDestination;
    bool FCreated = false;
};

bool IsGreyPicture(const QImage& image)
{
    const QImage::Format format = image.format();
    return format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16
           || (image.depth() <= 8 && image.colorCount() > 0 && image.isGrayscale());
}

// JPEG has no transparency: transparent parts are shown over white, as on paper.
QImage OpaqueRgb(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

} // namespace

QStringList TJpegCodec::Extensions() const
{
    return {QStringLiteral(".jpeg"), QStringLiteral(".jpg"), QStringLiteral(".jpe")};
}

bool TJpegCodec::Sniff(const QByteArray& head) const
{
    return head.startsWith("\xFF\xD8\xFF");
}

TImageStatus TJpegCodec::ReadHeader(QIODevice& in, TIOParams& params) const
{
    auto decompressor = std::make_unique<TDecompressor>(in);
    return decompressor->ReadHeader(false, params);
}

TImageStatus TJpegCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    if (frameIndex != 0)
        return TImageStatus::Failed(QStringLiteral("The file has no picture number %1.").arg(frameIndex + 1));
    auto decompressor = std::make_unique<TDecompressor>(in);
    TIOParams params;
    if (TImageStatus header = decompressor->ReadHeader(true, params); !header)
        return header;
    decompressor->Info().dct_method = JDCT_ISLOW;
    QImage image;
    if (TImageStatus decoded = decompressor->Decode(image, progress, false); !decoded)
        return decoded;
    params.Damaged = decompressor->Damaged();
    // Damaged metadata costs the metadata, not the picture.
    if (const QByteArray segments = decompressor->MetadataSegments(); !segments.isEmpty())
        ReadJpegMetadata(segments, params);
    picture.Image = std::move(image);
    picture.Params = std::move(params);
    return TImageStatus::Ok();
}

TImageStatus TJpegCodec::ReadReduced(QIODevice& in, int minSide, TPicture& picture) const
{
    auto decompressor = std::make_unique<TDecompressor>(in);
    TIOParams params;
    if (TImageStatus header = decompressor->ReadHeader(false, params); !header)
        return header;
    QImage image = UsableExifThumbnail(FindExifThumbnail(decompressor->ExifPayload()), params, minSide);
    if (image.isNull()) {
        jpeg_decompress_struct& info = decompressor->Info();
        info.scale_num = ReducedScale(info.image_width, info.image_height, minSide);
        info.scale_denom = DCTSIZE;
        // Speed over the last bit of quality: the result is shrunk further for display anyway.
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
        info.do_block_smoothing = FALSE;
        if (TImageStatus decoded = decompressor->Decode(image, {}, true); !decoded)
            return decoded;
        params.Damaged = decompressor->Damaged();
    }
    picture.Image = std::move(image);
    picture.Params = std::move(params);
    return TImageStatus::Ok();
}

TImageStatus TJpegCodec::ReadScreenSize(QIODevice& in, QSize view, TPicture& picture) const
{
    auto decompressor = std::make_unique<TDecompressor>(in);
    TIOParams params;
    if (TImageStatus header = decompressor->ReadHeader(false, params); !header)
        return header;
    jpeg_decompress_struct& info = decompressor->Info();
    QImage image;
    if (const unsigned denominator = ScreenSizeDenominator(unsigned(params.Width), unsigned(params.Height), view);
        denominator > 1) {
        info.scale_num = 1;
        info.scale_denom = denominator;
        info.dct_method = JDCT_ISLOW; // shown as it is, so no cheaper transform
        if (TImageStatus decoded = decompressor->Decode(image, {}, false); !decoded)
            return decoded;
        params.Damaged = decompressor->Damaged();
    }
    picture.Image = std::move(image);
    picture.Params = std::move(params);
    return TImageStatus::Ok();
}

TImageStatus TJpegCodec::Write(QIODevice& out, const QString&, const TPicture& picture, const TProgress& progress) const
{
    if (picture.Image.isNull())
        return TImageStatus::Failed(QStringLiteral("There is no picture to save."));
    const bool grey = IsGreyPicture(picture.Image);
    const QImage image = grey ? picture.Image.convertToFormat(QImage::Format_Grayscale8) : OpaqueRgb(picture.Image);
    const TIOParams& params = picture.Params;

    auto compressor = std::make_unique<TCompressor>(out);
    if (!compressor->Created())
        return compressor->Error();
    jpeg_compress_struct& info = compressor->Info();
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = grey ? 1 : 4;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    const int height = image.height();
    TRowProgress rowProgress(progress, info.image_height);
    const bool ok = compressor->Guarded([&] {
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, std::clamp(params.JpegQuality, 1, 100), TRUE);
        if (params.JpegProgressive)
            jpeg_simple_progression(&info);
        if (params.DpiX > 0) {
            info.write_JFIF_header = TRUE;
            info.density_unit = 1;
            info.X_density = UINT16(std::clamp(std::lround(params.DpiX), 1L, 65535L));
            info.Y_density = UINT16(std::clamp(std::lround(params.DpiY > 0 ? params.DpiY : params.DpiX), 1L, 65535L));
        }
        jpeg_start_compress(&info, TRUE);
        JSAMPROW rows[RowsPerCall];
        while (info.next_scanline < info.image_height) {
            const int first = int(info.next_scanline);
            const int count = std::min(RowsPerCall, height - first);
            for (int i = 0; i < count; ++i)
                rows[i] = const_cast<JSAMPROW>(image.constScanLine(first + i));
            jpeg_write_scanlines(&info, rows, JDIMENSION(count));
            if (!rowProgress.Advance(info.next_scanline))
                return;
        }
        jpeg_finish_compress(&info);
    });
    if (!ok)
        return compressor->Error();
    if (rowProgress.Aborted())
        return TImageStatus::Failed(QStringLiteral("Saving the JPEG picture was aborted."));
    return TImageStatus::Ok();
}

} // namespace orv
