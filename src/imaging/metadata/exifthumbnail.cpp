#include "imaging/metadata/exifthumbnail.h"

#include "core/nativefilename.h"
#include "imaging/codecs/jpegcodec.h"
#include "imaging/metadata/jpegmetadata.h"
#include "imaging/thumbnailer.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <cmath>
#include <exiv2/exiv2.hpp>
#include <optional>

namespace orv {

namespace {

constexpr qsizetype TiffStart = 6; // after "Exif\0\0"
constexpr quint16 ThumbnailOffsetTag = 0x0201;
constexpr quint16 ThumbnailLengthTag = 0x0202;
constexpr quint16 ShortType = 3;
constexpr double ProportionTolerance = 0.005;

// Bounds-checked reads of the TIFF structure inside an EXIF block.
class TTiffReader {
public:
    explicit TTiffReader(QByteArrayView tiff) : FTiff(tiff), FLittle(tiff.startsWith("II")) {}

    bool Valid() const { return FTiff.size() >= 8 && (FTiff.startsWith("II") || FTiff.startsWith("MM")); }
    qsizetype Size() const { return FTiff.size(); }

    std::optional<quint32> U16(qint64 at) const
    {
        if (at < 0 || at + 2 > FTiff.size())
            return std::nullopt;
        const uchar* p = reinterpret_cast<const uchar*>(FTiff.data() + at);
        return FLittle ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    std::optional<quint32> U32(qint64 at) const
    {
        if (at < 0 || at + 4 > FTiff.size())
            return std::nullopt;
        const uchar* p = reinterpret_cast<const uchar*>(FTiff.data() + at);
        return FLittle ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }

private:
    QByteArrayView FTiff;
    bool FLittle;
};

// Offset of the directory that follows the one at ifd, if any.
std::optional<quint32> NextDirectory(const TTiffReader& tiff, qint64 ifd)
{
    const std::optional<quint32> count = tiff.U16(ifd);
    if (!count)
        return std::nullopt;
    return tiff.U32(ifd + 2 + qint64(*count) * 12);
}

} // namespace

QByteArray FindExifThumbnail(const QByteArray& exifPayload)
{
    if (!exifPayload.startsWith(QByteArrayView("Exif\0\0", 6)))
        return {};
    const TTiffReader tiff(QByteArrayView(exifPayload).sliced(TiffStart));
    if (!tiff.Valid())
        return {};
    const std::optional<quint32> ifd0 = tiff.U32(4);
    const std::optional<quint32> ifd1 = ifd0 ? NextDirectory(tiff, *ifd0) : std::nullopt;
    if (!ifd1 || *ifd1 == 0 || *ifd1 == *ifd0)
        return {};
    const std::optional<quint32> count = tiff.U16(*ifd1);
    if (!count)
        return {};
    std::optional<quint32> offset, length;
    for (quint32 i = 0; i < *count; ++i) {
        const qint64 entry = qint64(*ifd1) + 2 + qint64(i) * 12;
        const std::optional<quint32> tag = tiff.U16(entry);
        const std::optional<quint32> type = tiff.U16(entry + 2);
        if (!tag || !type)
            return {};
        const std::optional<quint32> value = *type == ShortType ? tiff.U16(entry + 8) : tiff.U32(entry + 8);
        if (*tag == ThumbnailOffsetTag)
            offset = value;
        else if (*tag == ThumbnailLengthTag)
            length = value;
    }
    if (!offset || !length || *length == 0 || qint64(*offset) + *length > tiff.Size())
        return {};
    return exifPayload.mid(TiffStart + *offset, *length);
}

bool ExifThumbnailFits(const TIOParams& params)
{
    const QSize thumbnail = params.ExifThumbnailSize;
    if (params.Format != QLatin1String("JPEG") || thumbnail.isEmpty() || params.Width <= 0 || params.Height <= 0)
        return true;
    const double picture = double(params.Width) / params.Height;
    const double embedded = double(thumbnail.width()) / thumbnail.height();
    return std::abs(embedded - picture) <= ProportionTolerance;
}

TImageStatus WriteExifThumbnail(const QString& path, const QImage& thumbnail)
{
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    TPicture picture{thumbnail, {}};
    picture.Params.JpegQuality = 75;
    if (TImageStatus status = TJpegCodec().Write(encoded, QStringLiteral(".jpg"), picture, {}); !status)
        return status;
    const QByteArray bytes = encoded.data();
    return RewriteJpegMetadata(path, [&](Exiv2::Image& image) {
        Exiv2::ExifThumb(image.exifData())
            .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
    });
}

TImageStatus RefreshExifThumbnail(const QString& path, bool* rewritten)
{
    if (rewritten)
        *rewritten = false;
    TIOParams params;
    {
        QFile file;
        if (QString error; !OpenFileForReading(file, path, &error))
            return TImageStatus::Failed(QStringLiteral("Cannot open %1: %2").arg(path, error));
        if (TImageStatus header = TJpegCodec().ReadHeader(file, params); !header)
            return header;
    }
    if (ExifThumbnailFits(params))
        return TImageStatus::Ok();
    // The old thumbnail does not match, so the reduced decode makes the new one from the picture.
    TPicture thumbnail;
    if (TImageStatus made = MakeThumbnail(path, ExifThumbnailSide, thumbnail); !made)
        return made;
    if (TImageStatus written = WriteExifThumbnail(path, thumbnail.Image); !written)
        return written;
    if (rewritten)
        *rewritten = true;
    return TImageStatus::Ok();
}

} // namespace orv
