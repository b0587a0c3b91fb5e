/*
 * Adapts Qt's QImageReader and QImageWriter to the TImageCodec interface for the formats a
 * TFormatInfo describes: its name, Qt format key, extensions, pairs of written extension and Qt
 * format, and sniffer. ReadHeader probes the size, frame count and pixel format, then rewinds the
 * device. Read reuses that probe to check the frame index, rewinds again, and decodes the chosen
 * frame under an allocation limit. Write maps the requested extension to a Qt format and carries
 * the DPI across. MakeQtImageCodecs builds the icon, cursor and PNM codecs.
 */
#include "imaging/codecs/qtimagecodec.h"

#include "imaging/codecs/icocodec.h"
#include "imaging/codecs/pnmcodec.h"

#include "imaging/imagelimits.h"

#include <QImageReader>
#include <QImageWriter>

namespace orv {

namespace {

TImageStatus ReaderError(const QImageReader& reader, const QString& name)
{
    return TImageStatus::Failed(QStringLiteral("The %1 picture cannot be read: %2").arg(name, reader.errorString()));
}

} // namespace

TQtImageCodec::TQtImageCodec(TFormatInfo info) : FInfo(std::move(info)) {}

TImageStatus TQtImageCodec::ReadHeader(QIODevice& in, TIOParams& params) const
{
    // Probing consumes bytes, so the start is recorded and restored; Read relies on the device
    // being back at its start afterwards.
    const qint64 start = in.pos();
    QImageReader reader(&in, FInfo.QtFormat);
    const QSize size = reader.size();
    const int count = reader.imageCount();
    const QImage::Format format = reader.imageFormat();
    in.seek(start);
    if (!size.isValid())
        return ReaderError(reader, FInfo.Name);
    params.Format = FInfo.Name;
    params.Width = size.width();
    params.Height = size.height();
    // A count of zero or less, as from formats that report none, is taken as one picture.
    params.ImageCount = qMax(1, count);
    // Bits per pixel and alpha are filled only when Qt can name the format without decoding;
    // otherwise the caller's values stay.
    if (format != QImage::Format_Invalid) {
        params.BitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
        params.HasAlpha = QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
    }
    // The probe can succeed and still return the status of the program's own size check.
    return CheckPictureDimensions(size.width(), size.height());
}

TImageStatus TQtImageCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    TIOParams params;
    const qint64 start = in.pos();
    // Qt's own header read: a subclass's ReadHeader() may itself read through this.
    if (TImageStatus header = TQtImageCodec::ReadHeader(in, params); !header)
        return header;
    // Negative indices and those past the counted frames are refused before any decoding; the
    // message numbers frames from 1, so index 2 reads "picture number 3".
    if (frameIndex < 0 || frameIndex >= params.ImageCount)
        return TImageStatus::Failed(QStringLiteral("The file has no picture number %1.").arg(frameIndex + 1));
    in.seek(start);
    QImageReader reader(&in, FInfo.QtFormat);
    // The limit is in megabytes: MaxPicturePixels at 4 bytes each, divided by 1024*1024, matches
    // the largest allowed 32-bit picture.
    reader.setAllocationLimit(int(MaxPicturePixels * 4 / (1024 * 1024)));
    // Frame 0 needs no jump; for any other frame, a reader that cannot move between images fails
    // here.
    if (frameIndex > 0 && !reader.jumpToImage(frameIndex))
        return ReaderError(reader, FInfo.Name);
    QImage image = reader.read();
    if (image.isNull())
        return ReaderError(reader, FInfo.Name);
    params.ImageIndex = frameIndex;
    params.Width = image.width();
    params.Height = image.height();
    params.BitsPerPixel = image.depth();
    params.HasAlpha = image.hasAlphaChannel();
    // Dots per metre times 0.0254 gives DPI, so 3780 becomes about 96. A picture without a
    // resolution keeps the default DPI.
    if (image.dotsPerMeterX() > 0) {
        params.DpiX = image.dotsPerMeterX() * 0.0254;
        params.DpiY = image.dotsPerMeterY() * 0.0254;
    }
    picture.Image = std::move(image);
    picture.Params = std::move(params);
    progress.Step(100);
    return TImageStatus::Ok();
}

QStringList TQtImageCodec::WriteExtensions() const
{
    QStringList exts;
    for (const auto& [ext, format] : FInfo.WriteFormats)
        exts << ext;
    return exts;
}

TImageStatus TQtImageCodec::Write(QIODevice& out, const QString& ext, const TPicture& picture,
                                  const TProgress& progress) const
{
    QByteArray format;
    // If an extension appears twice, the last pair wins; one that is missing leaves format empty.
    for (const auto& [written, qtFormat] : FInfo.WriteFormats)
        if (written == ext)
            format = qtFormat;
    if (format.isEmpty())
        return TImageStatus::Failed(QStringLiteral("%1 pictures cannot be saved as %2 files.").arg(FInfo.Name, ext));
    QImage image = picture.Image;
    // DPI is set only when the picture has one; a missing vertical value reuses the horizontal
    // one, so 300 DPI becomes round(300 / 0.0254) = 11811 dots per metre on both axes.
    if (picture.Params.DpiX > 0) {
        image.setDotsPerMeterX(qRound(picture.Params.DpiX / 0.0254));
        image.setDotsPerMeterY(qRound((picture.Params.DpiY > 0 ? picture.Params.DpiY : picture.Params.DpiX) / 0.0254));
    }
    QImageWriter writer(&out, format);
    if (!writer.write(image))
        return TImageStatus::Failed(QStringLiteral("The %1 picture cannot be written: %2").arg(FInfo.Name, writer.errorString()));
    progress.Step(100);
    return TImageStatus::Ok();
}

std::vector<std::unique_ptr<TImageCodec>> MakeQtImageCodecs()
{
    std::vector<std::unique_ptr<TImageCodec>> codecs;
    codecs.push_back(std::make_unique<TIcoCodec>(TIcoCodec::TKind::Icon));
    codecs.push_back(std::make_unique<TIcoCodec>(TIcoCodec::TKind::Cursor));
    codecs.push_back(std::make_unique<TPnmCodec>());
    return codecs;
}

} // namespace orv
