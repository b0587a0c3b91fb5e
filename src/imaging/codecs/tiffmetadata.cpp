/*
 * Moves TIFF metadata in and out of files. A page's IPTC, XMP and colour profile are read straight
 * from libtiff tags, and IPTC items are encoded back into the page's tag. Exiv2 copies EXIF, IPTC,
 * XMP and the profile from another file into a one-page TIFF held in memory. Every Exiv2 call runs
 * under ExivLock, and EXIF is filtered first so the page's own layout tags stay as written.
 */
#include "imaging/codecs/tiffmetadata.h"

#include "imaging/metadata/exivsupport.h"

#include <set>

namespace orv {

namespace {

const Exiv2::byte* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const Exiv2::byte*>(data.constData());
}

QByteArray TagBytes(TIFF* tif, uint32_t tag)
{
    uint32_t count = 0;
    void* data = nullptr;
    // A missing tag, a null pointer or a zero count all give an empty array.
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
        // Image tags come over unless they describe layout, and Photo, GPSInfo and Iop come over
        // whole. Any other group is left out.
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
    // XMP and the profile are assigned even when empty, so a page without them clears what params
    // held.
    params.Xmp = TagBytes(tif, TIFFTAG_XMLPACKET);
    params.IccProfile = TagBytes(tif, TIFFTAG_ICCPROFILE);
    if (iptc.isEmpty())
        return;
    QMutexLocker lock(&ExivLock());
    Exiv2::IptcData data;
    try {
        // A non-zero result or an exception from the decoder leaves params.Iptc as it was.
        if (Exiv2::IptcParser::decode(data, Bytes(iptc), uint32_t(iptc.size())) != 0)
            return;
    } catch (const std::exception&) {
        return;
    }
    params.Iptc = IptcItems(data);
}

void SetTiffIptc(TIFF* tif, const QList<TIptcItem>& items)
{
    QByteArray encoded;
    {
        QMutexLocker lock(&ExivLock());
        const Exiv2::DataBuf buffer = Exiv2::IptcParser::encode(IptcDataOf(items));
        encoded = QByteArray(reinterpret_cast<const char*>(buffer.pData_), qsizetype(buffer.size_));
    }
    // Readers that take the block as 4-byte units want whole ones.
    encoded.append(QByteArray((4 - encoded.size() % 4) % 4, '\0'));
    // The padded size is what gets written: a 13-byte block gains three zeros and goes out as 16,
    // while a 12-byte block gains none.
    TIFFSetField(tif, TIFFTAG_RICHTIFFIPTC, uint32_t(encoded.size()), encoded.constData());
}

TImageStatus CarryTiffMetadata(const QString& from, QByteArray& firstPage)
{
    QMutexLocker lock(&ExivLock());
    Exiv2::Image::AutoPtr original = ReadMetadataOf(from);
    if (!original.get())
        return TImageStatus::Ok(); // a new picture, or nothing Exiv2 can read: nothing to keep
    const Exiv2::ExifData exif = CarriedExif(original->exifData());
    Exiv2::DataBuf icc(original->iccProfile()->pData_, original->iccProfile()->size_);
    // With nothing to carry, firstPage is neither opened nor rewritten.
    if (exif.empty() && original->iptcData().empty() && original->xmpPacket().empty() && icc.size_ == 0)
        return TImageStatus::Ok();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Bytes(firstPage), long(firstPage.size()));
        if (image->imageType() != Exiv2::ImageType::tiff)
            return TImageStatus::Failed(QStringLiteral("The saved picture is not a TIFF file."));
        image->readMetadata();
        Exiv2::ExifData merged = image->exifData();
        // The page keeps all its own EXIF, and a carried value replaces one with the same key.
        // Layout tags never appear among the carried ones.
        for (const Exiv2::Exifdatum& datum : exif)
            merged[datum.key()] = datum.value();
        image->setExifData(merged);
        // IPTC is replaced even when the source has none, while XMP and the profile are set only
        // when the source has them.
        image->setIptcData(original->iptcData());
        if (!original->xmpPacket().empty())
            image->setXmpPacket(original->xmpPacket());
        if (icc.size_ > 0)
            image->setIccProfile(icc, false);
        image->writeMetadata();
        // writeMetadata rewrote the image in Exiv2's memory, and those bytes replace firstPage.
        firstPage = ImageBytes(*image);
        return TImageStatus::Ok();
    } catch (const std::exception& error) {
        return TImageStatus::Failed(QStringLiteral("The metadata of %1 cannot be carried over: %2")
                                        .arg(from, QString::fromLocal8Bit(error.what())));
    }
}

} // namespace orv
