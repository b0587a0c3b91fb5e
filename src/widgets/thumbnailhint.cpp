/*
 * Builds a thumbnail's tooltip and status-bar text. The tooltip leads with the caption, or the
 * source address for a web picture, then the size, any dimensions, the web reference and link
 * lines, and the position.
 */
#include "widgets/thumbnailhint.h"

#include "core/textroutines.h"

#include <algorithm>

namespace orv {

TThumbnailHint ThumbnailHint(const TThumbnailHintInfo& info, int index, int count)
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
    // A negative FileSize shows as zero; index 0 of 5 ends the tooltip with "(1 of 5)".
    return {firstLine + lineBreak + SizeText(quint64(std::max<qint64>(info.FileSize, 0))) + dimensions + reference
                + link + lineBreak + QStringLiteral("(%1 of %2)").arg(index + 1).arg(count),
            info.Caption + dimensions};
}

} // namespace orv
