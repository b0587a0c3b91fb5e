/*
 * Renders an Enhanced Metafile onto a white RGB32 image. ReadHeader checks the signature and
 * derives the pixel size, the offset that moves the frame to the image origin, and the pixels per
 * millimetre. Play calls it, walks the record chain once to prove every record fits the file and
 * an end record exists, allocates the image, then walks again and passes each record to
 * PlayRecord. PlayRecord decodes fields with TByteReader and forwards them to TGdiCanvas, which
 * keeps the drawing state between records; a record whose reader runs short is ignored rather than
 * failing the file.
 */
#include "imaging/codecs/metafile/emfplayer.h"

#include "imaging/codecs/bytereader.h"
#include "imaging/codecs/codecstatus.h"
#include "imaging/codecs/metafile/gdicanvas.h"
#include "imaging/imagelimits.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

constexpr quint32 EmfSignature = 0x464D4520; // " EMF"
constexpr int HeaderMinSize = 88;
// Set in a SelectObject index, it marks a stock object rather than one from the file's object
// table.
constexpr quint32 StockFlag = 0x80000000;

enum TEmr : quint32 {
    EmrHeader = 1, EmrPolyBezier = 2, EmrPolygon = 3, EmrPolyline = 4, EmrPolyBezierTo = 5, EmrPolyPolyline = 7, EmrPolyPolygon = 8,
    EmrSetWindowExtEx = 9, EmrSetWindowOrgEx = 10, EmrSetViewportExtEx = 11, EmrSetViewportOrgEx = 12,
    EmrEof = 14, EmrSetMapMode = 17, EmrSetBkMode = 18, EmrSetPolyFillMode = 19, EmrSetTextAlign = 22,
    EmrSetTextColor = 24, EmrSetBkColor = 25, EmrMoveToEx = 27, EmrSaveDC = 33, EmrRestoreDC = 34,
    EmrSetWorldTransform = 35, EmrModifyWorldTransform = 36, EmrSelectObject = 37, EmrCreatePen = 38,
    EmrCreateBrushIndirect = 39, EmrDeleteObject = 40, EmrEllipse = 42, EmrRectangle = 43, EmrRoundRect = 44,
    EmrLineTo = 54, EmrBitBlt = 76, EmrStretchBlt = 77, EmrStretchDIBits = 81, EmrExtCreateFontIndirectW = 82,
    EmrExtTextOutW = 84, EmrPolyBezier16 = 85, EmrPolygon16 = 86, EmrPolyline16 = 87, EmrPolyBezierTo16 = 88, EmrPolyPolyline16 = 90, EmrPolyPolygon16 = 91,
    EmrExtCreatePen = 95,
};

TImageStatus Corrupt(const QString& reason)
{
    return CorruptPicture(QStringLiteral("EMF"), reason);
}

// x goes into a local first because the order in which constructor arguments are evaluated is
// unspecified; Extent does the same.
QPointF Point(TByteReader& r)
{
    const qint32 x = r.I32();
    return QPointF(x, r.I32());
}

// Reads left, top, right and bottom in that order; the rect spans the two corners, so its width is
// right minus left.
QRectF Box(TByteReader& r)
{
    const qint32 left = r.I32(), top = r.I32(), right = r.I32(), bottom = r.I32();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QSizeF Extent(TByteReader& r)
{
    const qint32 cx = r.I32();
    return QSizeF(cx, r.I32());
}

// Points as 32-bit or 16-bit pairs; the count must fit the record.
QPolygonF Points(TByteReader& r, quint32 count, bool small)
{
    QPolygonF points;
    // The size check comes before reserve, so a huge count from the file cannot force an
    // allocation; on failure it skips beyond the end to put the reader in its failed state, which
    // callers see through Ok().
    if (!r.Has(qsizetype(count) * (small ? 4 : 8))) {
        r.Skip(r.Remaining() + 1);
        return points;
    }
    points.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        points << (small ? QPointF(r.I16(), r.I16()) : Point(r));
    return points;
}

// A bounded range of the record holding a DIB header or bits; empty when it leaves the record.
QByteArrayView Part(QByteArrayView record, quint32 offset, quint32 size)
{
    // Two comparisons keep offset plus size from wrapping in 32 bits: in a 100-byte record, offset
    // 90 with size 20 is rejected because 20 > 10.
    if (offset > quint32(record.size()) || size > quint32(record.size()) - offset)
        return {};
    return record.sliced(offset, size);
}

// Where a blit record keeps its DIB: header (with colour table) and bits, offsets from the record's start.
struct TDibPlace {
    quint32 HeaderOffset, HeaderSize, BitsOffset, BitsSize;
};

// A blit with a DIB draws it; one without is a pattern fill with the brush.
void Blit(TGdiCanvas& canvas, QByteArrayView record, const TDibPlace& dib, const QRectF& dest, const QRectF& source,
          bool sourceFromBottom, quint32 rop)
{
    // A missing or out-of-range header both leave the view empty and turn the blit into a pattern
    // fill.
    const QByteArrayView header = Part(record, dib.HeaderOffset, dib.HeaderSize);
    if (header.isEmpty())
        canvas.PatBlt(dest, rop);
    else
        canvas.DrawDib(dest, header, Part(record, dib.BitsOffset, dib.BitsSize), source, sourceFromBottom, rop);
}

// Six floats in the order m11, m12, m21, m22, dx, dy, as QTransform's affine constructor takes
// them.
QTransform Xform(TByteReader& r)
{
    const float m11 = r.F32(), m12 = r.F32(), m21 = r.F32(), m22 = r.F32(), dx = r.F32(), dy = r.F32();
    return QTransform(m11, m12, m21, m22, dx, dy);
}

TGdiObject FontFromLogFont(TByteReader& r)
{
    TGdiObject font;
    font.Kind = TGdiObject::Font;
    font.FontHeight = r.I32();
    r.Skip(4);
    font.FontEscapement = r.I32();
    r.Skip(4);
    font.FontWeight = r.I32();
    font.FontItalic = r.U8() != 0;
    font.FontUnderline = r.U8() != 0;
    font.FontStrikeOut = r.U8() != 0;
    r.Skip(5);
    const QByteArrayView face = r.Bytes(64);
    if (r.Ok()) {
        font.FontFamily = QString::fromUtf16(reinterpret_cast<const char16_t*>(face.data()), 32);
        // The face is cut at the first NUL, or kept whole at 32 UTF-16 units when there is none.
        font.FontFamily.truncate(font.FontFamily.indexOf(QChar(0)) < 0 ? 32 : font.FontFamily.indexOf(QChar(0)));
    }
    return font;
}

// One record's effect on the canvas. Records too short for their fields are skipped.
void PlayRecord(TGdiCanvas& canvas, quint32 type, QByteArrayView record)
{
    // Reading starts at 8, past each record's type and size.
    TByteReader r(record, 8);
    switch (type) {
    case EmrSetWindowExtEx:
        if (const QSizeF ext = Extent(r); r.Ok())
            canvas.SetWindowExt(ext);
        break;
    case EmrSetWindowOrgEx:
        if (const QPointF org = Point(r); r.Ok())
            canvas.SetWindowOrg(org);
        break;
    case EmrSetViewportExtEx:
        if (const QSizeF ext = Extent(r); r.Ok())
            canvas.SetViewportExt(ext);
        break;
    case EmrSetViewportOrgEx:
        if (const QPointF org = Point(r); r.Ok())
            canvas.SetViewportOrg(org);
        break;
    case EmrSetMapMode:
        canvas.SetMapMode(int(r.U32()));
        break;
    case EmrSetBkMode:
        canvas.SetBkMode(int(r.U32()));
        break;
    case EmrSetPolyFillMode:
        canvas.SetPolyFillMode(int(r.U32()));
        break;
    case EmrSetTextAlign:
        canvas.SetTextAlign(int(r.U32()));
        break;
    case EmrSetTextColor:
        if (const quint32 color = r.U32(); r.Ok())
            canvas.SetTextColor(TGdiCanvas::ColorRef(color));
        break;
    case EmrSetBkColor:
        if (const quint32 color = r.U32(); r.Ok())
            canvas.SetBkColor(TGdiCanvas::ColorRef(color));
        break;
    case EmrMoveToEx:
        if (const QPointF point = Point(r); r.Ok())
            canvas.MoveTo(point);
        break;
    case EmrLineTo:
        if (const QPointF point = Point(r); r.Ok())
            canvas.LineTo(point);
        break;
    case EmrSaveDC:
        canvas.SaveDC();
        break;
    case EmrRestoreDC:
        if (const qint32 relative = r.I32(); r.Ok())
            canvas.RestoreDC(relative);
        break;
    case EmrSetWorldTransform:
        if (const QTransform xform = Xform(r); r.Ok())
            canvas.SetWorldTransform(xform);
        break;
    case EmrModifyWorldTransform: {
        const QTransform xform = Xform(r);
        const int mode = int(r.U32());
        if (r.Ok())
            canvas.ModifyWorldTransform(xform, mode);
        break;
    }
    case EmrSelectObject:
        if (const quint32 index = r.U32(); r.Ok())
            (index & StockFlag) ? canvas.SelectStockObject(int(index & ~StockFlag)) : canvas.SelectObject(int(index));
        break;
    case EmrDeleteObject:
        if (const quint32 index = r.U32(); r.Ok())
            canvas.DeleteObject(int(index));
        break;
    case EmrCreatePen: {
        const quint32 index = r.U32();
        const int style = int(r.U32());
        const int width = r.I32();
        r.Skip(4);
        const quint32 color = r.U32();
        TGdiObject pen{TGdiObject::Pen};
        // A negative width is taken as its magnitude.
        pen.PenValue = TGdiCanvas::MakePen(style, std::abs(double(width)), TGdiCanvas::ColorRef(color));
        if (r.Ok())
            canvas.CreateObject(int(index), pen);
        break;
    }
    case EmrExtCreatePen: {
        const quint32 index = r.U32();
        r.Skip(16); // pattern bitmap
        const quint32 style = r.U32();
        const quint32 width = r.U32();
        r.Skip(4);
        const quint32 color = r.U32();
        TGdiObject pen{TGdiObject::Pen};
        // Cosmetic pens are one pixel wide whatever their stated width.
        const bool geometric = (style & 0x00010000) != 0;
        pen.PenValue = TGdiCanvas::MakePen(int(style), geometric ? double(width) : 0, TGdiCanvas::ColorRef(color));
        if (r.Ok())
            canvas.CreateObject(int(index), pen);
        break;
    }
    case EmrCreateBrushIndirect: {
        const quint32 index = r.U32();
        const int style = int(r.U32());
        const quint32 color = r.U32();
        const int hatch = int(r.U32());
        TGdiObject brush{TGdiObject::Brush};
        brush.BrushValue = TGdiCanvas::MakeBrush(style, TGdiCanvas::ColorRef(color), hatch);
        if (r.Ok())
            canvas.CreateObject(int(index), brush);
        break;
    }
    case EmrExtCreateFontIndirectW: {
        const quint32 index = r.U32();
        const TGdiObject font = FontFromLogFont(r);
        if (r.Ok())
            canvas.CreateObject(int(index), font);
        break;
    }
    case EmrRectangle:
    case EmrEllipse:
        if (const QRectF box = Box(r); r.Ok())
            type == EmrRectangle ? canvas.Rectangle(box) : canvas.Ellipse(box);
        break;
    case EmrRoundRect: {
        const QRectF box = Box(r);
        const QSizeF corner = Extent(r);
        if (r.Ok())
            canvas.RoundRect(box, corner);
        break;
    }
    case EmrPolygon:
    case EmrPolyline:
    case EmrPolyBezier:
    case EmrPolyBezierTo:
    case EmrPolygon16:
    case EmrPolyline16:
    case EmrPolyBezier16:
    case EmrPolyBezierTo16: {
        // Skips the 16-byte bounds box ahead of the point count.
        r.Skip(16);
        const quint32 count = r.U32();
        // The 16-bit variants here are numbered 85 to 88 and the 32-bit ones 2 to 5, so one
        // comparison picks the point size.
        const QPolygonF points = Points(r, count, type >= EmrPolyBezier16);
        if (!r.Ok())
            break;
        if (type == EmrPolygon || type == EmrPolygon16)
            canvas.Polygon(points);
        else if (type == EmrPolyline || type == EmrPolyline16)
            canvas.Polyline(points);
        else
            canvas.PolyBezier(points, type == EmrPolyBezierTo || type == EmrPolyBezierTo16);
        break;
    }
    case EmrPolyPolygon:
    case EmrPolyPolygon16:
    case EmrPolyPolyline:
    case EmrPolyPolyline16: {
        r.Skip(16);
        const quint32 polygons = r.U32();
        const quint32 total = r.U32();
        // The count table must fit in the record before any list is built from it.
        if (!r.Ok() || !r.Has(qsizetype(polygons) * 4))
            break;
        QList<quint32> counts;
        // Summed in 64 bits so large counts cannot wrap around to a matching total; a sum that
        // differs from the stated total drops the record.
        quint64 sum = 0;
        for (quint32 i = 0; i < polygons; ++i) {
            counts << r.U32();
            sum += counts.last();
        }
        if (sum != total)
            break;
        const bool small = type == EmrPolyPolygon16 || type == EmrPolyPolyline16;
        QList<QPolygonF> shapes;
        for (const quint32 count : counts)
            shapes << Points(r, count, small);
        if (!r.Ok())
            break;
        if (type == EmrPolyPolygon || type == EmrPolyPolygon16)
            canvas.PolyPolygon(shapes);
        else
            for (const QPolygonF& shape : shapes)
                canvas.Polyline(shape);
        break;
    }
    case EmrExtTextOutW: {
        r.Skip(16 + 12); // bounds, graphics mode, scales
        const QPointF reference = Point(r);
        const quint32 chars = r.U32();
        const quint32 offset = r.U32();
        // chars is capped at half the record size first so chars * 2 cannot wrap; chars 5 at
        // offset 76, for example, needs bytes 76 to 85 inside the record.
        const QByteArrayView text = chars <= quint32(record.size()) / 2 ? Part(record, offset, chars * 2) : QByteArrayView();
        if (r.Ok() && text.size() == qsizetype(chars) * 2)
            canvas.TextOut(reference, QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()), chars));
        break;
    }
    // Fields in record order: bounds, destination point, source point and size, the DIB's four
    // offsets and sizes, a skipped field, the raster operation, then the destination size; only
    // this blit passes sourceFromBottom as true.
    case EmrStretchDIBits: {
        r.Skip(16);
        const QPointF dest = Point(r);
        const QPointF sourceAt = Point(r);
        const QSizeF sourceSize = Extent(r);
        const quint32 offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        r.Skip(4);
        const quint32 rop = r.U32();
        const QSizeF destSize = Extent(r);
        if (!r.Ok())
            break;
        Blit(canvas, record, {offBmi, cbBmi, offBits, cbBits}, QRectF(dest, destSize), QRectF(sourceAt, sourceSize),
             true, rop);
        break;
    }
    case EmrBitBlt:
    case EmrStretchBlt: {
        r.Skip(16);
        const QPointF dest = Point(r);
        const QSizeF destSize = Extent(r);
        const quint32 rop = r.U32();
        const QPointF sourceAt = Point(r);
        r.Skip(24 + 4 + 4); // source transform, background colour, colour usage
        const quint32 offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        // BitBlt copies at 1:1, so the source takes the destination's size; StretchBlt stores its
        // own source size after the DIB fields.
        QSizeF sourceSize = destSize;
        if (type == EmrStretchBlt)
            sourceSize = Extent(r);
        if (!r.Ok())
            break;
        Blit(canvas, record, {offBmi, cbBmi, offBits, cbBits}, QRectF(dest, destSize), QRectF(sourceAt, sourceSize),
             false, rop);
        break;
    }
    default:
        break;
    }
}

} // namespace

bool TEmfPlayer::Sniff(QByteArrayView head)
{
    TByteReader r(head);
    const quint32 type = r.U32();
    // Only the record type at offset 0 and the signature at offset 40 are checked.
    r.Seek(40);
    return type == EmrHeader && r.U32() == EmfSignature;
}

TImageStatus TEmfPlayer::ReadHeader(QSize& size)
{
    if (!Sniff(FFile))
        return FFile.size() < 44 ? Corrupt(QStringLiteral("the file is truncated"))
                                 : Corrupt(QStringLiteral("the file has no EMF signature"));
    TByteReader r(FFile, 4);
    const quint32 headerSize = r.U32();
    const QRectF bounds = Box(r);
    const QRectF frame = Box(r);
    // Jumps to the reference device fields at 72: its size in pixels, then in millimetres.
    r.Seek(72);
    const QSizeF device = Extent(r);
    const QSizeF millimetres = Extent(r);
    // headerSize must cover the 88 bytes read here and must lie inside the file.
    if (!r.Ok() || headerSize < HeaderMinSize || headerSize > FFile.size())
        return Corrupt(QStringLiteral("the file is truncated"));

    // The frame is in hundredths of a millimetre; the reference device says how many pixels
    // that is. Without a usable reference device, the bounds in device units serve.
    qint64 width = 0, height = 0;
    QPointF origin;
    if (device.width() > 0 && device.height() > 0 && millimetres.width() > 0 && millimetres.height() > 0) {
        // A 1920 by 1080 pixel device of 320 by 180 mm gives sx = 1920 / 32000 = 0.06 pixels per
        // hundredth of a millimetre, so a frame 32000 wide is 1920 pixels, and FPixelsPerMm is 6.
        const double sx = device.width() / (millimetres.width() * 100);
        const double sy = device.height() / (millimetres.height() * 100);
        FPixelsPerMm = device.width() / millimetres.width();
        // The clamp keeps llround in range for absurd frames; a zero or negative result falls
        // through to the bounds below.
        width = std::llround(std::clamp(frame.width() * sx, -1e9, 1e9));
        height = std::llround(std::clamp(frame.height() * sy, -1e9, 1e9));
        origin = QPointF(frame.left() * sx, frame.top() * sy);
    }
    if (width <= 0 || height <= 0) {
        // Bounds are inclusive, so 0 to 99 is 100 pixels.
        width = qint64(bounds.width()) + 1;
        height = qint64(bounds.height()) + 1;
        origin = bounds.topLeft();
    }
    if (TImageStatus dimensions = CheckPictureDimensions(width, height); !dimensions)
        return dimensions;
    FSize = size = QSize(int(width), int(height));
    // Moves the chosen top left, frame or bounds, to pixel (0, 0).
    FDeviceToImage = QTransform::fromTranslate(-origin.x(), -origin.y());
    return TImageStatus::Ok();
}

TImageStatus TEmfPlayer::Play(QImage& image, const TProgress& progress)
{
    QSize size;
    if (TImageStatus header = ReadHeader(size); !header)
        return header;
    // Check the record chain before allocating: every record inside the file, an end record.
    qsizetype pos = 0;
    int records = 0;
    // The loop stops at the first end record; anything after it is neither checked nor played.
    for (bool ended = false; !ended;) {
        TByteReader r(FFile, pos);
        const quint32 type = r.U32();
        const quint32 recordSize = r.U32();
        if (!r.Ok())
            return Corrupt(QStringLiteral("the file is truncated (it has no end record)"));
        // At least 8 bytes covers the type and size and makes pos always advance, so the loop
        // ends; the size is compared in 64 bits against what is left of the file.
        if (recordSize < 8 || recordSize % 4 != 0 || recordSize > quint64(FFile.size() - pos))
            return Corrupt(QStringLiteral("a record's size (%1 bytes) does not fit the file").arg(recordSize));
        // The cap limits the work and fixes the record count for the second pass.
        if (++records > MaxMetafileRecords)
            return Corrupt(QStringLiteral("it has more than %1 records").arg(MaxMetafileRecords));
        ended = type == EmrEof;
        pos += recordSize;
    }

    image = QImage(size, QImage::Format_RGB32);
    if (image.isNull())
        return OutOfMemory(size.width(), size.height());
    // White is the backdrop the records draw over.
    image.fill(Qt::white);
    TGdiCanvas canvas(image, FDeviceToImage, FPixelsPerMm);
    pos = 0;
    for (int i = 0; i < records; ++i) {
        // The first pass proved each header and size, so the second pass reads them without
        // checks.
        const quint32 type = qFromLittleEndian<quint32>(FFile.data() + pos);
        const quint32 recordSize = qFromLittleEndian<quint32>(FFile.data() + pos + 4);
        PlayRecord(canvas, type, FFile.sliced(pos, recordSize));
        pos += recordSize;
        // Abort is polled once every 1024 records: after the 1024th, the 2048th and so on.
        if (i % 1024 == 1023 && progress.IsAborted())
            return ReadingAborted();
    }
    return TImageStatus::Ok();
}

} // namespace orv
