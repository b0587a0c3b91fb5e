/*
 * Splits a JPEG stream into the marker segments before its first scan and an untouched remainder,
 * so that application and comment segments can be found, inserted or replaced and the stream
 * joined back with every other byte as it was. Parse fills both parts; Join, FrameSize,
 * XmpIccAndComments and InsertMetadata work on what it left. XmpSegment and IccSegments build new
 * segments in the form that InsertMetadata and Join expect.
 */
#include "imaging/metadata/jpegsegments.h"

#include <algorithm>

namespace orv {

namespace {

constexpr int App1 = 0xE1;
constexpr int App2 = 0xE2;
constexpr int StartOfScan = 0xDA;
constexpr int EndOfImage = 0xD9;
// The length field is 16 bits and counts its own two bytes, so one segment holds at most 65533
// payload bytes.
constexpr qsizetype MaxPayload = 0xFFFF - 2;
const QByteArrayView XmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArrayView ExtendedXmpHeader("http://ns.adobe.com/xmp/extension/\0", 35);
const QByteArrayView IccHeader("ICC_PROFILE\0", 12);
// What Exiv2 puts in a chunk: it misreads chunks of the largest length (65519 bytes of profile),
// and it rewrites our files' metadata later (IPTC, EXIF thumbnails).
constexpr qsizetype IccChunkData = 65496;

bool IsApplicationOrComment(int marker)
{
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

} // namespace

bool TJpegSegment::IsExif() const
{
    return Marker == App1 && Payload.startsWith(QByteArrayView("Exif\0\0", 6));
}

bool TJpegSegment::IsXmp() const
{
    return Marker == App1 && (Payload.startsWith(XmpHeader) || Payload.startsWith(ExtendedXmpHeader));
}

bool TJpegSegment::IsIcc() const
{
    return Marker == App2 && Payload.startsWith(IccHeader);
}

bool TJpegSegments::Parse(const QByteArray& jpeg)
{
    FSegments.clear();
    FRest.clear();
    if (!jpeg.startsWith("\xFF\xD8"))
        return false;
    qsizetype at = 2;
    for (;;) {
        if (at >= jpeg.size() || uchar(jpeg[at]) != 0xFF)
            return false;
        // Runs of 0xFF before a marker are padding; at stops on the last of them, so at + 1 is the
        // marker byte.
        while (at + 1 < jpeg.size() && uchar(jpeg[at + 1]) == 0xFF)
            ++at; // fill bytes
        if (at + 1 >= jpeg.size())
            return false;
        const int marker = uchar(jpeg[at + 1]);
        // Scan and end markers have no length this loop could follow, so everything from here on,
        // entropy-coded data included, is kept as one block.
        if (marker == StartOfScan || marker == EndOfImage) {
            FRest = jpeg.mid(at);
            return true;
        }
        if (at + 4 > jpeg.size())
            return false;
        // The big-endian length includes its own two bytes: FF E1 00 10 gives a 14-byte payload,
        // and the next marker starts 18 bytes further on.
        const qsizetype length = (qsizetype(uchar(jpeg[at + 2])) << 8) | uchar(jpeg[at + 3]);
        if (length < 2 || at + 2 + length > jpeg.size())
            return false;
        FSegments.append({marker, jpeg.mid(at + 4, length - 2)});
        at += 2 + length;
    }
}

QByteArray TJpegSegments::Join() const
{
    QByteArray jpeg("\xFF\xD8", 2);
    for (const TJpegSegment& segment : FSegments) {
        if (segment.Payload.size() > MaxPayload)
            continue; // cannot be written as one segment
        const qsizetype length = segment.Payload.size() + 2;
        jpeg += char(0xFF);
        jpeg += char(segment.Marker);
        jpeg += char(length >> 8);
        jpeg += char(length & 0xFF);
        jpeg += segment.Payload;
    }
    return jpeg + FRest;
}

QList<TJpegSegment> TJpegSegments::XmpIccAndComments() const
{
    QList<TJpegSegment> kept;
    for (const TJpegSegment& segment : FSegments)
        if (segment.IsXmp() || segment.IsIcc() || segment.IsComment())
            kept.append(segment);
    return kept;
}

QSize TJpegSegments::FrameSize() const
{
    for (const TJpegSegment& segment : FSegments) {
        // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
        const int m = segment.Marker;
        if (m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC || segment.Payload.size() < 5)
            continue;
        const auto at = [&](int i) { return int(uchar(segment.Payload[i])); };
        // A frame header holds the precision (1 byte), then the height (2) and the width (2), so
        // bytes 3..4 give the width and bytes 1..2 the height.
        return QSize((at(3) << 8) | at(4), (at(1) << 8) | at(2));
    }
    return {};
}

void TJpegSegments::InsertMetadata(const QList<TJpegSegment>& segments)
{
    // The insertion point is the first segment that is neither APP nor COM, such as a quantisation
    // table, or the end of the list when there is none; the new segments keep their order there.
    const auto tables = std::find_if(FSegments.cbegin(), FSegments.cend(),
                                     [](const TJpegSegment& segment) { return !IsApplicationOrComment(segment.Marker); });
    const qsizetype at = tables - FSegments.cbegin();
    for (qsizetype i = 0; i < segments.size(); ++i)
        FSegments.insert(at + i, segments[i]);
}

TJpegSegment XmpSegment(const QByteArray& packet)
{
    return {App1, XmpHeader.toByteArray() + packet};
}

QList<TJpegSegment> IccSegments(const QByteArray& profile)
{
    QList<TJpegSegment> chunks;
    // Chunks are numbered from 1 in a single byte, so at most 255 fit: a 100000-byte profile gives
    // 2 chunks (65496 and 34504 bytes), and an empty profile gives none.
    const qsizetype count = (profile.size() + IccChunkData - 1) / IccChunkData;
    if (count > 255)
        return chunks;
    for (qsizetype i = 0; i < count; ++i) {
        QByteArray payload = IccHeader.toByteArray();
        payload += char(i + 1);
        payload += char(count);
        payload += profile.mid(i * IccChunkData, IccChunkData);
        chunks.append({App2, payload});
    }
    return chunks;
}

QByteArray XmpPacketOf(const TJpegSegment& segment)
{
    // Only the main XMP header counts; chunks of extended XMP give an empty packet.
    if (segment.Marker != App1 || !segment.Payload.startsWith(XmpHeader))
        return {};
    return segment.Payload.mid(XmpHeader.size());
}

} // namespace orv
