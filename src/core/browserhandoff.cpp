/*
 * Recognises and splits the text a web browser hands over ("IE", an address and optional cookies),
 * either as one tab-separated text or spread over lines, with the cookie text split at semicolons.
 */
#include "core/browserhandoff.h"

#include "core/textroutines.h"

namespace orv {

namespace {

constexpr QChar Tab = QLatin1Char('\t');
const QLatin1String HandOffMark("IE");

QStringList HandOffFields(const QString& text)
{
    QStringList fields;
    SplitList(text, Tab, fields, true);
    return fields;
}

} // namespace

QStringList SplitCookieText(const QString& text)
{
    QStringList cookies;
    SplitList(text, QLatin1Char(';'), cookies, true);
    return cookies;
}

bool IsBrowserHandOff(const QString& text)
{
    // Only the text before the first tab counts, trimmed, so a name that merely starts with the
    // mark is no hand-off.
    return text.section(Tab, 0, 0).trimmed() == HandOffMark;
}

std::optional<TBrowserHandOff> ParseBrowserHandOff(const QString& text)
{
    const QStringList fields = HandOffFields(text);
    if ((fields.size() != 2 && fields.size() != 3) || fields.first() != HandOffMark)
        return std::nullopt;
    return TBrowserHandOff{fields[1], SplitCookieText(fields.value(2))};
}

std::optional<TBrowserHandOff> ParseBrowserHandOffLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    // A first line other than the bare mark is tried as a whole tab-separated hand-off.
    if (lines.first() != HandOffMark)
        return ParseBrowserHandOff(lines.first());
    // Line by line the positions count, so an empty address is not replaced by the cookies.
    const QString address = lines.value(1).trimmed();
    if (address.isEmpty())
        return std::nullopt;
    return TBrowserHandOff{address, SplitCookieText(lines.value(2))};
}

} // namespace orv
