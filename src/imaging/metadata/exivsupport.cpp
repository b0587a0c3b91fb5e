/*
 * Shared Exiv2 helpers: one process-wide mutex, a metadata read from a file held in memory, the
 * bytes an in-memory Exiv2 image holds, and IPTC datasets converted to and from TIptcItem lists
 * byte for byte. The other helpers run under ExivLock().
 */
#include "imaging/metadata/exivsupport.h"

#include "core/nativefilename.h"

#include <QFile>

namespace orv {

QMutex& ExivLock()
{
    static QMutex mutex;
    // A function-local static initializer runs once, even with threads, so the log is muted and
    // XMP set up before the first lock is handed out.
    static const bool ready = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return Exiv2::XmpParser::initialize();
    }();
    Q_UNUSED(ready);
    return mutex;
}

Exiv2::Image::AutoPtr ReadMetadataOf(const QString& path)
{
    QFile file;
    if (!OpenFileForReading(file, path))
        return Exiv2::Image::AutoPtr();
    const QByteArray bytes = file.readAll();
    // Any Exiv2 exception, an unknown format included, becomes a null image.
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        image->readMetadata();
        return image;
    } catch (const std::exception&) {
        return Exiv2::Image::AutoPtr();
    }
}

QByteArray ImageBytes(Exiv2::Image& image)
{
    Exiv2::BasicIo& io = image.io();
    io.open();
    const Exiv2::DataBuf data = io.read(long(io.size()));
    io.close();
    return QByteArray(reinterpret_cast<const char*>(data.pData_), qsizetype(data.size_));
}

QList<TIptcItem> IptcItems(const Exiv2::IptcData& data)
{
    QList<TIptcItem> items;
    for (const Exiv2::Iptcdatum& datum : data) {
        QByteArray value(qsizetype(datum.size()), '\0');
        // Zero-length datasets stay empty and skip the copy.
        if (!value.isEmpty())
            datum.copy(reinterpret_cast<Exiv2::byte*>(value.data()), Exiv2::bigEndian);
        items.append({datum.record(), datum.tag(), value});
    }
    return items;
}

Exiv2::IptcData IptcDataOf(const QList<TIptcItem>& items)
{
    Exiv2::IptcData data;
    for (const TIptcItem& item : items) {
        Exiv2::StringValue value;
        value.read(reinterpret_cast<const Exiv2::byte*>(item.Data.constData()), long(item.Data.size()), Exiv2::bigEndian);
        data.add(Exiv2::IptcKey(quint16(item.DataSet), quint16(item.Record)), &value);
    }
    return data;
}

} // namespace orv
