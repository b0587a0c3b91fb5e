#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRect>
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

    // What a file carries besides its pixels that a save writes back where the format has a place
    // for it.
    QByteArray IccProfile;          ///< the embedded colour profile (PNG iCCP, TIFF); empty for none
    QByteArray Xmp;                 ///< the XMP packet (TIFF); empty for none
    QList<QPair<QByteArray, QByteArray>> PngTexts; ///< PNG tEXt, zTXt and iTXt chunks: keyword, text (UTF-8)
    int GifLoopCount = 0;           ///< NETSCAPE2.0 loop count: 0 plays for ever, -1 once (no loop block)
    int GifDisposal = 0;            ///< the frame's disposal method as stored (0 to 3)
    QRect GifFrameRect;             ///< where the frame lies on the logical screen; null when not read from a GIF
    QList<QByteArray> GifComments;  ///< comment extensions before the frame
    QList<QByteArray> GifAppExtensions; ///< other application extensions before the frame, as stored: sub-blocks with their lengths
    int Orientation = 1;            ///< the file's EXIF orientation (1..8); the pixels read are upright
    bool Damaged = false;           ///< the file ends early or is damaged; the part that decodes was read
    int JpegSourceQuality = 0;      ///< the quality estimated from the file's own tables; 0 for none
};

} // namespace orv
