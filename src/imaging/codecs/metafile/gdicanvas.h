#pragma once

#include "imaging/imagestatus.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <vector>

namespace orv {

/// The most records a metafile may hold before playing stops with an error.
inline constexpr int MaxMetafileRecords = 2'000'000;

/// One object of a metafile's object table.
struct TGdiObject {
    enum TKind { Empty, Pen, Brush, Font, Other };
    TGdiObject() = default;
    explicit TGdiObject(TKind kind) : Kind(kind) {}

    TKind Kind = Empty;
    QPen PenValue;
    QBrush BrushValue;
    // A font as LOGFONT describes it; the QFont is made only when text is drawn.
    QString FontFamily;
    int FontHeight = 0;     ///< logical units; 0 for the default height
    int FontWeight = 400;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikeOut = false;
    int FontEscapement = 0; ///< tenths of a degree, counter-clockwise
};

/// The drawing state and drawing operations of a GDI device context, played onto a QImage.
/// The WMF and EMF players translate their records into these calls; coordinates are logical
/// units, mapped through the world transform, the mapping mode with its window and viewport,
/// and finally device units to the image.
class TGdiCanvas {
public:
    enum TMapMode { MmText = 1, MmLoMetric, MmHiMetric, MmLoEnglish, MmHiEnglish, MmTwips, MmIsotropic, MmAnisotropic };

    /// The image is drawn on from (0, 0); deviceToImage places device units in it, and
    /// pixelsPerMm sizes the fixed mapping modes.
    TGdiCanvas(QImage& image, const QTransform& deviceToImage, double pixelsPerMm);
    ~TGdiCanvas();

    void SetMapMode(int mode);
    void SetWindowOrg(QPointF org);
    void SetWindowExt(QSizeF ext);
    void SetViewportOrg(QPointF org);
    void SetViewportExt(QSizeF ext);
    void SetWorldTransform(const QTransform& transform);
    /// GDI's ModifyWorldTransform: 1 identity, 2 multiply on the left, 3 on the right.
    void ModifyWorldTransform(const QTransform& transform, int mode);
    /// False when the nesting grows past its bound.
    bool SaveDC();
    /// relative < 0 goes back that many saved states; GDI's absolute form (> 0) is honoured too.
    void RestoreDC(int relative);

    void SetTextColor(QRgb color) { FState.TextColor = color; }
    void SetBkColor(QRgb color) { FState.BkColor = color; }
    void SetBkMode(int mode) { FState.BkOpaque = mode == 2; }
    void SetTextAlign(int align) { FState.TextAlign = align; }
    void SetPolyFillMode(int mode) { FState.FillRule = mode == 2 ? Qt::WindingFill : Qt::OddEvenFill; }

    /// Puts an object into slot index (EMF numbering); false when the index is out of bounds.
    bool CreateObject(int index, const TGdiObject& object);
    /// Puts an object into the lowest free slot (WMF numbering); false when the table is full.
    bool AddObject(const TGdiObject& object);
    void SelectObject(int index);
    void SelectStockObject(int stock);
    void DeleteObject(int index);

    void MoveTo(QPointF point) { FState.Position = point; }
    void LineTo(QPointF point);
    void Rectangle(const QRectF& box);
    void RoundRect(const QRectF& box, QSizeF corner);
    void Ellipse(const QRectF& box);
    void Polygon(const QPolygonF& points);
    void Polyline(const QPolygonF& points);
    /// Cubic Bézier curves: a start point and three points a curve, or, from the current
    /// position, three points a curve, which then moves the position to the last point.
    void PolyBezier(const QPolygonF& points, bool fromPosition);
    void PolyPolygon(const QList<QPolygonF>& polygons);
    /// Text at a point, aligned by the text alignment; with update-position alignment the
    /// current position is used and advanced.
    void TextOut(QPointF point, const QString& text);
    /// Fills a rectangle as the raster operation says (the brush, black or white).
    void PatBlt(const QRectF& box, quint32 rop);
    /// Draws part of a bitmap into a logical rectangle; mirrored when the rectangle's sides
    /// are negative.
    void DrawBitmap(const QRectF& dest, const QImage& bitmap, const QRectF& source, quint32 rop);
    /// DrawBitmap() of a DIB (header with colour table, and bits). A source rectangle measured
    /// from the bottom, as StretchDIBits measures it, is flipped for bottom-up DIBs. False when
    /// the DIB cannot be decoded.
    bool DrawDib(const QRectF& dest, QByteArrayView header, QByteArrayView bits, QRectF source,
                 bool sourceFromBottom, quint32 rop);

    static QRgb ColorRef(quint32 value) { return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
    static QPen MakePen(int style, double width, QRgb color);
    static QBrush MakeBrush(int style, QRgb color, int hatch);

private:
    struct TState {
        int MapMode = MmText;
        QPointF WindowOrg, ViewportOrg;
        QSizeF WindowExt{1, 1}, ViewportExt{1, 1};
        QTransform World;
        QPen Pen;
        QBrush Brush;
        TGdiObject Font;
        QRgb TextColor = qRgb(0, 0, 0);
        QRgb BkColor = qRgb(255, 255, 255);
        bool BkOpaque = true;
        int TextAlign = 0;
        Qt::FillRule FillRule = Qt::OddEvenFill;
        QPointF Position;
    };

    QTransform PageTransform() const;
    QTransform FullTransform() const { return FState.World * PageTransform() * FDeviceToImage; }
    /// Sets the painter up for a shape: transform, pen and brush.
    void Prepare(bool fill);

    QPainter FPainter;
    QTransform FDeviceToImage;
    double FPixelsPerMm;
    TState FState;
    std::vector<TState> FSaved;
    std::vector<TGdiObject> FObjects;
};

} // namespace orv
