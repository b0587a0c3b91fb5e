/*
 * Reads and writes PNG through libpng. TPngSession owns the read or write structures for one call
 * and routes libpng's I/O to a QIODevice through TPngState. It runs each group of libpng calls
 * inside Guarded, so an error that libpng reports becomes a false return, which Error() turns into
 * a status. Reading goes through ReadHeader, then the transforms and row reads in Read, then
 * ReadEnd for the chunks after the pixels. Writing first converts the image to a row layout that
 * libpng takes as it is. It then sets the header, palette, resolution and carried chunks before
 * writing the rows.
 */
#include "imaging/codecs/pngcodec.h"

#include "imaging/imagelimits.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <png.h>
#include <vector>

namespace orv {

namespace {

constexpr double MetresPerInch = 0.0254;

// libpng reports errors through a callback that must not return; it jumps back to Guarded().
struct TPngState {
    QIODevice* Device = nullptr;
    bool Truncated = false;
    QString Message;
};

// Stores the message for Error(), then jumps to the setjmp in Guarded, since this callback must
// not return.
[[noreturn]] void PngError(png_structp png, png_const_charp message)
{
    static_cast<TPngState*>(png_get_error_ptr(png))->Message = QString::fromLatin1(message);
    png_longjmp(png, 1);
}

// Warnings are ignored.
void PngWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<TPngState*>(png_get_error_ptr(png));
    // A short read marks truncation, so Error() reports an incomplete picture instead of libpng's
    // message.
    if (state->Device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length)) {
        state->Truncated = true;
        png_error(png, "incomplete");
    }
}

void WriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<TPngState*>(png_get_error_ptr(png));
    if (state->Device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the file cannot be written");
}

// Nothing is flushed here; the device handles its own buffering.
void FlushData(png_structp) {}

// One libpng read or write: the structures, their error state, and the guard around the calls.
class TPngSession {
public:
    TPngSession(QIODevice& device, bool writing) : FWriting(writing)
    {
        FState.Device = &device;
        // FState's address becomes the error pointer that every callback reads. For this reason
        // the class cannot be copied, and FState must not move.
        FPng = writing ? png_create_write_struct(PNG_LIBPNG_VER_STRING, &FState, PngError, PngWarning)
                       : png_create_read_struct(PNG_LIBPNG_VER_STRING, &FState, PngError, PngWarning);
        // Created() stays false if either structure could not be made.
        if (FPng)
            FInfo = png_create_info_struct(FPng);
        if (FInfo && writing)
            png_set_write_fn(FPng, nullptr, WriteData, FlushData);
        else if (FInfo)
            png_set_read_fn(FPng, nullptr, ReadData);
    }
    ~TPngSession()
    {
        if (FWriting)
            png_destroy_write_struct(&FPng, &FInfo);
        else
            png_destroy_read_struct(&FPng, &FInfo, nullptr);
    }
    TPngSession(const TPngSession&) = delete;
    TPngSession& operator=(const TPngSession&) = delete;

    bool Created() const { return FInfo != nullptr; }
    png_structp Png() const { return FPng; }
    png_infop Info() const { return FInfo; }

    // Runs step, which must only call libpng and touch plain data: an error jumps back here.
    template <typename Step>
    bool Guarded(Step&& step)
    {
        // setjmp returns 0 on the way in. A png_longjmp from PngError returns here with 1, and the
        // rest of step is skipped.
        if (setjmp(png_jmpbuf(FPng)))
            return false;
        step();
        return true;
    }

    TImageStatus Error() const
    {
        // Allocation failure is checked first, then truncation; only then is libpng's message
        // used.
        if (!Created())
            return TImageStatus::Failed(QStringLiteral("There is not enough memory for the PNG picture."));
        if (FState.Truncated)
            return TImageStatus::Failed(QStringLiteral("The PNG picture is incomplete."));
        const QString text = FWriting ? QStringLiteral("The PNG picture cannot be written: %1")
                                      : QStringLiteral("The PNG picture cannot be read: %1");
        return TImageStatus::Failed(text.arg(FState.Message));
    }

    // Reads the chunks up to the pixel data and fills params from them.
    TImageStatus ReadHeader(TIOParams& params)
    {
        if (!Created())
            return Error();
        if (!Guarded([&] {
                // The limits make libpng reject oversized sides while reading the header, before
                // any rows are allocated.
                png_set_user_limits(FPng, MaxPictureSide, MaxPictureSide);
                png_read_info(FPng, FInfo);
            }))
            return Error();
        const png_uint_32 width = png_get_image_width(FPng, FInfo);
        const png_uint_32 height = png_get_image_height(FPng, FInfo);
        const int colorType = png_get_color_type(FPng, FInfo);
        params.Format = QStringLiteral("PNG");
        params.Width = int(width);
        params.Height = int(height);
        // Reports the file's own depth; for example, 16-bit RGBA gives 16 * 4 = 64.
        params.BitsPerPixel = png_get_bit_depth(FPng, FInfo) * png_get_channels(FPng, FInfo);
        params.HasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(FPng, FInfo, PNG_INFO_tRNS);
        png_uint_32 resX = 0, resY = 0;
        int unit = 0;
        // Only metre units can be converted; 3780 pixels per metre * 0.0254 is about 96 dpi.
        if (png_get_pHYs(FPng, FInfo, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER && resX > 0 && resY > 0) {
            params.DpiX = resX * MetresPerInch;
            params.DpiY = resY * MetresPerInch;
        }
        ReadCarried(params);
        // The dimension check comes after params is filled, so the values are set even when the
        // size is refused.
        return CheckPictureDimensions(width, height);
    }

    // The colour profile and the text chunks read so far (those after the pixels come with the
    // end of the file).
    void ReadCarried(TIOParams& params)
    {
        // Runs after the header and again after png_read_end. PngTexts is cleared each time, so
        // the second call rebuilds the full list without duplicates.
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        if (png_get_iCCP(FPng, FInfo, &name, &compression, &profile, &length) && profile && length > 0)
            params.IccProfile = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length));
        png_textp texts = nullptr;
        int count = 0;
        png_get_text(FPng, FInfo, &texts, &count);
        params.PngTexts.clear();
        for (int i = 0; i < count; ++i) {
            const png_text& text = texts[i];
            // Compression values from PNG_ITXT_COMPRESSION_NONE up mark iTXt entries, whose length
            // is itxt_length; other entries use text_length.
            const QByteArray value(text.text ? text.text : "",
                                   qsizetype(text.compression >= PNG_ITXT_COMPRESSION_NONE ? text.itxt_length : text.text_length));
            // tEXt and zTXt hold Latin-1; iTXt holds UTF-8.
            params.PngTexts.append({QByteArray(text.key),
                                    text.compression >= PNG_ITXT_COMPRESSION_NONE ? value : QString::fromLatin1(value).toUtf8()});
        }
    }

    // The chunks after the pixels; a damaged end leaves the picture as read.
    void ReadEnd(TIOParams& params)
    {
        // If the end fails, the texts read with the header stay in params, and the error is not
        // reported.
        if (Guarded([&] { png_read_end(FPng, FInfo); }))
            ReadCarried(params);
    }

private:
    TPngState FState;
    bool FWriting;
    png_structp FPng = nullptr;
    png_infop FInfo = nullptr;
};

// Rows of an image for libpng, which takes non-const row pointers for reading and writing alike.
std::vector<png_bytep> RowPointers(const QImage& image)
{
    std::vector<png_bytep> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[size_t(y)] = const_cast<png_bytep>(image.constScanLine(y));
    return rows;
}

bool IsLatin1(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    // Every character must be in 1 to 255, so an empty text counts as Latin-1. A NUL or anything
    // beyond Latin-1 sends the text to iTXt.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0 && c.unicode() < 256; });
}

// The colour profile and text chunks that the picture's file carried.
void SetCarried(png_structp png, png_infop info, const TIOParams& params, std::vector<QByteArray>& owned)
{
    png_set_benign_errors(png, 1); // a profile libpng doubts is left out, not the picture
    if (!params.IccProfile.isEmpty())
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(params.IccProfile.constData()), png_uint_32(params.IccProfile.size()));
    std::vector<png_text> texts;
    // Room for one key and one value per entry. This keeps push_back from reallocating while
    // earlier png_text entries point into owned.
    owned.reserve(params.PngTexts.size() * 2);
    for (const auto& [key, value] : params.PngTexts) {
        // PNG keywords are 1 to 79 bytes long; other keys are dropped.
        if (key.isEmpty() || key.size() > 79)
            continue;
        const bool latin1 = IsLatin1(value);
        owned.push_back(key);
        owned.push_back(latin1 ? QString::fromUtf8(value).toLatin1() : value);
        png_text text{};
        text.key = owned[owned.size() - 2].data();
        text.text = owned.back().data();
        if (latin1) {
            // Latin-1 texts over 1024 bytes are compressed as zTXt, and shorter ones stay tEXt.
            // Non-Latin-1 text always goes into compressed iTXt.
            text.compression = value.size() > 1024 ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
            text.text_length = size_t(owned.back().size());
        } else {
            text.compression = PNG_ITXT_COMPRESSION_zTXt;
            text.itxt_length = size_t(owned.back().size());
        }
        texts.push_back(text);
    }
    if (!texts.empty())
        png_set_text(png, info, texts.data(), int(texts.size()));
}

// The smallest palette depth that fits the colours: 5 colours give 4 bits, and 17 give 8.
int PaletteBitDepth(int colorCount)
{
    if (colorCount <= 2)
        return 1;
    if (colorCount <= 4)
        return 2;
    if (colorCount <= 16)
        return 4;
    return 8;
}

} // namespace

bool TPngCodec::Sniff(const QByteArray& head) const
{
    return head.startsWith("\x89PNG\r\n\x1A\n");
}

TImageStatus TPngCodec::ReadHeader(QIODevice& in, TIOParams& params) const
{
    TPngSession session(in, false);
    return session.ReadHeader(params);
}

TImageStatus TPngCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    if (frameIndex != 0)
        return TImageStatus::Failed(QStringLiteral("The file has no picture number %1.").arg(frameIndex + 1));
    TPngSession session(in, false);
    TIOParams params;
    if (TImageStatus header = session.ReadHeader(params); !header)
        return header;
    png_structp png = session.Png();
    png_infop info = session.Info();
    const int colorType = png_get_color_type(png, info);
    // Without alpha a grey picture stays one byte a pixel; everything else becomes 32-bit.
    const bool grey = !params.HasAlpha && !(colorType & PNG_COLOR_MASK_COLOR);
    int passes = 1;
    if (!session.Guarded([&] {
            // Palettes, low-depth grey and tRNS are expanded to 8-bit samples with alpha. 16-bit
            // samples are scaled down to 8.
            png_set_expand(png);
            png_set_scale_16(png);
            if (!grey) {
                png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                // On little-endian hosts, QImage's 32-bit pixels lie in memory as blue, green,
                // red, alpha. So the colours are reversed, and a missing alpha is filled with 0xFF
                // after them; big-endian hosts put alpha first instead.
                png_set_bgr(png);
                if (!params.HasAlpha)
                    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#else
                if (params.HasAlpha)
                    png_set_swap_alpha(png);
                else
                    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
#endif
            }
            // The number of passes, each of which reads every row; interlaced files need several.
            passes = png_set_interlace_handling(png);
            png_read_update_info(png, info);
        }))
        return session.Error();

    QImage image(params.Width, params.Height,
                 grey ? QImage::Format_Grayscale8 : params.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return TImageStatus::Failed(QStringLiteral("There is not enough memory to open the PNG picture."));
    // After the transforms, libpng's row must fit a scan line, or png_read_row would write past
    // it.
    if (png_get_rowbytes(png, info) > size_t(image.bytesPerLine()))
        return TImageStatus::Failed(QStringLiteral("The PNG picture has a layout that cannot be read."));
    std::vector<png_bytep> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[size_t(y)] = image.scanLine(y);
    const int height = image.height();
    bool aborted = false;
    const bool ok = session.Guarded([&] {
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < height; ++y)
                png_read_row(png, rows[size_t(y)], nullptr);
            // Progress moves once per pass: with 7 passes, the third reports 3 * 100 / 7 = 42.
            // Abort is checked only between passes.
            progress.Step((pass + 1) * 100 / passes);
            if (progress.IsAborted()) {
                aborted = true;
                return;
            }
        }
    });
    if (!ok)
        return session.Error();
    if (aborted)
        return TImageStatus::Failed(QStringLiteral("Loading the PNG picture was aborted."));
    // The trailing chunks are read only after every row succeeded.
    session.ReadEnd(params);
    picture.Image = std::move(image);
    // The freshly read params replace the picture's parameters as a whole.
    picture.Params = std::move(params);
    return TImageStatus::Ok();
}

TImageStatus TPngCodec::Write(QIODevice& out, const QString&, const TPicture& picture, const TProgress& progress) const
{
    const QImage& source = picture.Image;
    if (source.isNull())
        return TImageStatus::Failed(QStringLiteral("There is no picture to save."));
    QImage image;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    // 16-bit grey is reduced to 8 bits.
    if (source.format() == QImage::Format_Grayscale8 || source.format() == QImage::Format_Grayscale16) {
        image = source.convertToFormat(QImage::Format_Grayscale8);
        colorType = PNG_COLOR_TYPE_GRAY;
    } else if (source.depth() <= 8 && source.colorCount() > 0) {
        image = source.convertToFormat(QImage::Format_Indexed8);
        colorType = PNG_COLOR_TYPE_PALETTE;
        bitDepth = PaletteBitDepth(image.colorCount());
        for (const QRgb color : image.colorTable()) {
            palette.push_back(png_color{png_byte(qRed(color)), png_byte(qGreen(color)), png_byte(qBlue(color))});
            alphas.push_back(png_byte(qAlpha(color)));
        }
        // tRNS holds the leading entries up to the last transparent one.
        while (!alphas.empty() && alphas.back() == 255)
            alphas.pop_back();
    } else if (source.hasAlphaChannel()) {
        // RGBA8888 and RGB888 store bytes in the order that libpng's RGBA and RGB rows use, so the
        // rows go out without transforms.
        image = source.convertToFormat(QImage::Format_RGBA8888);
        colorType = PNG_COLOR_TYPE_RGBA;
    } else {
        image = source.convertToFormat(QImage::Format_RGB888);
    }
    // The rows and texts are made before the session, so they outlive every libpng call that uses
    // them.
    const std::vector<png_bytep> rows = RowPointers(image);
    const TIOParams& params = picture.Params;
    std::vector<QByteArray> texts; // owns what the chunks point at until they are written

    TPngSession session(out, true);
    if (!session.Created())
        return session.Error();
    png_structp png = session.Png();
    png_infop info = session.Info();
    const bool ok = session.Guarded([&] {
        png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), bitDepth, colorType,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!palette.empty())
            png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (!alphas.empty())
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
        if (params.DpiX > 0) {
            const double dpiY = params.DpiY > 0 ? params.DpiY : params.DpiX;
            // 96 dpi becomes lround(96 / 0.0254) = 3780 pixels per metre.
            png_set_pHYs(png, info, png_uint_32(std::lround(params.DpiX / MetresPerInch)),
                         png_uint_32(std::lround(dpiY / MetresPerInch)), PNG_RESOLUTION_METER);
        }
        SetCarried(png, info, params, texts);
        png_write_info(png, info);
        // The Indexed8 rows hold one byte per pixel, so packing squeezes them into the 1, 2 or 4
        // bits set in IHDR.
        if (bitDepth < 8)
            png_set_packing(png);
        png_write_image(png, const_cast<png_bytepp>(rows.data()));
        png_write_end(png, nullptr);
    });
    if (!ok)
        return session.Error();
    progress.Step(100);
    return TImageStatus::Ok();
}

} // namespace orv
