/*
 * Carries out GDI device-context calls on a QPainter that stays open on the target bitmap. Every
 * call reads or changes a single TState: mapping, world transform, pen, brush, font, colours,
 * alignment, fill rule and current position. The shape calls go through Prepare(), which loads the
 * painter with the product of world, page and device-to-image transforms and the selected pen and
 * brush before drawing. SaveDC and RestoreDC keep a bounded stack of whole states. A slot-indexed
 * object table holds pens, brushes and fonts until SelectObject copies one into the state. Text
 * and bitmaps set up the painter themselves: text upright in image pixels, bitmaps with a raster
 * operation.
 */
#include "imaging/codecs/metafile/gdicanvas.h"

#include "imaging/codecs/dibformat.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QtEndian>

#include <cmath>

namespace orv {

namespace {

// Bounds on what a metafile can make the player keep.
constexpr size_t MaxSavedStates = 256;
// Slots 0 to 65535 only: CreateObject refuses any index from here up, so one record naming a huge
// index cannot grow the table without bound.
constexpr int MaxObjects = 65536;
// Largest pixel size TextOut gives a font, whatever height the mapping yields.
constexpr double MaxTextPixels = 4096;

// Raster operations that PatBlt and DrawBitmap tell apart; any other value falls to their default
// branch.
enum TRop : quint32 {
    Blackness = 0x00000042,
    Whiteness = 0x00FF0062,
    PatCopy = 0x00F00021,
    SrcCopy = 0x00CC0020,
    SrcAnd = 0x008800C6,
    SrcPaint = 0x00EE0086,
    SrcInvert = 0x00660046,
    DstInvert = 0x00550009,
};

// TaCenter and TaBaseline each span two bits and contain TaRight's and TaBottom's bit, so TextOut
// compares them with == after masking and tests them before the single-bit ones.
enum TTextAlign { TaUpdateCp = 1, TaRight = 2, TaCenter = 6, TaBottom = 8, TaBaseline = 24 };

// Checks only the six affine coefficients; the projective terms are not examined.
bool Finite(const QTransform& t)
{
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22())
        && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

// PageTransform divides by the window extent, so a zero or non-finite side here would give
// infinite scales; such extents are ignored and the previous one kept.
bool UsableExt(QSizeF ext)
{
    return ext.width() != 0 && ext.height() != 0 && std::isfinite(ext.width()) && std::isfinite(ext.height());
}

} // namespace

// The painter stays active on the image until the canvas is destroyed, so the image must outlive
// it. The first state has a black one-pixel solid pen and a white brush.
TGdiCanvas::TGdiCanvas(QImage& image, const QTransform& deviceToImage, double pixelsPerMm)
    : FPainter(&image), FDeviceToImage(deviceToImage), FPixelsPerMm(pixelsPerMm)
{
    FState.Pen = MakePen(0, 0, qRgb(0, 0, 0));
    FState.Brush = QBrush(Qt::white);
}

// Destroying the painter ends it, which finishes drawing on the image.
TGdiCanvas::~TGdiCanvas() = default;

// The low four bits pick the line style: 0 solid, 1 to 4 dashed kinds, 5 none, 6 solid, and
// anything above 6 solid. A width of 0 or less makes a cosmetic pen, one pixel whatever the
// transform. For example, MakePen(0x0101, 0, red) keeps kind 1 and gives a cosmetic red dashed
// pen.
QPen TGdiCanvas::MakePen(int style, double width, QRgb color)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
    const int kind = style & 0x0F;
    QPen pen(QColor(color), width > 0 ? width : 0, kind < 7 ? styles[kind] : Qt::SolidLine);
    pen.setCosmetic(width <= 0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Style 0 is solid and 1 hollow. Style 2 is hatched, with hatch 0 to 5 picking one of six Qt
// patterns and any other hatch falling back to solid colour. Every other style gets plain grey.
QBrush TGdiCanvas::MakeBrush(int style, QRgb color, int hatch)
{
    static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    switch (style) {
    case 0:
        return QBrush(QColor(color));
    case 2:
        return QBrush(QColor(color), hatch >= 0 && hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
    case 1:
        return QBrush(Qt::NoBrush);
    default: // pattern brushes: a mid grey stands in for the pattern
        return QBrush(QColor(128, 128, 128));
    }
}

// Values outside MmText to MmAnisotropic leave the mode unchanged.
void TGdiCanvas::SetMapMode(int mode)
{
    if (mode >= MmText && mode <= MmAnisotropic)
        FState.MapMode = mode;
}

void TGdiCanvas::SetWindowOrg(QPointF org)
{
    FState.WindowOrg = org;
}

void TGdiCanvas::SetWindowExt(QSizeF ext)
{
    if (UsableExt(ext))
        FState.WindowExt = ext;
}

void TGdiCanvas::SetViewportOrg(QPointF org)
{
    FState.ViewportOrg = org;
}

void TGdiCanvas::SetViewportExt(QSizeF ext)
{
    if (UsableExt(ext))
        FState.ViewportExt = ext;
}

// A transform with any non-finite coefficient is ignored, so no NaN or infinity is stored in the
// world transform.
void TGdiCanvas::SetWorldTransform(const QTransform& transform)
{
    if (Finite(transform))
        FState.World = transform;
}

// Mode 2 puts the new transform first in the product, so with Qt's row-vector convention it acts
// on points before the current world transform; mode 3 acts after it. Both go through
// SetWorldTransform, so a non-finite product is dropped. Other modes do nothing.
void TGdiCanvas::ModifyWorldTransform(const QTransform& transform, int mode)
{
    if (mode == 1)
        FState.World = QTransform();
    else if (mode == 2)
        SetWorldTransform(transform * FState.World);
    else if (mode == 3)
        SetWorldTransform(FState.World * transform);
}

// Pushes a copy of the whole state; once 256 are saved, further saves are refused.
bool TGdiCanvas::SaveDC()
{
    if (FSaved.size() >= MaxSavedStates)
        return false;
    FSaved.push_back(FState);
    return true;
}

// A negative value counts back from the top: with 3 saved states, -1 gives target 2, restores
// FSaved[2] and leaves 2 saved. A positive n restores the nth saved state and drops it and all
// above it. Zero, or a target outside the stack, does nothing.
void TGdiCanvas::RestoreDC(int relative)
{
    const qint64 depth = qint64(FSaved.size());
    const qint64 target = relative < 0 ? depth + relative : qint64(relative) - 1;
    if (target < 0 || target >= depth)
        return;
    FState = FSaved[size_t(target)];
    FSaved.resize(size_t(target));
}

// Fills the table with empty slots up to index, then overwrites whatever the slot held.
bool TGdiCanvas::CreateObject(int index, const TGdiObject& object)
{
    if (index < 0 || index >= MaxObjects)
        return false;
    if (size_t(index) >= FObjects.size())
        FObjects.resize(size_t(index) + 1);
    FObjects[size_t(index)] = object;
    return true;
}

// Reuses the lowest empty slot, including those emptied by DeleteObject, before appending: with
// slots Pen, Empty, Brush the new object goes to slot 1.
bool TGdiCanvas::AddObject(const TGdiObject& object)
{
    for (size_t i = 0; i < FObjects.size(); ++i)
        if (FObjects[i].Kind == TGdiObject::Empty)
            return CreateObject(int(i), object);
    return CreateObject(int(FObjects.size()), object);
}

// Out-of-range indexes and Empty or Other slots leave the state unchanged. The object is copied
// into the state, so a later delete or replacement of its slot does not change what is selected.
void TGdiCanvas::SelectObject(int index)
{
    if (index < 0 || size_t(index) >= FObjects.size())
        return;
    const TGdiObject& object = FObjects[size_t(index)];
    switch (object.Kind) {
    case TGdiObject::Pen:
        FState.Pen = object.PenValue;
        break;
    case TGdiObject::Brush:
        FState.Brush = object.BrushValue;
        break;
    case TGdiObject::Font:
        FState.Font = object;
        break;
    default:
        break;
    }
}

// Stock 0 to 4 are brushes from white to black, 5 no brush, 6 a white and 7 a black cosmetic pen,
// and 8 no pen. Stock 10 to 17 reset the font to the default object. Any other value, 9 included,
// is ignored.
void TGdiCanvas::SelectStockObject(int stock)
{
    static const int greys[] = {255, 192, 128, 64, 0};
    if (stock >= 0 && stock <= 4)
        FState.Brush = QBrush(QColor(greys[stock], greys[stock], greys[stock]));
    else if (stock == 5)
        FState.Brush = QBrush(Qt::NoBrush);
    else if (stock == 6 || stock == 7)
        FState.Pen = MakePen(0, 0, stock == 6 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    else if (stock == 8)
        FState.Pen = QPen(Qt::NoPen);
    else if (stock >= 10 && stock <= 17)
        FState.Font = TGdiObject{};
}

// Empties the slot so AddObject can reuse it; a selected copy in the state is kept.
void TGdiCanvas::DeleteObject(int index)
{
    if (index >= 0 && size_t(index) < FObjects.size())
        FObjects[size_t(index)] = TGdiObject{};
}

// Maps logical to device units: subtract the window origin, scale, then add the viewport origin.
// MmText keeps scale 1. The fixed modes ignore the extents and flip y. At 96/25.4 pixels per mm,
// MmLoMetric gives sx = 0.1 × 3.78 ≈ 0.378 and sy ≈ -0.378.
QTransform TGdiCanvas::PageTransform() const
{
    double sx = 1, sy = 1;
    const TState& s = FState;
    switch (s.MapMode) {
    case MmLoMetric:
    case MmHiMetric:
    case MmLoEnglish:
    case MmHiEnglish:
    case MmTwips: {
        // Indexed from MmLoMetric, so the order must follow TMapMode: 0.1 mm, 0.01 mm, 0.01 inch,
        // 0.001 inch and 1/1440 inch.
        static const double mmPerUnit[] = {0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
        sx = FPixelsPerMm * mmPerUnit[s.MapMode - MmLoMetric];
        sy = -sx;
        break;
    }
    case MmIsotropic:
    case MmAnisotropic:
        sx = s.ViewportExt.width() / s.WindowExt.width();
        sy = s.ViewportExt.height() / s.WindowExt.height();
        // Isotropic keeps each sign but uses the smaller magnitude for both: viewport 200 × -100
        // over window 100 × 100 gives 2 and -1, then 1 and -1.
        if (s.MapMode == MmIsotropic) {
            const double scale = qMin(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
        break;
    default:
        break;
    }
    return QTransform::fromTranslate(-s.WindowOrg.x(), -s.WindowOrg.y()) * QTransform::fromScale(sx, sy)
        * QTransform::fromTranslate(s.ViewportOrg.x(), s.ViewportOrg.y());
}

// Runs before each shape and resets what TextOut (reset transform, text pen) and the raster
// operations (composition mode) left in the painter.
void TGdiCanvas::Prepare(bool fill)
{
    const QTransform transform = FullTransform();
    FPainter.setTransform(transform);
    // GDI draws no pen thinner than a pixel, however far the mapping shrinks it.
    QPen pen = FState.Pen;
    // The square root of the determinant is the transform's mean scale: a width of 2 under a 0.25
    // scale in both axes becomes 0.5 pixels, so it is replaced by a one-pixel cosmetic pen.
    if (!pen.isCosmetic() && pen.widthF() * std::sqrt(std::abs(transform.determinant())) < 1)
        pen.setCosmetic(true), pen.setWidth(0);
    FPainter.setPen(pen);
    // Open shapes pass fill=false so the selected brush never fills lines, polylines or curves.
    FPainter.setBrush(fill ? FState.Brush : QBrush(Qt::NoBrush));
    FPainter.setBackgroundMode(FState.BkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    FPainter.setBackground(QColor(FState.BkColor));
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGdiCanvas::LineTo(QPointF point)
{
    Prepare(false);
    FPainter.drawLine(FState.Position, point);
    FState.Position = point;
}

void TGdiCanvas::Rectangle(const QRectF& box)
{
    Prepare(true);
    FPainter.drawRect(box.normalized());
}

void TGdiCanvas::RoundRect(const QRectF& box, QSizeF corner)
{
    Prepare(true);
    // GDI gives the corner ellipse's full width and height, while Qt wants radii: a corner of 20 ×
    // 10 gives radii 10 and 5.
    FPainter.drawRoundedRect(box.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
}

void TGdiCanvas::Ellipse(const QRectF& box)
{
    Prepare(true);
    FPainter.drawEllipse(box.normalized());
}

void TGdiCanvas::Polygon(const QPolygonF& points)
{
    Prepare(true);
    FPainter.drawPolygon(points, FState.FillRule);
}

void TGdiCanvas::Polyline(const QPolygonF& points)
{
    Prepare(false);
    FPainter.drawPolyline(points);
}

// At least one whole curve is needed: 3 points from the current position, 4 otherwise. Points left
// over after the last full group of three are ignored. For example, 8 points without fromPosition
// draw curves from points 1–3 and 4–6, and point 7 is dropped.
void TGdiCanvas::PolyBezier(const QPolygonF& points, bool fromPosition)
{
    const qsizetype first = fromPosition ? 0 : 1;
    if (points.size() < first + 3)
        return;
    QPainterPath path(fromPosition ? FState.Position : points[0]);
    for (qsizetype i = first; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    Prepare(false);
    FPainter.drawPath(path);
    if (fromPosition)
        FState.Position = path.currentPosition();
}

// All polygons are closed into one path under the current fill rule, so with odd-even filling an
// inner polygon cuts a hole in an outer one.
void TGdiCanvas::PolyPolygon(const QList<QPolygonF>& polygons)
{
    QPainterPath path;
    path.setFillRule(FState.FillRule);
    for (const QPolygonF& polygon : polygons) {
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    Prepare(true);
    FPainter.drawPath(path);
}

void TGdiCanvas::TextOut(QPointF point, const QString& text)
{
    // Fonts need the GUI application; the program always has one, a bare decoder may not.
    if (text.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const bool updatePosition = (FState.TextAlign & TaUpdateCp) != 0;
    const QTransform transform = FullTransform();
    // The anchor is mapped to image pixels now, because the painter's transform is reset below.
    const QPointF anchor = transform.map(updatePosition ? FState.Position : point);
    // Text is drawn upright in image pixels, scaled as the logical height maps to them.
    const double unit = QLineF(transform.map(QPointF(0, 0)), transform.map(QPointF(0, 1))).length();
    const TGdiObject& fontObject = FState.Font;
    // unit is the image length of one logical unit along y; the height's sign is dropped, and 0
    // gets 12 pixels. For example, height -20 under MmLoMetric at 96 dpi gives 20 × 0.378 ≈ 7.56,
    // rounded to 8 pixels.
    const double height = fontObject.FontHeight != 0 ? std::abs(double(fontObject.FontHeight)) * unit : 12;
    if (!std::isfinite(height) || !std::isfinite(anchor.x()) || !std::isfinite(anchor.y()))
        return;
    QFont font(fontObject.FontFamily.isEmpty() ? QStringLiteral("Sans Serif") : fontObject.FontFamily);
    font.setPixelSize(qBound(1, qRound(height), int(MaxTextPixels)));
    // Weights of 0 or less mean 400. Other weights are clamped to 100–900 and passed as
    // QFont::Weight, which uses the same scale.
    font.setWeight(QFont::Weight(qBound(100, fontObject.FontWeight > 0 ? fontObject.FontWeight : 400, 900)));
    font.setItalic(fontObject.FontItalic);
    font.setUnderline(fontObject.FontUnderline);
    font.setStrikeOut(fontObject.FontStrikeOut);

    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    // x and baseline are offsets from the anchor. Centred text starts half its width to the left
    // and right-aligned text a full width. By default the anchor is the top, so the baseline lies
    // one ascent below it. Baseline alignment puts the baseline on the anchor, and bottom
    // alignment puts it one descent above.
    double x = 0;
    if ((FState.TextAlign & TaCenter) == TaCenter)
        x = -width / 2;
    else if (FState.TextAlign & TaRight)
        x = -width;
    double baseline = metrics.ascent();
    if ((FState.TextAlign & TaBaseline) == TaBaseline)
        baseline = 0;
    else if (FState.TextAlign & TaBottom)
        baseline = -metrics.descent();

    FPainter.resetTransform();
    FPainter.translate(anchor);
    // Escapement turns counter-clockwise, while rotate() turns clockwise on a y-down image, hence
    // the minus: 900 gives -90 degrees, with text running upwards.
    FPainter.rotate(-fontObject.FontEscapement / 10.0);
    FPainter.setFont(font);
    if (FState.BkOpaque)
        FPainter.fillRect(QRectF(x, baseline - metrics.ascent(), width, metrics.height()), QColor(FState.BkColor));
    FPainter.setPen(QColor(FState.TextColor));
    FPainter.drawText(QPointF(x, baseline), text);
    // The pixel width is turned back into logical units; the unit > 0 test keeps the division
    // defined.
    if (updatePosition && unit > 0)
        FState.Position.rx() += width / unit;
}

// Blackness and Whiteness ignore the brush. DstInvert inverts every destination pixel through
// RasterOp_NotDestination, so the fill colour does not matter. Every other code, PatCopy included,
// fills with the selected brush.
void TGdiCanvas::PatBlt(const QRectF& box, quint32 rop)
{
    Prepare(true);
    const QRectF rect = box.normalized();
    switch (rop) {
    case Blackness:
        FPainter.fillRect(rect, Qt::black);
        break;
    case Whiteness:
        FPainter.fillRect(rect, Qt::white);
        break;
    case DstInvert:
        FPainter.setCompositionMode(QPainter::RasterOp_NotDestination);
        FPainter.fillRect(rect, Qt::white);
        break;
    default:
        FPainter.fillRect(rect, FState.Brush);
        break;
    }
}

// Operations that use no source pixels go to PatBlt. SrcAnd, SrcPaint and SrcInvert become Qt's
// AND, OR and XOR raster operations; SrcCopy and unknown codes draw with the SourceOver that
// Prepare set.
void TGdiCanvas::DrawBitmap(const QRectF& dest, const QImage& bitmap, const QRectF& source, quint32 rop)
{
    if (rop == PatCopy || rop == Blackness || rop == Whiteness || rop == DstInvert) {
        PatBlt(dest, rop);
        return;
    }
    Prepare(false);
    switch (rop) {
    case SrcAnd:
        FPainter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case SrcPaint:
        FPainter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    case SrcInvert:
        FPainter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    default:
        break;
    }
    // A negative side mirrors the bitmap along it.
    const QTransform flip = QTransform::fromScale(dest.width() < 0 ? -1 : 1, dest.height() < 0 ? -1 : 1);
    FPainter.setTransform(flip * FullTransform());
    FPainter.drawImage(QRectF(flip.map(dest.topLeft()), QSizeF(std::abs(dest.width()), std::abs(dest.height()))),
                       bitmap, source);
}

bool TGdiCanvas::DrawDib(const QRectF& dest, QByteArrayView header, QByteArrayView bits, QRectF source,
                         bool sourceFromBottom, quint32 rop)
{
    QImage bitmap;
    if (!DecodeBmpFile(BmpFileFromDib(header, bits), bitmap))
        return false;
    // A 12-byte core header stores height as 16 bits at offset 6, the others as 32 bits at offset
    // 8; a positive height means bottom-up rows.
    const bool core = qFromLittleEndian<quint32>(header.data()) == 12;
    const bool bottomUp = core ? qFromLittleEndian<qint16>(header.data() + 6) > 0
                               : qFromLittleEndian<qint32>(header.data() + 8) > 0;
    // StretchDIBits counts source y from the bottom row. For a 100-row bottom-up DIB, source top
    // 10 with height 20 becomes top 70 in the decoded image, whose row 0 is the top.
    if (sourceFromBottom && bottomUp)
        source.moveTop(bitmap.height() - source.top() - source.height());
    DrawBitmap(dest, bitmap, source, rop);
    return true;
}

} // namespace orv
