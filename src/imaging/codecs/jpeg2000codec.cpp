/*
 * Reads and writes JPEG 2000 through OpenJPEG. TDecoder checks the signature, creates the JP2 or
 * bare code-stream decoder, connects OpenJPEG's stream callbacks to the QIODevice through
 * TDeviceStream, and reads the header, refusing pictures whose decode would need too much memory.
 * Decode runs the full decode, and ToImage turns the components into an 8-bit QImage. ReadHeader
 * and ReadReduced open a decoder only to inspect the header, then seek the device back to where
 * they began, so they need a seekable device. Write copies the QImage into an 8-bit sRGB OpenJPEG
 * image and encodes it with rates derived from JpegQuality, while TMessages turns OpenJPEG's
 * messages into the status text.
 */
#include "imaging/codecs/jpeg2000codec.h"

#include "imaging/codecs/codecstatus.h"
#include "imaging/imagelimits.h"

#include <QIODevice>

#include <openjpeg.h>

#include <cmath>
#include <memory>

namespace orv {

namespace {

constexpr char Jp2Signature[] = "\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A";
constexpr char CodestreamSignature[] = "\xFF\x4F\xFF\x51";
constexpr OPJ_SIZE_T StreamChunk = 64 * 1024;
// The limit on OpenJPEG's working memory for one decode, 2 << 30 bytes; Open compares it with 4
// bytes for each sample of every component.
constexpr qint64 MaxDecodeBytes = qint64(2) << 30;

bool IsJp2(QByteArrayView head)
{
    // The signature starts with zero bytes, so its length is given explicitly and is not taken
    // from the C string.
    return head.startsWith(QByteArrayView(Jp2Signature, 12));
}

bool IsCodestream(QByteArrayView head)
{
    return head.startsWith(QByteArrayView(CodestreamSignature, 4));
}

// OpenJPEG's messages, kept for our error text instead of going to stderr.
struct TMessages {
    QString Error;
    QString Warning; ///< the reason given when a failure comes without an error message

    static void Keep(QString& slot, const char* text)
    {
        // Only the first message of each kind is kept; later ones are dropped.
        if (slot.isEmpty())
            slot = QString::fromUtf8(text).trimmed();
    }
    static void OnError(const char* text, void* data) { Keep(static_cast<TMessages*>(data)->Error, text); }
    static void OnWarning(const char* text, void* data) { Keep(static_cast<TMessages*>(data)->Warning, text); }
    // Info messages are discarded.
    static void Ignore(const char*, void*) {}

    void Attach(opj_codec_t* codec)
    {
        // The handlers get this, so the TMessages must outlive the codec; in TDecoder and in Write
        // it is declared before the codec, which is therefore destroyed first.
        opj_set_error_handler(codec, OnError, this);
        opj_set_warning_handler(codec, OnWarning, this);
        opj_set_info_handler(codec, Ignore, this);
    }
    TImageStatus Failed(const QString& what) const
    {
        // An error message is preferred over a warning; with neither, the text ends after what.
        const QString reason = Error.isEmpty() ? Warning : Error;
        return TImageStatus::Failed(reason.isEmpty() ? QStringLiteral("The JPEG 2000 picture %1.").arg(what)
                                                     : QStringLiteral("The JPEG 2000 picture %1: %2").arg(what, reason));
    }
};

struct TCodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct TStreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct TImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using TCodecPtr = std::unique_ptr<opj_codec_t, TCodecDeleter>;
using TStreamPtr = std::unique_ptr<opj_stream_t, TStreamDeleter>;
using TImagePtr = std::unique_ptr<opj_image_t, TImageDeleter>;

// The stream callbacks over a QIODevice, positions relative to where the picture starts.
struct TDeviceStream {
    QIODevice* Device;
    qint64 Start;

    static OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T size, void* data)
    {
        auto* self = static_cast<TDeviceStream*>(data);
        const qint64 got = self->Device->read(static_cast<char*>(buffer), qint64(size));
        // Zero bytes read, whether at the end or on an error, is reported as (OPJ_SIZE_T)-1.
        return got > 0 ? OPJ_SIZE_T(got) : OPJ_SIZE_T(-1);
    }
    static OPJ_SIZE_T Write(void* buffer, OPJ_SIZE_T size, void* data)
    {
        auto* self = static_cast<TDeviceStream*>(data);
        const qint64 put = self->Device->write(static_cast<const char*>(buffer), qint64(size));
        return put >= 0 ? OPJ_SIZE_T(put) : OPJ_SIZE_T(-1);
    }
    static OPJ_OFF_T Skip(OPJ_OFF_T count, void* data)
    {
        auto* self = static_cast<TDeviceStream*>(data);
        const qint64 target = self->Device->pos() + count;
        // A skip may never go before Start. On a device that is only readable, it may not go past
        // the end either; a writable device may skip past its end.
        if (target < self->Start || (self->Device->isReadable() && !self->Device->isWritable() && target > self->Device->size()))
            return -1;
        return self->Device->seek(target) ? count : -1;
    }
    static OPJ_BOOL Seek(OPJ_OFF_T pos, void* data)
    {
        auto* self = static_cast<TDeviceStream*>(data);
        // Positions are relative to Start, so a picture that begins partway into the device is
        // read correctly.
        return self->Device->seek(self->Start + pos) ? OPJ_TRUE : OPJ_FALSE;
    }

    TStreamPtr Open(bool input)
    {
        TStreamPtr stream(opj_stream_create(StreamChunk, input ? OPJ_TRUE : OPJ_FALSE));
        if (!stream)
            return stream;
        // The user data is this with no free function, so the TDeviceStream must outlive the
        // stream; both TDecoder and Write declare it before the stream.
        opj_stream_set_user_data(stream.get(), this, nullptr);
        if (input) {
            opj_stream_set_read_function(stream.get(), Read);
            // The stated length is what lies between Start and the device's end, clamped at 0.
            opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(qMax<qint64>(0, Device->size() - Start)));
        } else {
            opj_stream_set_write_function(stream.get(), Write);
        }
        opj_stream_set_skip_function(stream.get(), Skip);
        opj_stream_set_seek_function(stream.get(), Seek);
        return stream;
    }
};

// One decode: the stream, the decoder and the image read from the header.
struct TDecoder {
    TDeviceStream Device;
    TMessages Messages;
    TStreamPtr Stream;
    TCodecPtr Codec;
    TImagePtr Image;

    TImageStatus Open(QIODevice& in, int reduce)
    {
        Device = {&in, in.pos()};
        const QByteArray head = in.peek(12);
        if (!IsJp2(head) && !IsCodestream(head))
            return TImageStatus::Failed(QStringLiteral("The JPEG 2000 picture cannot be read: the file has no JPEG 2000 signature."));
        // The JP2 signature selects the JP2 decoder; anything else that passed the check is read
        // as a bare code stream.
        Codec.reset(opj_create_decompress(IsJp2(head) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
        Stream = Device.Open(true);
        if (!Codec || !Stream)
            return TImageStatus::Failed(QStringLiteral("Not enough memory to read the JPEG 2000 picture."));
        Messages.Attach(Codec.get());
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // Each reduce level halves both sides of the decoded components.
        parameters.cp_reduce = OPJ_UINT32(reduce);
        if (!opj_setup_decoder(Codec.get(), &parameters))
            return Messages.Failed(QStringLiteral("cannot be read"));
        opj_image_t* image = nullptr;
        const bool read = opj_read_header(Stream.get(), Codec.get(), &image);
        // The image is owned even when reading fails, so a partial header image is still freed.
        Image.reset(image);
        if (!read || !Image || Image->numcomps == 0)
            return Messages.Failed(QStringLiteral("has a broken header"));
        // Sides are computed in 64 bits. For example, 16384 x 16384 pixels with 3 components need
        // 16384 * 16384 * 3 * 4, about 3.2e9 bytes, which is over the limit, so Open refuses the
        // picture even though its sides may pass the general check.
        const qint64 width = qint64(Image->x1) - Image->x0, height = qint64(Image->y1) - Image->y0;
        if (TImageStatus size = CheckPictureDimensions(width, height); !size)
            return size;
        // OpenJPEG keeps every sample of every component as 32 bits while it decodes.
        if (Image->numcomps > 4 || width * height * Image->numcomps * 4 > MaxDecodeBytes)
            return TImageStatus::Failed(QStringLiteral("The JPEG 2000 picture is too large to open (%1 x %2 pixels, %3 components).")
                                            .arg(width).arg(height).arg(Image->numcomps));
        return TImageStatus::Ok();
    }
};

void FillParams(const opj_image_t& image, TIOParams& params)
{
    params.Format = QStringLiteral("JPEG2000");
    params.Width = int(image.x1 - image.x0);
    params.Height = int(image.y1 - image.y0);
    // One component is grey, two are grey with alpha, three are RGB, four are RGBA. BitsPerPixel
    // is 8, 24 or 32 to match.
    params.HasAlpha = image.numcomps == 2 || image.numcomps >= 4;
    params.BitsPerPixel = image.numcomps >= 3 ? (params.HasAlpha ? 32 : 24) : 8;
    params.ImageCount = 1;
}

// The samples of one component as 8-bit values, whatever their precision and sign.
int Sample8(const opj_image_comp_t& comp, qint64 value)
{
    // Signed samples are shifted up by half their range, so -128 at precision 8 becomes 0.
    if (comp.sgnd)
        value += qint64(1) << (comp.prec - 1);
    // Wider samples drop their low bits; narrower ones are stretched to 255. At precision 12, 4095
    // >> 4 gives 255; at precision 4, 15 * 255 / 15 gives 255.
    if (comp.prec > 8)
        value >>= comp.prec - 8;
    else if (comp.prec < 8)
        value = value * 255 / ((qint64(1) << comp.prec) - 1);
    return int(qBound(qint64(0), value, qint64(255)));
}

TImageStatus ToImage(const opj_image_t& source, QImage& image)
{
    // The output size comes from component 0, which has the decoded size after any reduction.
    const int width = int(source.comps[0].w), height = int(source.comps[0].h);
    if (TImageStatus size = CheckPictureDimensions(width, height); !size)
        return size;
    const int count = int(source.numcomps);
    for (int c = 0; c < count; ++c) {
        const opj_image_comp_t& comp = source.comps[c];
        // Every component is checked because sample reads comps[c].data for each one that the
        // pixel loop uses.
        if (!comp.data || comp.prec < 1 || comp.prec > 31 || comp.w == 0 || comp.h == 0)
            return TImageStatus::Failed(QStringLiteral("The JPEG 2000 picture cannot be read: a component has no samples."));
    }
    const bool color = count >= 3;
    const bool alpha = count == 2 || count >= 4;
    image = QImage(width, height, alpha ? QImage::Format_ARGB32 : (color ? QImage::Format_RGB32 : QImage::Format_Grayscale8));
    if (image.isNull())
        return OutOfMemory(width, height);
    // sYCC samples are converted with the full-range YCbCr to RGB coefficients; other colour
    // spaces are taken as RGB.
    const bool ycc = color && source.color_space == OPJ_CLRSPC_SYCC;
    // Subsampled components are read at their own resolution, nearest sample.
    const auto sample = [&](int c, int x, int y) {
        const opj_image_comp_t& comp = source.comps[c];
        // The coordinate is scaled to the component's grid. With width 100 and comp.w 50, x 99
        // reads column 99 * 50 / 100 = 49.
        const int cx = qMin(int(comp.w) - 1, int(qint64(x) * comp.w / width));
        const int cy = qMin(int(comp.h) - 1, int(qint64(y) * comp.h / height));
        return Sample8(comp, comp.data[qint64(cy) * comp.w + cx]);
    };
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (!color) {
                const int grey = sample(0, x, y);
                // Grey with alpha goes into ARGB32 because Grayscale8 has no alpha channel.
                if (alpha)
                    reinterpret_cast<QRgb*>(line)[x] = qRgba(grey, grey, grey, sample(1, x, y));
                else
                    line[x] = uchar(grey);
                continue;
            }
            int r = sample(0, x, y), g = sample(1, x, y), b = sample(2, x, y);
            if (ycc) {
                const double cb = g - 128.0, cr = b - 128.0, luma = r;
                r = qBound(0, int(std::lround(luma + 1.402 * cr)), 255);
                g = qBound(0, int(std::lround(luma - 0.344136 * cb - 0.714136 * cr)), 255);
                b = qBound(0, int(std::lround(luma + 1.772 * cb)), 255);
            }
            // Three components give opaque pixels. Open refuses more than four components, so
            // index 3 is the last one read.
            reinterpret_cast<QRgb*>(line)[x] = qRgba(r, g, b, alpha ? sample(3, x, y) : 255);
        }
    }
    return TImageStatus::Ok();
}

TImageStatus Decode(QIODevice& in, int reduce, TPicture& picture)
{
    TDecoder decoder;
    if (TImageStatus opened = decoder.Open(in, reduce); !opened)
        return opened;
    TIOParams params;
    FillParams(*decoder.Image, params);
    // opj_end_decompress completes the read of the stream; its failure fails the whole decode.
    if (!opj_decode(decoder.Codec.get(), decoder.Stream.get(), decoder.Image.get())
        || !opj_end_decompress(decoder.Codec.get(), decoder.Stream.get()))
        return decoder.Messages.Failed(QStringLiteral("cannot be decoded"));
    QImage image;
    if (TImageStatus converted = ToImage(*decoder.Image, image); !converted)
        return converted;
    // picture is changed only after every step has succeeded.
    picture.Image = std::move(image);
    picture.Params = std::move(params);
    return TImageStatus::Ok();
}

} // namespace

QStringList TJpeg2000Codec::Extensions() const
{
    return {QStringLiteral(".jp2"), QStringLiteral(".j2k"), QStringLiteral(".jpc"), QStringLiteral(".j2c")};
}

bool TJpeg2000Codec::Sniff(const QByteArray& head) const
{
    return IsJp2(head) || IsCodestream(head);
}

TImageStatus TJpeg2000Codec::ReadHeader(QIODevice& in, TIOParams& params) const
{
    const qint64 start = in.pos();
    TDecoder decoder;
    const TImageStatus status = decoder.Open(in, 0);
    if (status)
        FillParams(*decoder.Image, params);
    // The device is sought back to its start whether or not the header was read.
    in.seek(start);
    return status;
}

TImageStatus TJpeg2000Codec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    // A JPEG 2000 file is read as a single picture, so only frame 0 exists.
    if (frameIndex != 0)
        return NoSuchFrame(frameIndex);
    if (TImageStatus status = Decode(in, 0, picture); !status)
        return status;
    progress.Step(100);
    return TImageStatus::Ok();
}

TImageStatus TJpeg2000Codec::ReadReduced(QIODevice& in, int minSide, TPicture& picture) const
{
    const qint64 start = in.pos();
    int reduce = 0;
    {
        TDecoder decoder;
        if (TImageStatus opened = decoder.Open(in, 0); !opened)
            return opened;
        // Each level halves the sides; the code stream allows no more levels than it holds.
        opj_codestream_info_v2_t* info = opj_get_cstr_info(decoder.Codec.get());
        // numresolutions of the first component of the default tile counts levels plus one.
        // Without code-stream info no reduction is used.
        const int levels = info ? int(info->m_default_tile_info.tccp_info ? info->m_default_tile_info.tccp_info[0].numresolutions : 1) - 1 : 0;
        opj_destroy_cstr_info(&info);
        // The shorter side decides. With side 4000, minSide 500 and five levels, the loop stops at
        // reduce 3, because 4000 >> 3 is 500 but 4000 >> 4 is 250.
        const qint64 side = qMin(qint64(decoder.Image->x1) - decoder.Image->x0, qint64(decoder.Image->y1) - decoder.Image->y0);
        while (reduce < levels && (side >> (reduce + 1)) >= qMax(1, minSide))
            ++reduce;
    }
    in.seek(start);
    // A second decoder reads the header again from the start and decodes at the chosen level.
    return Decode(in, reduce, picture);
}

TImageStatus TJpeg2000Codec::Write(QIODevice& out, const QString& ext, const TPicture& picture,
                                   const TProgress& progress) const
{
    if (picture.Image.isNull())
        return NothingToSave();
    const bool alpha = picture.Image.hasAlphaChannel();
    // Each pixel becomes one QRgb, so the copy loop reads four bytes for each pixel.
    const QImage image = picture.Image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    const int count = alpha ? 4 : 3;

    // The array is zero-initialised and only count entries are filled. dx and dy of 1 mean no
    // subsampling.
    opj_image_cmptparm_t components[4] = {};
    for (int c = 0; c < count; ++c) {
        components[c].dx = components[c].dy = 1;
        components[c].w = OPJ_UINT32(width);
        components[c].h = OPJ_UINT32(height);
        components[c].prec = 8;
        components[c].sgnd = 0;
    }
    TImagePtr target(opj_image_create(OPJ_UINT32(count), components, OPJ_CLRSPC_SRGB));
    if (!target)
        return TImageStatus::Failed(QStringLiteral("Not enough memory to write the JPEG 2000 picture."));
    target->x0 = target->y0 = 0;
    target->x1 = OPJ_UINT32(width);
    target->y1 = OPJ_UINT32(height);
    // Component 3 is marked as alpha for the encoder.
    if (alpha)
        target->comps[3].alpha = 1;
    for (int y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // The index is 64-bit because a row times width can exceed int.
            const qint64 at = qint64(y) * width + x;
            target->comps[0].data[at] = qRed(pixels[x]);
            target->comps[1].data[at] = qGreen(pixels[x]);
            target->comps[2].data[at] = qBlue(pixels[x]);
            if (alpha)
                target->comps[3].data[at] = qAlpha(pixels[x]);
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.cp_disto_alloc = 1;
    // With quality clamped to 1..100, quality 50 gives a rate of 3 + 49 * 97 / 98, about 51.5.
    const int quality = qBound(1, picture.Params.JpegQuality, 100);
    if (quality >= 100) {
        parameters.tcp_rates[0] = 0; // reversible 5/3 wavelet, every bit kept
    } else {
        parameters.irreversible = 1;
        // Quality 99 keeps about a third of the bits, quality 1 about a hundredth.
        parameters.tcp_rates[0] = float(3 + (99 - quality) * 97 / 98.0);
    }
    // The colour transform is applied to the first three components. The loop below removes
    // resolution levels until the shorter side shifted by levels - 1 is still at least 1; a 20 x 5
    // picture ends at 3 levels, since 5 >> 2 is 1.
    parameters.tcp_mct = 1;
    // Fewer resolution levels for small pictures: each level needs the sides to halve.
    while (parameters.numresolution > 1 && (qMin(width, height) >> (parameters.numresolution - 1)) < 1)
        --parameters.numresolution;

    TMessages messages;
    const QString lower = ext.toLower();
    // ".jp2", in any case, gets the JP2 wrapper; every other extension is written as a bare code
    // stream.
    TCodecPtr codec(opj_create_compress(lower == QLatin1String(".jp2") ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    // Stream positions are relative to where out stands now.
    TDeviceStream device{&out, out.pos()};
    TStreamPtr stream = device.Open(false);
    if (!codec || !stream)
        return TImageStatus::Failed(QStringLiteral("Not enough memory to write the JPEG 2000 picture."));
    messages.Attach(codec.get());
    // The calls must run in this order; the first one that fails stops the write, and the text
    // reports OpenJPEG's message.
    if (!opj_setup_encoder(codec.get(), &parameters, target.get()) || !opj_start_compress(codec.get(), target.get(), stream.get())
        || !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get()))
        return messages.Failed(QStringLiteral("cannot be written"));
    progress.Step(100);
    return TImageStatus::Ok();
}

} // namespace orv
