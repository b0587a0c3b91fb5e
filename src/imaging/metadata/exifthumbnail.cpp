/*
 * Reads EXIF blocks and writes new EXIF thumbnails into JPEG files. A bounds-checked reader walks
 * the TIFF structure inside an APP1 payload to find the orientation in the first directory and the
 * thumbnail in the second. New thumbnails come from the stored pixels through a reduced JPEG
 * decode and are encoded at quality 75. WriteExifThumbnail sends them through RewriteJpegMetadata.
 * RefreshExifThumbnail chains the steps: it reads the header, checks the proportions, makes the
 * thumbnail, turns it back to the stored orientation and writes it.
 */
#include "imaging/metadata/exifthumbnail.h"

#include "core/nativefilename.h"
#include "imaging/codecs/jpegcodec.h"
#include "imaging/metadata/jpegmetadata.h"
#include "imaging/metadata/jpegsegments.h"
#include "imaging/orientation.h"
#include "imaging/thumbnailer.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <exiv2/exiv2.hpp>
#include <optional>

namespace orv {

namespace {

// TIFF offsets count from here, so FindExifThumbnail adds TiffStart back when it slices the
// payload.
constexpr qsizetype TiffStart = 6; // after "Exif\0\0"
constexpr quint16 ThumbnailOffsetTag = 0x0201;
constexpr quint16 ThumbnailLengthTag = 0x0202;
constexpr quint16 OrientationTag = 0x0112;
constexpr quint16 ShortType = 3;
// Example: a 4000 x 3000 picture gives 1.3333. A 160 x 120 thumbnail matches it, but a 160 x 107
// thumbnail gives 1.4953 and does not fit.
constexpr double ProportionTolerance = 0.005;

// Bounds-checked reads of the TIFF structure inside an EXIF block.
class TTiffReader {
public:
    // Anything not starting "II" is read big-endian, and Valid() rejects marks other than "MM".
    explicit TTiffReader(QByteArrayView tiff) : FTiff(tiff), FLittle(tiff.startsWith("II")) {}

    // Eight bytes hold the byte-order mark, the magic number and the first directory's offset,
    // which is read at 4.
    bool Valid() const { return FTiff.size() >= 8 && (FTiff.startsWith("II") || FTiff.startsWith("MM")); }
    qsizetype Size() const { return FTiff.size(); }

    std::optional<quint32> U16(qint64 at) const
    {
        // The sum is computed in qint64, so an offset near 4 GiB cannot wrap past the check.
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
    // Each entry takes 12 bytes after a 2-byte count, and the next offset follows the last entry.
    // For example, 10 entries at 8 put it at 8 + 2 + 120 = 130.
    return tiff.U32(ifd + 2 + qint64(*count) * 12);
}

// The value of a SHORT or LONG entry of the directory at ifd.
std::optional<quint32> DirectoryValue(const TTiffReader& tiff, qint64 ifd, quint16 wanted)
{
    const std::optional<quint32> count = tiff.U16(ifd);
    if (!count)
        return std::nullopt;
    for (quint32 i = 0; i < *count; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        const std::optional<quint32> tag = tiff.U16(entry);
        const std::optional<quint32> type = tiff.U16(entry + 2);
        // An entry that runs past the end ends the search instead of being skipped.
        if (!tag || !type)
            return std::nullopt;
        if (*tag == wanted)
            return *type == ShortType ? tiff.U16(entry + 8) : tiff.U32(entry + 8);
    }
    return std::nullopt;
}

} // namespace

int ExifOrientation(const QByteArray& exifPayload)
{
    if (!exifPayload.startsWith(QByteArrayView("Exif\0\0", 6)))
        return 1;
    const TTiffReader tiff(QByteArrayView(exifPayload).sliced(TiffStart));
    const std::optional<quint32> ifd0 = tiff.Valid() ? tiff.U32(4) : std::nullopt;
    const std::optional<quint32> value = ifd0 ? DirectoryValue(tiff, *ifd0, OrientationTag) : std::nullopt;
    // Values outside 1..8 fall back to 1, the upright default.
    return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
}

QByteArray FindExifThumbnail(const QByteArray& exifPayload)
{
    if (!exifPayload.startsWith(QByteArrayView("Exif\0\0", 6)))
        return {};
    const TTiffReader tiff(QByteArrayView(exifPayload).sliced(TiffStart));
    if (!tiff.Valid())
        return {};
    const std::optional<quint32> ifd0 = tiff.U32(4);
    const std::optional<quint32> ifd1 = ifd0 ? NextDirectory(tiff, *ifd0) : std::nullopt;
    // Zero means there is no second directory. An offset equal to the first would read the same
    // directory again.
    if (!ifd1 || *ifd1 == 0 || *ifd1 == *ifd0)
        return {};
    const std::optional<quint32> offset = DirectoryValue(tiff, *ifd1, ThumbnailOffsetTag);
    const std::optional<quint32> length = DirectoryValue(tiff, *ifd1, ThumbnailLengthTag);
    // The check runs in qint64, so a huge offset plus length cannot wrap. The offset is relative
    // to the TIFF start.
    if (!offset || !length || *length == 0 || qint64(*offset) + *length > tiff.Size())
        return {};
    return exifPayload.mid(TiffStart + *offset, *length);
}

bool ExifThumbnailFits(const TIOParams& params)
{
    const QSize thumbnail = params.ExifThumbnailSize;
    // Non-JPEG files, files without a thumbnail and files without dimensions count as fitting, so
    // a refresh writes nothing for them.
    if (params.Format != QLatin1String("JPEG") || thumbnail.isEmpty() || params.Width <= 0 || params.Height <= 0)
        return true;
    const double picture = double(params.Width) / params.Height;
    const double embedded = double(thumbnail.width()) / thumbnail.height();
    return std::abs(embedded - picture) <= ProportionTolerance;
}

namespace {

TImageStatus EncodeThumbnail(const QImage& thumbnail, QByteArray& bytes)
{
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    TPicture picture{thumbnail, {}};
    picture.Params.JpegQuality = 75;
    if (TImageStatus status = TJpegCodec().Write(encoded, QStringLiteral(".jpg"), picture, {}); !status)
        return status;
    bytes = encoded.data();
    return TImageStatus::Ok();
}

} // namespace

QByteArray ExifThumbnailOf(const QByteArray& jpeg)
{
    // Without its application segments the picture is decoded as stored: no orientation, and
    // not from the thumbnail that is to be replaced.
    TJpegSegments segments;
    if (!segments.Parse(jpeg))
        return {};
    // Markers 0xE0 to 0xEF are the APPn segments (EXIF, XMP, ICC and others).
    segments.Segments().removeIf([](const TJpegSegment& segment) { return segment.Marker >= 0xE0 && segment.Marker <= 0xEF; });
    const QSize size = segments.FrameSize();
    if (size.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(segments.Join());
    buffer.open(QIODevice::ReadOnly);
    const qint64 longSide = std::max(size.width(), size.height()), shortSide = std::min(size.width(), size.height());
    // The short side is rounded up so that the long side reaches ExifThumbnailSide. Example: 4000
    // x 3000 gives (3000 * 160 + 3999) / 4000 = 120. The max keeps this at least 1.
    const int minSide = int(std::max<qint64>(1, (shortSide * ExifThumbnailSide + longSide - 1) / longSide));
    TPicture reduced;
    QByteArray bytes;
    // If either the decode or the encode fails, the result is empty.
    if (!TJpegCodec().ReadReduced(buffer, minSide, reduced)
        || !EncodeThumbnail(FitThumbnail(reduced.Image, size, ExifThumbnailSide), bytes))
        return {};
    return bytes;
}

TImageStatus WriteExifThumbnail(const QString& path, const QImage& thumbnail)
{
    QByteArray bytes;
    if (TImageStatus status = EncodeThumbnail(thumbnail, bytes); !status)
        return status;
    // The edit runs on RewriteJpegMetadata's in-memory Exiv2 image, so the file is replaced only
    // after writeMetadata succeeds.
    return RewriteJpegMetadata(path, [&](Exiv2::Image& image) {
        Exiv2::ExifThumb(image.exifData())
            .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
    });
}

TImageStatus RefreshExifThumbnail(const QString& path, bool* rewritten)
{
    // Cleared first, so every early return reports an unchanged file.
    if (rewritten)
        *rewritten = false;
    TIOParams params;
    {
        // The scope closes the file before the rewrite replaces it.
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
    // The embedded thumbnail is stored as the picture is, before its orientation is applied.
    const QImage stored = TOrientation::FromExif(params.Orientation).Inverse().Apply(thumbnail.Image);
    if (TImageStatus written = WriteExifThumbnail(path, stored); !written)
        return written;
    // Set only after the write succeeded.
    if (rewritten)
        *rewritten = true;
    return TImageStatus::Ok();
}

} // namespace orv
