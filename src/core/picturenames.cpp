/*
 * Name tests on top of the extension lists in filetypes: a picture is a name whose lower-cased
 * extension is listed, and masks are split on ";" and tried one by one with a wildcard matcher.
 */
#include "core/picturenames.h"

#include "core/filetypes.h"
#include "core/textroutines.h"

#include <QRegularExpression>

namespace orv {

namespace {

bool MatchesMask(QStringView name, QStringView mask)
{
    // Iterative wildcard match with one back-track point: linear in practice, no regex per call.
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    // For mask "*.jp?" and name "a.jpg", the star records n = 0, "." fails on "a" and backtracks
    // to n = 1, and then ".jp?" consumes ".jpg", so m reaches the mask's end.
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size()
                   && (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "a*" matches "a".
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

} // namespace

const QStringList& ReadOnlyFileExts()
{
    static const QStringList exts = {".ico", ".cur", ".pcd", ".psd", ".pdd", ".psp"};
    return exts;
}

bool IsImageFile(const QString& fileName)
{
    return ImageFileExts().contains(ExtractFileExtLower(fileName));
}

bool CanSaveFormat(const QString& fileName)
{
    return !ReadOnlyFileExts().contains(ExtractFileExtLower(fileName)) && IsImageFile(fileName);
}

bool MatchesAnyMask(const QString& fileName, const QString& masks)
{
    QStringList pieces;
    SplitList(masks, QLatin1Char(';'), pieces, true);
    for (const QString& mask : pieces)
        if (MatchesMask(fileName, mask))
            return true;
    return false;
}

bool MatchesWebFileType(const QString& fileName, int choice, bool acceptUnknown)
{
    // Checked before choice, so a name that is not a picture passes under every choice.
    if (acceptUnknown && !IsImageFile(fileName))
        return true;
    // Choice 1 is answered from the picture list rather than its "*.*" mask, so it accepts only
    // pictures.
    if (choice == 1)
        return IsImageFile(fileName);
    if (choice < 0 || choice >= WebFileMasks().size())
        return false;
    return MatchesAnyMask(fileName, WebFileMasks().at(choice));
}

} // namespace orv
