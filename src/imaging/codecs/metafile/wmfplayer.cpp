/*
 * Reads Windows metafiles and plays them onto a bitmap through TGdiCanvas. ReadHeader takes the
 * picture size from the optional placeable header's bounds and units per inch, or otherwise from
 * the first window records. It also records where the records start. Play calls ReadHeader, checks
 * the whole record chain once, then maps the window onto a white RGB32 image. It then walks the
 * records again, passing each to PlayRecord. WalkRecords is the one loop over records: it checks
 * each size against the file, stops at the end record, caps the count, and hands the visitor only
 * that record's bytes.
 */
#include "imaging/codecs/metafile/wmfplayer.h"

#include "imaging/codecs/bytereader.h"
#include "imaging/codecs/codecstatus.h"
#include "imaging/codecs/metafile/gdicanvas.h"
#include "imaging/imagelimits.h"

#include <cmath>

namespace orv {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
// Bytes of the placeable header; the 18-byte WMF header follows it.
constexpr int PlaceableSize = 22;
constexpr int MetaHeaderSize = 18;
// Image pixels per inch: placeable bounds are scaled to it, and the canvas gets it in millimetres
// for its fixed mapping modes.
constexpr double ScreenDpi = 96;
// A metafile without the placeable header states no physical size; its window is shown at
// this size at most.
constexpr double MaxUnplacedSide = 2048;

// PlayBitmap compares a bitmap record's size in words with its function's high byte plus 3 to
// recognise the bitmap-less form.
enum TMeta : quint16 {
    MetaEof = 0x0000, MetaSaveDC = 0x001E, MetaCreatePalette = 0x00F7, MetaSetBkMode = 0x0102,
    MetaSetPolyFillMode = 0x0106, MetaRestoreDC = 0x0127, MetaSelectObject = 0x012D, MetaSetTextAlign = 0x012E,
    MetaDibCreatePatternBrush = 0x0142, MetaDeleteObject = 0x01F0, MetaCreatePatternBrush = 0x01F9,
    MetaSetBkColor = 0x0201, MetaSetTextColor = 0x0209, MetaSetWindowOrg = 0x020B, MetaSetWindowExt = 0x020C,
    MetaLineTo = 0x0213, MetaMoveTo = 0x0214, MetaCreatePenIndirect = 0x02FA, MetaCreateFontIndirect = 0x02FB,
    MetaCreateBrushIndirect = 0x02FC, MetaPolygon = 0x0324, MetaPolyline = 0x0325, MetaEllipse = 0x0418,
    MetaRectangle = 0x041B, MetaTextOut = 0x0521, MetaPolyPolygon = 0x0538, MetaPatBlt = 0x061D,
    MetaRoundRect = 0x061C, MetaCreateRegion = 0x06FF, MetaDibBitBlt = 0x0940, MetaExtTextOut = 0x0A32,
    MetaDibStretchBlt = 0x0B41, MetaStretchDib = 0x0F43,
};

TImageStatus Corrupt(const QString& reason)
{
    return CorruptPicture(QStringLiteral("WMF"), reason);
}

// WMF stores a call's arguments last to first: y before x, bottom-right before top-left.
QPointF PointYX(TByteReader& r)
{
    // y goes into a local first because the order in which function arguments are evaluated is
    // unspecified; SizeYX and PointsXY do the same.
    const qint16 y = r.I16();
    return QPointF(r.I16(), y);
}

QSizeF SizeYX(TByteReader& r)
{
    const qint16 cy = r.I16();
    return QSizeF(r.I16(), cy);
}

QRectF BoxReversed(TByteReader& r)
{
    // Bottom-right is read first for the same reason. A right or bottom below left or top gives a
    // negative size, which the canvas normalizes.
    const QPointF bottomRight = PointYX(r);
    return QRectF(PointYX(r), bottomRight);
}

QPolygonF PointsXY(TByteReader& r, int count)
{
    QPolygonF points;
    // Checks that count pairs of 4 bytes remain before reading any; a negative or too-large count
    // returns no points after moving the reader beyond its data.
    if (count < 0 || !r.Has(qsizetype(count) * 4)) {
        r.Skip(r.Remaining() + 1);
        return points;
    }
    for (int i = 0; i < count; ++i) {
        const qint16 x = r.I16();
        points << QPointF(x, r.I16());
    }
    return points;
}

QString AnsiText(QByteArrayView bytes)
{
    // Stops at the first NUL, if any; each byte becomes the Unicode code point of the same value.
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.first(end));
}

TGdiObject Font(TByteReader& r)
{
    TGdiObject font;
    font.Kind = TGdiObject::Font;
    // 16-bit LOGFONT layout: height, width (skipped), escapement, orientation (skipped), weight,
    // three style bytes, five unused bytes, then a face name of up to 32 bytes.
    font.FontHeight = r.I16();
    r.Skip(2);
    font.FontEscapement = r.I16();
    r.Skip(2);
    font.FontWeight = r.I16();
    font.FontItalic = r.U8() != 0;
    font.FontUnderline = r.U8() != 0;
    font.FontStrikeOut = r.U8() != 0;
    r.Skip(5);
    font.FontFamily = AnsiText(r.Data().sliced(r.Pos(), qMin<qsizetype>(32, r.Remaining())));
    return font;
}

// The bitmap records: stretched or not, with a DIB or (without one) a pattern fill.
void PlayBitmap(TGdiCanvas& canvas, quint16 function, TByteReader& r, qsizetype recordWords)
{
    // Fields come last to first: rop, StretchDib's colour usage, source size (absent from
    // DibBitBlt), source origin, destination size and origin.
    const quint32 rop = r.U32();
    if (function == MetaStretchDib)
        r.Skip(2); // colour usage
    QSizeF sourceSize;
    if (function != MetaDibBitBlt)
        sourceSize = SizeYX(r);
    const QPointF sourceAt = PointYX(r);
    // The bitmap-less layout has a reserved word before the destination and nothing after it. A
    // 12-word DibBitBlt therefore fills with the brush, while a longer one carries a DIB.
    const bool hasBitmap = function == MetaStretchDib || recordWords != (function >> 8) + 3;
    if (!hasBitmap)
        r.Skip(2);
    const QSizeF destSize = SizeYX(r);
    const QPointF dest = PointYX(r);
    // DibBitBlt does not stretch, so its source is as large as its destination.
    if (function == MetaDibBitBlt)
        sourceSize = destSize;
    if (!r.Ok())
        return;
    if (!hasBitmap) {
        canvas.PatBlt(QRectF(dest, destSize), rop);
        return;
    }
    // The DIB runs to the end of the record; the header's own size says where the bits start.
    const QByteArrayView dib = r.Data().sliced(r.Pos());
    TByteReader header(dib);
    // Only what sizes the colour table is read: bit count after 6 more bytes in the core header or
    // 10 otherwise, and for larger headers the colours-used field 16 bytes later.
    const quint32 headerSize = header.U32();
    header.Skip(headerSize == 12 ? 6 : 10);
    const int bits = header.U16();
    header.Skip(headerSize == 12 ? 0 : 16);
    const quint32 colorsUsed = headerSize == 12 ? 0 : header.U32();
    if (!header.Ok() || headerSize < 12 || headerSize > quint32(dib.size()))
        return;
    // colorsUsed entries, or 2^bits when it is 0 and bits ≤ 8. Entries take 3 bytes in core
    // headers and 4 otherwise, plus 12 mask bytes for 40-byte headers at 16 or 32 bits. For
    // example, a 40-byte 8-bit header gives 40 + 256 × 4 = 1064.
    const qint64 colors = colorsUsed ? colorsUsed : (bits <= 8 ? (1 << bits) : 0);
    const qint64 tableSize = headerSize + colors * (headerSize == 12 ? 3 : 4)
        + (headerSize == 40 && (bits == 16 || bits == 32) ? 12 : 0);
    if (tableSize > dib.size())
        return;
    // StretchDib measures its source from the bottom, so only it asks DrawDib for the flip.
    canvas.DrawDib(QRectF(dest, destSize), dib.first(tableSize), dib.sliced(tableSize), QRectF(sourceAt, sourceSize),
                   function == MetaStretchDib, rop);
}

void PlayRecord(TGdiCanvas& canvas, quint16 function, QByteArrayView record)
{
    // Fields start after the 6-byte size and function. Most cases call the canvas only when r.Ok()
    // still holds after their reads.
    TByteReader r(record, 6);
    switch (function) {
    case MetaSetBkColor:
        if (const quint32 color = r.U32(); r.Ok())
            canvas.SetBkColor(TGdiCanvas::ColorRef(color));
        break;
    case MetaSetTextColor:
        if (const quint32 color = r.U32(); r.Ok())
            canvas.SetTextColor(TGdiCanvas::ColorRef(color));
        break;
    case MetaSetBkMode:
        canvas.SetBkMode(r.U16());
        break;
    case MetaSetPolyFillMode:
        canvas.SetPolyFillMode(r.U16());
        break;
    case MetaSetTextAlign:
        canvas.SetTextAlign(r.U16());
        break;
    case MetaSetWindowOrg:
        if (const QPointF org = PointYX(r); r.Ok())
            canvas.SetWindowOrg(org);
        break;
    case MetaSetWindowExt:
        if (const QSizeF ext = SizeYX(r); r.Ok())
            canvas.SetWindowExt(ext);
        break;
    case MetaSaveDC:
        canvas.SaveDC();
        break;
    case MetaRestoreDC:
        if (const qint16 relative = r.I16(); r.Ok())
            canvas.RestoreDC(relative);
        break;
    case MetaMoveTo:
        if (const QPointF point = PointYX(r); r.Ok())
            canvas.MoveTo(point);
        break;
    case MetaLineTo:
        if (const QPointF point = PointYX(r); r.Ok())
            canvas.LineTo(point);
        break;
    case MetaRectangle:
    case MetaEllipse:
        if (const QRectF box = BoxReversed(r); r.Ok())
            function == MetaRectangle ? canvas.Rectangle(box) : canvas.Ellipse(box);
        break;
    case MetaRoundRect: {
        const QSizeF corner = SizeYX(r);
        const QRectF box = BoxReversed(r);
        if (r.Ok())
            canvas.RoundRect(box, corner);
        break;
    }
    case MetaPolygon:
    case MetaPolyline: {
        // The count is signed; PointsXY turns a negative one into no points.
        const QPolygonF points = PointsXY(r, r.I16());
        if (r.Ok())
            function == MetaPolygon ? canvas.Polygon(points) : canvas.Polyline(points);
        break;
    }
    case MetaPolyPolygon: {
        const int polygons = r.U16();
        // The counts must fit in the record before the loop reads them, so a huge polygon count is
        // rejected early.
        if (!r.Has(qsizetype(polygons) * 2))
            break;
        QList<int> counts;
        for (int i = 0; i < polygons; ++i)
            counts << r.U16();
        QList<QPolygonF> shapes;
        for (const int count : counts)
            shapes << PointsXY(r, count);
        if (r.Ok())
            canvas.PolyPolygon(shapes);
        break;
    }
    case MetaSelectObject:
        if (const quint16 index = r.U16(); r.Ok())
            canvas.SelectObject(index);
        break;
    case MetaDeleteObject:
        if (const quint16 index = r.U16(); r.Ok())
            canvas.DeleteObject(index);
        break;
    case MetaCreatePenIndirect: {
        const int style = r.U16();
        const int width = r.I16();
        r.Skip(2);
        const quint32 color = r.U32();
        TGdiObject pen{TGdiObject::Pen};
        // A negative width counts by its magnitude; 0 gives a one-pixel cosmetic pen.
        pen.PenValue = TGdiCanvas::MakePen(style, std::abs(width), TGdiCanvas::ColorRef(color));
        // A record that fails to read still takes a slot, as Other, so later objects keep the
        // indexes the file gives them.
        canvas.AddObject(r.Ok() ? pen : TGdiObject{TGdiObject::Other});
        break;
    }
    case MetaCreateBrushIndirect: {
        const int style = r.U16();
        const quint32 color = r.U32();
        const int hatch = r.U16();
        TGdiObject brush{TGdiObject::Brush};
        brush.BrushValue = TGdiCanvas::MakeBrush(style, TGdiCanvas::ColorRef(color), hatch);
        canvas.AddObject(r.Ok() ? brush : TGdiObject{TGdiObject::Other});
        break;
    }
    case MetaCreateFontIndirect: {
        const TGdiObject font = Font(r);
        canvas.AddObject(r.Ok() ? font : TGdiObject{TGdiObject::Other});
        break;
    }
    case MetaCreatePalette:
    case MetaCreatePatternBrush:
    case MetaDibCreatePatternBrush:
    case MetaCreateRegion:
        // Not drawn, but they take a slot of the object table all the same.
        canvas.AddObject(TGdiObject{TGdiObject::Other});
        break;
    case MetaTextOut: {
        const int length = r.I16();
        // The string is padded to an even length: 5 characters read 6 bytes and keep 5. The point
        // follows the padding.
        const QByteArrayView text = r.Bytes(length + (length & 1));
        const QPointF point = PointYX(r);
        if (r.Ok() && length > 0)
            canvas.TextOut(point, AnsiText(text.first(length)));
        break;
    }
    case MetaExtTextOut: {
        const QPointF point = PointYX(r);
        const int length = r.I16();
        const int options = r.U16();
        if (options & 0x0006) // opaque or clipped: a rectangle follows
            r.Skip(8);
        // Any spacing array after the string is not read.
        const QByteArrayView text = r.Bytes(length);
        if (r.Ok() && length > 0)
            canvas.TextOut(point, AnsiText(text));
        break;
    }
    case MetaPatBlt: {
        const quint32 rop = r.U32();
        const QSizeF size = SizeYX(r);
        const QPointF at = PointYX(r);
        if (r.Ok())
            canvas.PatBlt(QRectF(at, size), rop);
        break;
    }
    case MetaStretchDib:
    case MetaDibStretchBlt:
    case MetaDibBitBlt:
        // The record size in 16-bit words tells PlayBitmap which layout it has.
        PlayBitmap(canvas, function, r, record.size() / 2);
        break;
    default:
        break;
    }
}

// Walks the record chain; calls visit(function, record) for each record up to the end record.
template <typename Visit>
TImageStatus WalkRecords(QByteArrayView file, qsizetype start, Visit visit)
{
    qsizetype pos = start;
    for (int records = 0;; ++records) {
        TByteReader r(file, pos);
        const quint32 words = r.U32();
        const quint16 function = r.U16();
        if (!r.Ok())
            return Corrupt(QStringLiteral("the file is truncated (it has no end record)"));
        // Fewer than 3 words cannot hold a size and function, and more than the bytes left would
        // run past the file; the comparison in 64 bits keeps the doubled count from overflowing.
        // The size is checked before the end test, so even the end record must fit.
        if (words < 3 || words > quint64(file.size() - pos) / 2)
            return Corrupt(QStringLiteral("a record's size (%1 words) does not fit the file").arg(words));
        if (records >= MaxMetafileRecords)
            return Corrupt(QStringLiteral("it has more than %1 records").arg(MaxMetafileRecords));
        if (function == MetaEof)
            return TImageStatus::Ok();
        // A visitor returning false stops the walk with ReadingAborted.
        if (!visit(function, file.sliced(pos, qsizetype(words) * 2)))
            return ReadingAborted();
        pos += qsizetype(words) * 2;
    }
}

} // namespace

bool TWmfPlayer::Sniff(QByteArrayView head)
{
    TByteReader r(head);
    // A head too short for either test fails both.
    if (r.U32() == PlaceableKey)
        return true;
    r.Seek(0);
    const quint16 type = r.U16(), headerWords = r.U16(), version = r.U16();
    return r.Ok() && (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

// Sets FWindow, FRecordsStart and FSize for Play. With the placeable header, bounds 0 to 1440 at
// 1440 units per inch give 1440 × 96 / 1440 = 96 pixels.
TImageStatus TWmfPlayer::ReadHeader(QSize& size)
{
    if (!Sniff(FFile))
        return FFile.size() < MetaHeaderSize ? Corrupt(QStringLiteral("the file is truncated"))
                                             : Corrupt(QStringLiteral("the file has no WMF header"));
    TByteReader r(FFile);
    const bool placeable = r.U32() == PlaceableKey;
    double width = 0, height = 0;
    if (placeable) {
        r.Skip(2);
        const qint16 left = r.I16(), top = r.I16(), right = r.I16(), bottom = r.I16();
        const int unitsPerInch = r.U16();
        if (!r.Ok())
            return Corrupt(QStringLiteral("the file is truncated"));
        if (unitsPerInch == 0)
            return Corrupt(QStringLiteral("its header states no units per inch"));
        FWindow = QRectF(QPointF(left, top), QPointF(right, bottom));
        width = std::abs(FWindow.width()) * ScreenDpi / unitsPerInch;
        height = std::abs(FWindow.height()) * ScreenDpi / unitsPerInch;
    }
    FRecordsStart = placeable ? PlaceableSize : 0;
    TByteReader header(FFile, FRecordsStart);
    const quint16 type = header.U16(), headerWords = header.U16();
    // After the type and header size, the other 14 header bytes must be present.
    if (!header.Ok() || !header.Has(MetaHeaderSize - 4))
        return Corrupt(QStringLiteral("the file is truncated"));
    if ((type != 1 && type != 2) || headerWords != 9)
        return Corrupt(QStringLiteral("the file has no WMF header"));
    FRecordsStart += MetaHeaderSize;

    if (!placeable) {
        // The window of the first records stands for the picture's size.
        QPointF org;
        QSizeF ext;
        bool found = false;
        const TImageStatus walked = WalkRecords(FFile, FRecordsStart, [&](quint16 function, QByteArrayView record) {
            TByteReader fields(record, 6);
            if (function == MetaSetWindowOrg)
                org = PointYX(fields);
            else if (function == MetaSetWindowExt)
                ext = SizeYX(fields), found = fields.Ok();
            // The walk stops as soon as an extent is read; the result is then ReadingAborted, but
            // found makes ReadHeader ignore it.
            return !found;
        });
        if (!found && !walked)
            return walked;
        if (!found || ext.width() == 0 || ext.height() == 0)
            return Corrupt(QStringLiteral("it states no picture size"));
        FWindow = QRectF(org, ext);
        // The longer side is brought to at most 2048 and never enlarged: 4096 × 1000 gives scale
        // 0.5, so 2048 × 500.
        const double scale = qMin(1.0, MaxUnplacedSide / qMax(std::abs(ext.width()), std::abs(ext.height())));
        width = std::abs(ext.width()) * scale;
        height = std::abs(ext.height()) * scale;
    }
    const qint64 w = std::llround(width), h = std::llround(height);
    if (TImageStatus dimensions = CheckPictureDimensions(w, h); !dimensions)
        return dimensions;
    FSize = size = QSize(int(w), int(h));
    return TImageStatus::Ok();
}

TImageStatus TWmfPlayer::Play(QImage& image, const TProgress& progress)
{
    QSize size;
    if (TImageStatus header = ReadHeader(size); !header)
        return header;
    // Check the whole record chain before allocating.
    if (TImageStatus chain = WalkRecords(FFile, FRecordsStart, [](quint16, QByteArrayView) { return true; }); !chain)
        return chain;

    image = QImage(size, QImage::Format_RGB32);
    if (image.isNull())
        return OutOfMemory(size.width(), size.height());
    image.fill(Qt::white);
    // The viewport is the image itself, so device units need no further mapping.
    TGdiCanvas canvas(image, QTransform(), ScreenDpi / 25.4);
    // The window maps onto the whole bitmap; the metafile's own window records move it.
    canvas.SetMapMode(TGdiCanvas::MmAnisotropic);
    canvas.SetViewportExt(QSizeF(size));
    canvas.SetWindowOrg(FWindow.topLeft());
    canvas.SetWindowExt(FWindow.size());
    int count = 0;
    return WalkRecords(FFile, FRecordsStart, [&](quint16 function, QByteArrayView record) {
        PlayRecord(canvas, function, record);
        // Progress is polled every 1024 records. The first walk has already accepted the chain, so
        // this walk fails only when aborted.
        return ++count % 1024 != 0 || !progress.IsAborted();
    });
}

} // namespace orv
