#include "widgets/thumbnailhint.h"

#include "core/textroutines.h"

namespace orv {

QString ThumbnailHint(const TThumbnailHintInfo& info, int index, int count)
{
    const QString lineBreak = QStringLiteral("\r\n");
    const QString dimensions = info.DimensionsText.isEmpty() ? QString() : QStringLiteral(" (") + info.DimensionsText + QLatin1Char(')');
    QString firstLine = info.Caption;
    QString reference;
    QString link;
    if (info.Web) {
        firstLine = info.SourceAddress;
        reference = lineBreak + QStringLiteral("Ref: ") + info.PageUrl;
        if (!info.LinkUrl.isEmpty())
            link = lineBreak + QStringLiteral("Link: ") + info.LinkUrl;
    }
    return firstLine + lineBreak + SizeText(info.FileSize) + dimensions + reference + link + lineBreak
        + QStringLiteral("(%1 of %2)").arg(index + 1).arg(count) + QLatin1Char('|') + info.Caption + dimensions;
}

QString ShortHintOf(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString LongHintOf(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

} // namespace orv
