#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRgb>
#include <QSize>
#include <QString>

namespace orv {

/// One IPTC dataset: record number, dataset number and its bytes as stored.
struct TIptcItem {
    int Record = 2;
    int DataSet = 0;
    QByteArray Data;
    bool operator==(const TIptcItem&) const = default;
};

enum class TTiffCompression { None, Lzw, PackBits, Deflate, Jpeg, FaxG3, FaxG4, Other };

/// The per-file parameters that travel with a picture: what was read from the file, and the
/// format settings that a write uses.
struct TIOParams {
    QString Format;                 ///< the codec's name, e.g. "JPEG"; empty for a picture made in memory
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 24;
    int ImageIndex = 0;             ///< the frame read, or the frame position written
    int ImageCount = 1;             ///< frames (pages) in the file
    int FrameDelay = 0;             ///< GIF frame delay, hundredths of a second
    bool GifTransparent = false;    ///< the GIF frame has a transparent colour
    QRgb GifTransparentColor = 0;
    bool HasAlpha = false;
    int JpegQuality = 80;           ///< 1 to 100
    bool JpegProgressive = false;
    TTiffCompression TiffCompression = TTiffCompression::Lzw;
    double DpiX = 0;                ///< 0 when the file states none
    double DpiY = 0;
    QMap<QString, QString> Exif;    ///< EXIF fields by tag name ("Exif.Image.Make")
    QSize ExifThumbnailSize;        ///< empty when the file embeds no EXIF thumbnail
    QList<TIptcItem> Iptc;

    int Orientation = 1;            ///< the file's EXIF orientation (1..8); the pixels read are upright
    bool Damaged = false;           ///< the file ends early or is damaged; the part that decodes was read
    int JpegSourceQuality = 0;      ///< the quality estimated from the file's own tables; 0 for none
};

} // namespace orv
