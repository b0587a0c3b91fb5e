#include "imaging/metadata/jpegmetadata.h"

#include "core/nativefilename.h"

#include <QFile>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Puts bytes in place of the file at path (by its exact bytes): written in full to a new file
// beside it first, which then takes the old one's name and permissions, so that a write that fails
// (a full disk) leaves the old file as it was.
bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* errorText)
{
    const QByteArray target = EncodeFileName(path);
    struct stat old = {};
    if (::stat(target.constData(), &old) != 0) {
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    int error = 0;
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote > 0)
            done += wrote;
        else
            error = wrote < 0 ? errno : ENOSPC;
    }
    if (error == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        *errorText = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    return true;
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
    if (!ReplaceFile(path, rewritten, &error))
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

} // namespace orv
