/*
 * Writes a JPEG save in one of two ways. Without a metadata source it encodes straight to out.
 * With one it encodes into memory first, so CarryJpegMetadata can put that file's metadata into
 * the bytes before anything reaches out, and AfterSave then refreshes the written file's EXIF
 * thumbnail.
 */
#include "imaging/codecs/jpegsavecodec.h"

#include "imaging/metadata/exifthumbnail.h"
#include "imaging/metadata/jpegmetadata.h"

#include <QBuffer>

namespace orv {

TImageStatus TJpegSaveCodec::WriteFile(QIODevice& out, const QString& ext, const TSaveJob& job,
                                       const TProgress& progress) const
{
    if (job.MetadataFrom.isEmpty())
        return Write(out, ext, job.Picture, progress);
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        if (const TImageStatus written = Write(buffer, ext, job.Picture, progress); !written)
            return written;
    }
    if (const TImageStatus carried = CarryJpegMetadata(job.MetadataFrom, job.Picture.Image.size(), encoded); !carried)
        return carried;
    // A short write counts as failure, reported with the device's error text.
    if (out.write(encoded) != encoded.size())
        return TImageStatus::Failed(QStringLiteral("The JPEG file cannot be written: %1").arg(out.errorString()));
    return TImageStatus::Ok();
}

void TJpegSaveCodec::AfterSave(const QString& path, const TSaveJob& job) const
{
    if (!job.MetadataFrom.isEmpty())
        RefreshExifThumbnail(path); // a kept thumbnail of a rotated picture no longer fits
}

TImageStatus TJpegSaveCodec::WriteIptc(const QString& path, const QList<TIptcItem>& items) const
{
    return orv::WriteIptc(path, items);
}

} // namespace orv
