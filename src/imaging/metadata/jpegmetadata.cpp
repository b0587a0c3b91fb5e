#include "imaging/metadata/jpegmetadata.h"

#include "core/filereplace.h"
#include "core/nativefilename.h"
#include "imaging/metadata/exifthumbnail.h"
#include "imaging/metadata/jpegsegments.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

#include <exiv2/exiv2.hpp>

namespace orv {

namespace {

constexpr qsizetype ExifHeaderSize = 6; // "Exif\0\0"
constexpr qsizetype MaxSegmentPayload = 0xFFFF - 2;
// Values longer than this are binary (maker notes, embedded previews), not text for a list.
constexpr long MaxExifValueBytes = 1024;

// One lock for every Exiv2 call: its XMP parser and its message handler are process-wide.
QMutex& ExivLock()
{
    static QMutex mutex;
    static const bool muted = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return true;
    }();
    Q_UNUSED(muted);
    return mutex;
}

const Exiv2::byte* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const Exiv2::byte*>(data.constData());
}

TImageStatus MetadataError(const QString& path, const std::exception& error)
{
    return TImageStatus::Failed(QStringLiteral("The metadata of %1 cannot be written: %2")
                                    .arg(path, QString::fromLocal8Bit(error.what())));
}

} // namespace

TImageStatus ReadJpegMetadata(const QByteArray& jpeg, TIOParams& params)
{
    QMutexLocker lock(&ExivLock());
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Bytes(jpeg), long(jpeg.size()));
        image->readMetadata();
        QMap<QString, QString> exif;
        for (const Exiv2::Exifdatum& datum : image->exifData())
            if (datum.size() <= MaxExifValueBytes)
                exif.insert(QString::fromStdString(datum.key()), QString::fromStdString(datum.toString()));
        QList<TIptcItem> iptc;
        for (const Exiv2::Iptcdatum& datum : image->iptcData()) {
            QByteArray value(qsizetype(datum.size()), '\0');
            if (!value.isEmpty())
                datum.copy(reinterpret_cast<Exiv2::byte*>(value.data()), Exiv2::bigEndian);
            iptc.append({datum.record(), datum.tag(), value});
        }
        params.Exif = std::move(exif);
        params.Iptc = std::move(iptc);
        return TImageStatus::Ok();
    } catch (const std::exception& error) {
        return TImageStatus::Failed(
            QStringLiteral("The picture's metadata cannot be read: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

TImageStatus RewriteJpegMetadata(const QString& path, const std::function<void(Exiv2::Image&)>& edit)
{
    QFile file;
    if (QString error; !OpenFileForReading(file, path, &error))
        return TImageStatus::Failed(QStringLiteral("Cannot open %1: %2").arg(path, error));
    const QByteArray original = file.readAll();
    file.close();

    QByteArray rewritten;
    {
        QMutexLocker lock(&ExivLock());
        try {
            // Work in memory, so the file is only touched once the new contents are complete.
            Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Bytes(original), long(original.size()));
            if (image->imageType() != Exiv2::ImageType::jpeg)
                return TImageStatus::Failed(QStringLiteral("%1 is not a JPEG file.").arg(path));
            image->readMetadata();
            image->writeXmpFromPacket(true); // the packet as it was, not as Exiv2 would rewrite it
            edit(*image);
            image->writeMetadata();
            Exiv2::BasicIo& io = image->io();
            io.open();
            const Exiv2::DataBuf data = io.read(io.size());
            io.close();
            rewritten = QByteArray(reinterpret_cast<const char*>(data.pData_), qsizetype(data.size_));
        } catch (const std::exception& error) {
            return MetadataError(path, error);
        }
    }

    QString error;
    if (!ReplaceFileContents(path, rewritten, &error))
        return TImageStatus::Failed(QStringLiteral("Cannot write %1: %2").arg(path, error));
    return TImageStatus::Ok();
}

TImageStatus WriteIptc(const QString& path, const QList<TIptcItem>& items)
{
    return RewriteJpegMetadata(path, [&](Exiv2::Image& image) {
        Exiv2::IptcData iptc;
        for (const TIptcItem& item : items) {
            // Stored as given: a typed value (dates, numbers) would reformat or reject the bytes.
            Exiv2::StringValue value;
            value.read(Bytes(item.Data), long(item.Data.size()), Exiv2::bigEndian);
            iptc.add(Exiv2::IptcKey(quint16(item.DataSet), quint16(item.Record)), &value);
        }
        image.setIptcData(iptc);
    });
}

namespace {

// The EXIF of a picture whose pixels stand upright now at size: orientation 1, the pixel
// dimensions of the new size, and thumbnail (when there is one) in place of the old one.
void MakeExifUpright(Exiv2::ExifData& exif, QSize size, const QByteArray& thumbnail)
{
    for (const char* key : {"Exif.Image.Orientation", "Exif.Thumbnail.Orientation"})
        if (auto it = exif.findKey(Exiv2::ExifKey(key)); it != exif.end())
            *it = uint16_t(1);
    const std::pair<const char*, int> dimensions[] = {{"Exif.Photo.PixelXDimension", size.width()},
                                                      {"Exif.Photo.PixelYDimension", size.height()}};
    for (const auto& [key, value] : dimensions)
        if (auto it = exif.findKey(Exiv2::ExifKey(key)); it != exif.end())
            *it = uint32_t(value);
    Exiv2::ExifThumb thumb(exif);
    if (!thumbnail.isEmpty() && thumb.copy().size_ > 0)
        thumb.setJpegThumbnail(Bytes(thumbnail), long(thumbnail.size()));
}

// The same for an XMP packet, as text: a packet is kept byte for byte but for these values.
QByteArray MakeXmpUpright(const QByteArray& packet, QSize size)
{
    const std::pair<const char*, int> values[] = {{"tiff:Orientation", 1},
                                                  {"exif:PixelXDimension", size.width()},
                                                  {"exif:PixelYDimension", size.height()},
                                                  {"tiff:ImageWidth", size.width()},
                                                  {"tiff:ImageLength", size.height()}};
    QString text = QString::fromUtf8(packet);
    bool changed = false;
    for (const auto& [name, value] : values) {
        const QString property = QRegularExpression::escape(QLatin1String(name));
        // As an attribute, name="6", or as an element, <name>6</name>: the digits are group 1 or 2.
        const QRegularExpression pattern(
            QStringLiteral("%1\\s*=\\s*[\"'](\\d+)[\"']|<%1>\\s*(\\d+)\\s*</%1>").arg(property));
        QList<QRegularExpressionMatch> matches;
        for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext();)
            matches.prepend(it.next());
        for (const QRegularExpressionMatch& match : matches) {
            const int group = match.capturedStart(1) >= 0 ? 1 : 2;
            text.replace(match.capturedStart(group), match.capturedLength(group), QString::number(value));
            changed = true;
        }
    }
    return changed ? text.toUtf8() : packet;
}

// The XMP, ICC and comment segments of a JPEG source, as they are.
QList<TJpegSegment> CarriedSegments(const QByteArray& source)
{
    TJpegSegments segments;
    return segments.Parse(source) ? segments.XmpIccAndComments() : QList<TJpegSegment>();
}

// The same made from what Exiv2 read from a source of another format.
QList<TJpegSegment> CarriedSegments(Exiv2::Image& image)
{
    QList<TJpegSegment> carried;
    if (!image.xmpPacket().empty())
        carried.append(XmpSegment(QByteArray::fromStdString(image.xmpPacket())));
    if (image.iccProfileDefined()) {
        const Exiv2::DataBuf* profile = image.iccProfile();
        carried += IccSegments(QByteArray(reinterpret_cast<const char*>(profile->pData_), qsizetype(profile->size_)));
    }
    if (!image.comment().empty())
        carried.append({0xFE, QByteArray::fromStdString(image.comment())});
    return carried;
}

void MakeSegmentsUpright(QList<TJpegSegment>& segments, QSize size)
{
    for (TJpegSegment& segment : segments)
        if (const QByteArray packet = XmpPacketOf(segment); !packet.isEmpty())
            segment = XmpSegment(MakeXmpUpright(packet, size));
}

} // namespace

TImageStatus CarryJpegMetadata(const QString& from, QSize size, QByteArray& jpeg)
{
    QFile file;
    if (!OpenFileForReading(file, from))
        return TImageStatus::Ok(); // a new file: nothing to keep
    const QByteArray source = file.readAll();
    file.close();

    QMutexLocker lock(&ExivLock());
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    QList<TJpegSegment> carried = CarriedSegments(source);
    try {
        Exiv2::Image::AutoPtr original = Exiv2::ImageFactory::open(Bytes(source), long(source.size()));
        original->readMetadata();
        exif = original->exifData();
        iptc = original->iptcData();
        if (!source.startsWith("\xFF\xD8"))
            carried = CarriedSegments(*original);
    } catch (const std::exception&) {
        // Not a format with metadata Exiv2 knows, or metadata it cannot read: what is kept as it is still goes.
    }
    if (exif.empty() && iptc.empty() && carried.isEmpty())
        return TImageStatus::Ok();
    // The pixels were read upright, so whatever the source's orientation was, it is done now.
    MakeExifUpright(exif, size, exif.empty() ? QByteArray() : ExifThumbnailOf(jpeg));
    MakeSegmentsUpright(carried, size);
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Bytes(jpeg), long(jpeg.size()));
        if (image->imageType() != Exiv2::ImageType::jpeg)
            return TImageStatus::Failed(QStringLiteral("The saved picture is not a JPEG file."));
        image->readMetadata();
        image->setExifData(exif);
        image->setIptcData(iptc);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.open();
        const Exiv2::DataBuf data = io.read(io.size());
        io.close();
        jpeg = QByteArray(reinterpret_cast<const char*>(data.pData_), qsizetype(data.size_));
    } catch (const std::exception& error) {
        return MetadataError(from, error);
    }
    TJpegSegments written;
    if (!written.Parse(jpeg))
        return TImageStatus::Failed(QStringLiteral("The saved picture is not a JPEG file."));
    written.InsertMetadata(carried);
    jpeg = written.Join();
    return TImageStatus::Ok();
}

TImageStatus MakeJpegMetadataUpright(QByteArray& jpeg)
{
    TJpegSegments segments;
    if (!segments.Parse(jpeg))
        return TImageStatus::Failed(QStringLiteral("The picture is not a JPEG file."));
    const QSize size = segments.FrameSize();
    MakeSegmentsUpright(segments.Segments(), size);
    const auto exif = std::find_if(segments.Segments().begin(), segments.Segments().end(),
                                   [](const TJpegSegment& segment) { return segment.IsExif(); });
    if (exif != segments.Segments().end()) {
        const QByteArray thumbnail = ExifThumbnailOf(jpeg);
        QMutexLocker lock(&ExivLock());
        try {
            // Edited where it lies when the values fit (maker notes keep their offsets), else rebuilt.
            QByteArray tiff = exif->Payload.mid(ExifHeaderSize);
            Exiv2::ExifData data;
            const auto* raw = reinterpret_cast<const Exiv2::byte*>(tiff.data());
            const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(data, raw, uint32_t(tiff.size()));
            MakeExifUpright(data, size, thumbnail);
            Exiv2::Blob blob;
            if (Exiv2::ExifParser::encode(blob, raw, uint32_t(tiff.size()), order, data) == Exiv2::wmIntrusive)
                tiff = QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
            if (tiff.size() + ExifHeaderSize > MaxSegmentPayload)
                return TImageStatus::Failed(QStringLiteral("The picture's EXIF data is too large to be written."));
            exif->Payload = exif->Payload.left(ExifHeaderSize) + tiff;
        } catch (const std::exception& error) {
            return TImageStatus::Failed(QStringLiteral("The picture's EXIF data cannot be written: %1")
                                            .arg(QString::fromLocal8Bit(error.what())));
        }
    }
    jpeg = segments.Join();
    return TImageStatus::Ok();
}

} // namespace orv
