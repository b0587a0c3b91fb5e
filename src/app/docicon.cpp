// Draws the document icon that picture files get ("orv-doc.ico" beside the main program): a page
// with a folded corner holding a small landscape. Made at build time, so no icon file is borrowed.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    constexpr int size = 48;
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath page;
    page.moveTo(8, 2);
    page.lineTo(32, 2);
    page.lineTo(42, 12);
    page.lineTo(42, 46);
    page.lineTo(8, 46);
    page.closeSubpath();
    painter.setPen(QPen(QColor(70, 70, 80), 1.5));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawPath(page);
    painter.setBrush(QColor(215, 215, 225));
    painter.drawPolygon(QPolygonF({QPointF(32, 2), QPointF(32, 12), QPointF(42, 12)}));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 180, 235)); // sky
    painter.drawRect(QRectF(12, 18, 26, 22));
    painter.setBrush(QColor(250, 205, 60)); // sun
    painter.drawEllipse(QPointF(31, 24), 3.5, 3.5);
    painter.setBrush(QColor(60, 140, 70)); // hills
    painter.drawPolygon(QPolygonF({QPointF(12, 40), QPointF(20, 28), QPointF(27, 35), QPointF(31, 31),
                                   QPointF(38, 40)}));
    painter.end();
    return icon.save(QString::fromLocal8Bit(argv[1]), "ICO") ? 0 : 1;
}
