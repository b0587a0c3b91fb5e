/*
 * Small text helpers for captions and status text: byte sizes, splitting and joining lists, short
 * display names, and animation frame timing.
 */
#include "core/textroutines.h"

#include "core/filetypes.h"

#include <QLocale>
#include <QUrl>

#include <algorithm>

namespace orv {

QString SizeText(quint64 byteCount)
{
    if (byteCount < 1024)
        return QStringLiteral("%1 bytes").arg(byteCount);
    const char* unit = "KB";
    double value = double(byteCount) / 1024.0;
    // Example: 1536 bytes gives 1.50 KB; 3145728 bytes passes the MB test and gives 3.00 MB.
    if (byteCount >= 1024ull * 1024 * 1024) {
        unit = "GB";
        value /= 1024.0 * 1024.0;
    } else if (byteCount >= 1024ull * 1024) {
        unit = "MB";
        value /= 1024.0;
    }
    return QLocale::system().toString(value, 'f', 2) + QLatin1Char(' ') + QLatin1String(unit);
}

void SplitList(const QString& text, QChar separator, QStringList& list, bool trim)
{
    for (const QStringView piece : QStringView(text).split(separator)) {
        const QStringView kept = trim ? piece.trimmed() : piece;
        if (!kept.isEmpty())
            list.append(kept.toString());
    }
}

QString JoinList(const QStringList& list, QChar separator)
{
    return list.join(separator);
}

QString DisplayName(const QString& text)
{
    if (IsUrl(text))
        return QUrl(text).host();
    // A trailing delimiter stays with the last name, and a lone "/" is the whole name.
    const qsizetype searchFrom = text.endsWith(QLatin1Char('/')) ? text.size() - 2 : text.size() - 1;
    if (searchFrom < 0)
        return text;
    return text.mid(text.lastIndexOf(QLatin1Char('/'), searchFrom) + 1);
}

int FrameDelayToMilliseconds(int delay)
{
    // Multiplied in 64 bits so a large delay cannot overflow; 0 gives 50 and 2000 gives 10000.
    return int(std::clamp<qint64>(qint64(delay) * 10, 50, 10000));
}

} // namespace orv
