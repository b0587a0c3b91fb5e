#pragma once

#include "core/nativefilename.h"
#include "imaging/codecs/jpegcodec.h"
#include "imaging/metadata/jpegsegments.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QProcess>
#include <QTransform>

#include <cmath>
#include <exiv2/exiv2.hpp>

namespace orv {

// JPEG files as cameras write them: the pixels stored sideways with an EXIF Orientation tag that
// says how to show them, an EXIF thumbnail stored the same way, XMP, an ICC profile and a comment.

/// A scene whose every quarter turn and mirror differs: red grows to the right, green
/// downwards, and blue marks the top left corner.
inline QImage Scene(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, x < width / 3 && y < height / 3 ? 230 : 30));
    return image;
}

/// How the camera stored an upright scene under an orientation tag (1 to 8): the tag's own turn
/// or mirror, backwards.
inline QImage Stored(const QImage& scene, int orientation)
{
    const QImage clockwise = scene.transformed(QTransform().rotate(90));
    switch (orientation) {
    case 2: return scene.mirrored(true, false);
    case 3: return scene.transformed(QTransform().rotate(180));
    case 4: return scene.mirrored(false, true);
    case 5: return clockwise.mirrored(true, false); // the transpose
    case 6: return scene.transformed(QTransform().rotate(-90));
    case 7: return clockwise.mirrored(false, true); // the transverse
    case 8: return clockwise;
    default: return scene;
    }
}

inline QByteArray EncodeJpeg(const QImage& image, int quality, bool progressive = false)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TPicture picture{image, {}};
    picture.Params.JpegQuality = quality;
    picture.Params.JpegProgressive = progressive;
    return TJpegCodec().Write(buffer, ".jpg", picture, {}) ? buffer.data() : QByteArray();
}

inline const QByteArray& CameraComment()
{
    static const QByteArray comment("Taken with the Kestrine K-1");
    return comment;
}

/// An XMP packet with a caption and the orientation, as an attribute.
inline QByteArray CameraXmp(int orientation)
{
    return QByteArray("<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                      "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
                      "xmlns:dc='http://purl.org/dc/elements/1.1/' tiff:Orientation='")
           + QByteArray::number(orientation)
           + "'><dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Harbour at dawn</rdf:li></rdf:Alt>"
             "</dc:description></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

/// A real profile (Adobe RGB), padded with a private tail to span iccChunks APP2 segments, so
/// their order counts.
inline QByteArray CameraIcc(int iccChunks = 2)
{
    QByteArray profile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    while (profile.size() <= (iccChunks - 1) * 65519)
        profile += QByteArray::number(profile.size()).rightJustified(8, '.');
    // The header's size field covers the tail, as a profile's own reader checks.
    for (int i = 0; i < 4; ++i)
        profile[i] = char(quint32(profile.size()) >> (24 - 8 * i));
    return profile;
}

/// The camera's file of an upright scene: stored turned for orientation, at quality, with EXIF
/// (maker, orientation, pixel dimensions, a 160-pixel thumbnail stored as the picture is), XMP,
/// an ICC profile and a comment.
inline QByteArray CameraJpeg(const QImage& scene, int orientation, int quality = 90)
{
    const QImage stored = Stored(scene, orientation);
    const QByteArray pixels = EncodeJpeg(stored, quality);
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Kestrine Optics";
    exif["Exif.Image.Model"] = "K-1";
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(stored.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(stored.height());
    const QByteArray thumbnail = EncodeJpeg(stored.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation), 75);
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()),
                                            long(thumbnail.size()));
    Exiv2::Blob tiff;
    Exiv2::ExifParser::encode(tiff, Exiv2::littleEndian, exif);
    TJpegSegments segments;
    if (!segments.Parse(pixels))
        return {};
    QList<TJpegSegment> metadata = {{0xE1, QByteArray("Exif\0\0", 6) + QByteArray(reinterpret_cast<const char*>(tiff.data()), qsizetype(tiff.size()))},
                                    XmpSegment(CameraXmp(orientation))};
    metadata += IccSegments(CameraIcc());
    metadata.append({0xFE, CameraComment()});
    segments.InsertMetadata(metadata);
    return segments.Join();
}

/// Metadata read back from a JPEG file's bytes.
struct TCameraMetadata {
    int Orientation = 0;     ///< 0 when there is no tag
    QSize PixelDimensions;
    QString Make;
    QByteArray Xmp;
    QByteArray Icc;          ///< the chunks joined in their order
    int IccChunks = 0;
    QByteArray Comment;
    QByteArray Thumbnail;
};

inline TCameraMetadata ReadCameraMetadata(const QByteArray& jpeg)
{
    TCameraMetadata found;
    TJpegSegments segments;
    if (!segments.Parse(jpeg))
        return found;
    for (const TJpegSegment& segment : segments.Segments()) {
        if (segment.IsIcc()) {
            found.Icc += segment.Payload.mid(14);
            ++found.IccChunks;
        } else if (segment.IsComment()) {
            found.Comment = segment.Payload;
        } else if (const QByteArray packet = XmpPacketOf(segment); !packet.isEmpty()) {
            found.Xmp = packet;
        } else if (segment.IsExif()) {
            Exiv2::ExifData exif;
            const QByteArray tiff = segment.Payload.mid(6);
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()), uint32_t(tiff.size()));
            const auto value = [&](const char* key) {
                const auto it = exif.findKey(Exiv2::ExifKey(key));
                return it == exif.end() ? -1L : long(it->toLong());
            };
            found.Orientation = int(std::max(0L, value("Exif.Image.Orientation")));
            found.PixelDimensions = QSize(int(value("Exif.Photo.PixelXDimension")), int(value("Exif.Photo.PixelYDimension")));
            if (const auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make")); make != exif.end())
                found.Make = QString::fromStdString(make->toString());
            const Exiv2::DataBuf thumb = Exiv2::ExifThumbC(exif).copy();
            found.Thumbnail = QByteArray(reinterpret_cast<const char*>(thumb.pData_), qsizetype(thumb.size_));
        }
    }
    return found;
}

/// Every byte of the file at path (by its exact bytes); empty when it cannot be read.
inline QByteArray ReadFileBytes(const QString& path)
{
    QFile file;
    return OpenFileForReading(file, path) ? file.readAll() : QByteArray();
}

/// A JPEG in memory as the viewer reads it (upright by its tag); empty when it cannot be read.
inline TPicture DecodeJpeg(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TPicture picture;
    if (!TJpegCodec().Read(buffer, 0, picture, {}))
        return {};
    return picture;
}

/// What jpegtran makes of jpeg with these options (a perfect transform, no metadata); empty when
/// it fails.
inline QByteArray Jpegtran(const QStringList& options, const QByteArray& jpeg)
{
    QProcess process;
    process.start(QStringLiteral("jpegtran"), QStringList{"-copy", "none", "-perfect"} + options);
    if (!process.waitForStarted())
        return {};
    process.write(jpeg);
    process.closeWriteChannel();
    process.waitForFinished();
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

/// Peak signal-to-noise ratio of two pictures in dB (99 when equal, 0 when their sizes differ).
inline double Psnr(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += d * d;
        }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

/// How closely image shows scene (scaled to the image's size), as Psnr().
inline double LikeScene(const QImage& scene, const QImage& image)
{
    return Psnr(scene.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), image);
}

} // namespace orv
