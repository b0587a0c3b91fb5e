#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

namespace orv {

/// One marker segment of a JPEG stream: its marker (0xE0..0xEF for APP0..APP15, 0xFE for a
/// comment) and its payload, without the length field.
struct TJpegSegment {
    int Marker = 0;
    QByteArray Payload;

    bool IsExif() const;
    /// The XMP packet, or a chunk of extended XMP.
    bool IsXmp() const;
    /// A chunk of an ICC profile.
    bool IsIcc() const;
    bool IsComment() const { return Marker == 0xFE; }
};

/// A JPEG stream split into the segments before its first scan and the rest, so that metadata
/// segments can be replaced or added with every other byte kept.
class TJpegSegments {
public:
    /// False when jpeg is not a JPEG stream or its segments run past its end.
    bool Parse(const QByteArray& jpeg);
    QByteArray Join() const;

    QList<TJpegSegment>& Segments() { return FSegments; }
    const QList<TJpegSegment>& Segments() const { return FSegments; }
    /// The XMP packet, ICC chunks and comments, in their order: what a re-encoded picture carries
    /// over besides EXIF and IPTC.
    QList<TJpegSegment> XmpIccAndComments() const;
    /// The picture's stored width and height (from its frame header); empty when there is none.
    QSize FrameSize() const;
    /// Adds segments after the leading application segments and comments (before the tables).
    void InsertMetadata(const QList<TJpegSegment>& segments);

private:
    QList<TJpegSegment> FSegments;
    QByteArray FRest; // from the first scan on
};

/// The APP1 payload of an XMP packet; an ICC profile as APP2 chunks; a comment as COM.
TJpegSegment XmpSegment(const QByteArray& packet);
QList<TJpegSegment> IccSegments(const QByteArray& profile);

/// The XMP packet of a main XMP segment's payload; empty for anything else.
QByteArray XmpPacketOf(const TJpegSegment& segment);

} // namespace orv
