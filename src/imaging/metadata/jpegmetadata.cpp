#include "imaging/metadata/jpegmetadata.h"

#include "core/filereplace.h"
#include "core/nativefilename.h"

#include <QFile>
#include <QMutex>

#include <utility>


#include <exiv2/exiv2.hpp>

namespace orv {

namespace {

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
    try {
        Exiv2::Image::AutoPtr original = Exiv2::ImageFactory::open(Bytes(source), long(source.size()));
        original->readMetadata();
        exif = original->exifData();
        iptc = original->iptcData();
    } catch (const std::exception&) {
        return TImageStatus::Ok(); // not a format with metadata Exiv2 knows
    }
    if (exif.empty() && iptc.empty())
        return TImageStatus::Ok();
    try {
        if (!exif.empty()) {
            const std::pair<const char*, int> dimensions[] = {{"Exif.Photo.PixelXDimension", size.width()},
                                                              {"Exif.Photo.PixelYDimension", size.height()}};
            for (const auto& [key, value] : dimensions)
                if (auto it = exif.findKey(Exiv2::ExifKey(key)); it != exif.end())
                    *it = uint32_t(value);
        }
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
        return TImageStatus::Ok();
    } catch (const std::exception& error) {
        return MetadataError(from, error);
    }
}

} // namespace orv
