#include "imaging/codecs/tiffmetadata.h"

#include "core/nativefilename.h"

#include <QFile>
#include <QMutex>

#include <exiv2/exiv2.hpp>

#include <set>

namespace orv {

namespace {

// Exiv2's XMP parser and message handler are process-wide: its calls here go one at a time.
QMutex& ExivLock()
{
    static QMutex mutex;
    static const bool muted = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return Exiv2::XmpParser::initialize();
    }();
    Q_UNUSED(muted);
    return mutex;
}

const Exiv2::byte* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const Exiv2::byte*>(data.constData());
}

QByteArray TagBytes(TIFF* tif, uint32_t tag)
{
    uint32_t count = 0;
    void* data = nullptr;
    if (!TIFFGetField(tif, tag, &count, &data) || !data || count == 0)
        return {};
    return QByteArray(static_cast<const char*>(data), qsizetype(count));
}

// Tags of IFD0 that describe the page's own pixels, which a carried EXIF block must not replace.
bool IsLayoutTag(uint16_t tag)
{
    static const std::set<uint16_t> layout = {
        254, 255, 256, 257, 258, 259, 262, 263, 266, 269, 273, 274, 277, 278, 279, 280, 281, 282, 283, 284,
        285, 286, 287, 290, 291, 292, 293, 296, 297, 317, 318, 319, 320, 321, 322, 323, 324, 325, 330, 332,
        338, 339, 340, 341, 347, 512, 513, 514, 515, 517, 518, 519, 520, 521, 529, 530, 531, 532, 700,
        33723, 34377, 34665, 34675, 34853};
    return layout.count(tag) > 0;
}

Exiv2::ExifData CarriedExif(const Exiv2::ExifData& source)
{
    Exiv2::ExifData carried;
    for (const Exiv2::Exifdatum& datum : source) {
        const std::string group = datum.groupName();
        const bool pictureTag = group == "Image" && !IsLayoutTag(datum.tag());
        if (pictureTag || group == "Photo" || group == "GPSInfo" || group == "Iop")
            carried.add(datum);
    }
    return carried;
}

} // namespace

void ReadTiffPageMetadata(TIFF* tif, TIOParams& params)
{
    // libtiff counts the block in bytes, also where a file declares it as 4-byte units.
    const QByteArray iptc = TagBytes(tif, TIFFTAG_RICHTIFFIPTC);
    params.Xmp = TagBytes(tif, TIFFTAG_XMLPACKET);
    params.IccProfile = TagBytes(tif, TIFFTAG_ICCPROFILE);
    if (iptc.isEmpty())
        return;
    QMutexLocker lock(&ExivLock());
    Exiv2::IptcData data;
    try {
        if (Exiv2::IptcParser::decode(data, Bytes(iptc), uint32_t(iptc.size())) != 0)
            return;
    } catch (const std::exception&) {
        return;
    }
    QList<TIptcItem> items;
    for (const Exiv2::Iptcdatum& datum : data) {
        QByteArray value(qsizetype(datum.size()), '\0');
        if (!value.isEmpty())
            datum.copy(reinterpret_cast<Exiv2::byte*>(value.data()), Exiv2::bigEndian);
        items.append({datum.record(), datum.tag(), value});
    }
    params.Iptc = std::move(items);
}

void SetTiffIptc(TIFF* tif, const QList<TIptcItem>& items)
{
    QByteArray encoded;
    {
        QMutexLocker lock(&ExivLock());
        Exiv2::IptcData data;
        for (const TIptcItem& item : items) {
            // Stored as given: a typed value (dates, numbers) would reformat or reject the bytes.
            Exiv2::StringValue value;
            value.read(Bytes(item.Data), long(item.Data.size()), Exiv2::bigEndian);
            data.add(Exiv2::IptcKey(quint16(item.DataSet), quint16(item.Record)), &value);
        }
        const Exiv2::DataBuf buffer = Exiv2::IptcParser::encode(data);
        encoded = QByteArray(reinterpret_cast<const char*>(buffer.pData_), qsizetype(buffer.size_));
    }
    // Readers that take the block as 4-byte units want whole ones.
    encoded.append(QByteArray((4 - encoded.size() % 4) % 4, '\0'));
    TIFFSetField(tif, TIFFTAG_RICHTIFFIPTC, uint32_t(encoded.size()), encoded.constData());
}

TImageStatus CarryTiffMetadata(const QString& from, QByteArray& firstPage)
{
    QFile file;
    if (!OpenFileForReading(file, from))
        return TImageStatus::Ok(); // a new file: nothing to keep
    const QByteArray source = file.readAll();
    file.close();

    QMutexLocker lock(&ExivLock());
    Exiv2::Image::AutoPtr original;
    try {
        original = Exiv2::ImageFactory::open(Bytes(source), long(source.size()));
        original->readMetadata();
    } catch (const std::exception&) {
        return TImageStatus::Ok(); // not a format with metadata Exiv2 knows
    }
    const Exiv2::ExifData exif = CarriedExif(original->exifData());
    Exiv2::DataBuf icc(original->iccProfile()->pData_, original->iccProfile()->size_);
    if (exif.empty() && original->iptcData().empty() && original->xmpPacket().empty() && icc.size_ == 0)
        return TImageStatus::Ok();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Bytes(firstPage), long(firstPage.size()));
        if (image->imageType() != Exiv2::ImageType::tiff)
            return TImageStatus::Failed(QStringLiteral("The saved picture is not a TIFF file."));
        image->readMetadata();
        Exiv2::ExifData merged = image->exifData();
        for (const Exiv2::Exifdatum& datum : exif)
            merged[datum.key()] = datum.value();
        image->setExifData(merged);
        image->setIptcData(original->iptcData());
        if (!original->xmpPacket().empty())
            image->setXmpPacket(original->xmpPacket());
        if (icc.size_ > 0)
            image->setIccProfile(icc, false);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.open();
        const Exiv2::DataBuf data = io.read(long(io.size()));
        io.close();
        firstPage = QByteArray(reinterpret_cast<const char*>(data.pData_), qsizetype(data.size_));
        return TImageStatus::Ok();
    } catch (const std::exception& error) {
        return TImageStatus::Failed(QStringLiteral("The metadata of %1 cannot be carried over: %2")
                                        .arg(from, QString::fromLocal8Bit(error.what())));
    }
}

} // namespace orv
