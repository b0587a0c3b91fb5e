#include "widgets/colornumbers.h"

#include <QGuiApplication>
#include <QPalette>

namespace orv {

namespace {

QPalette::ColorRole RoleOfSystemColor(int index)
{
    switch (index) {
    case 1: // desktop
    case 5: // window
        return QPalette::Window;
    case 8: // window text
    case 18: // button text
        return QPalette::WindowText;
    case 13: // highlight
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 16: // button shadow
        return QPalette::Dark;
    case 20: // button highlight
        return QPalette::Light;
    default: // 15, the button face, and whatever has no closer role
        return QPalette::Button;
    }
}

} // namespace

QColor ColorFromNumber(qint32 number)
{
    const quint32 bits = quint32(number);
    if (bits & 0x80000000u)
        return QGuiApplication::palette().color(RoleOfSystemColor(int(bits & 0xff)));
    return QColor(int(bits & 0xff), int((bits >> 8) & 0xff), int((bits >> 16) & 0xff));
}

qint32 NumberFromColor(const QColor& color)
{
    return qint32(quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16);
}

} // namespace orv
