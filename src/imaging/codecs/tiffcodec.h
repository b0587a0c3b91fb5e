#pragma once

#include "imaging/imagecodec.h"

namespace orv {

/// TIFF pictures through libtiff: every page (directory) is a frame. Pages are read as bilevel,
/// greyscale, RGB or RGBA pictures where the file stores them that way; grey, RGB and CMYK pages
/// of 12, 16 and 32-bit integer or floating-point samples strip by strip (or tile by tile) brought
/// to 8 bits a channel, the parameters keeping the file's own sample size and compression; and
/// through libtiff's RGBA conversion otherwise. Writing uses the picture's TIFF compression (LZW unless stated); the fax
/// extensions ".fax", ".g3n" and ".g3f" always write CCITT group 3, turning colour pictures
/// bilevel first. Data without a TIFF header is read as raw Group 3 fax data, as fax programs
/// store ".fax" files: 1728 pixels wide, as many rows as the data decodes to. libtiff's messages
/// become the error text, never console output. Reads fill the page's IPTC items, XMP packet and
/// colour profile.
class TTiffCodec : public TImageCodec {
public:
    QString Name() const override { return QStringLiteral("TIFF"); }
    QStringList Extensions() const override;
    bool Sniff(const QByteArray& head) const override;
    TImageStatus ReadHeader(QIODevice& in, TIOParams& params) const override;
    TImageStatus Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const override;

    QStringList WriteExtensions() const override { return Extensions(); }
    TImageStatus Write(QIODevice& out, const QString& ext, const TPicture& picture,
                       const TProgress& progress) const override;
    bool CanWriteFrames() const override { return true; }
    TImageStatus WriteFrames(QIODevice& out, const QString& ext, const TFrameList& frames,
                             const TProgress& progress) const override;
    /// Every page, the first with the EXIF, IPTC, XMP and colour profile of job.MetadataFrom.
    TImageStatus WriteFile(QIODevice& out, const QString& ext, const TSaveJob& job,
                           const TProgress& progress) const override;
    /// The first page's IPTC block, rewritten in place; pixels and other pages stay as stored.
    TImageStatus WriteIptc(const QString& path, const QList<TIptcItem>& items) const override;
};

} // namespace orv
