/*
 * Builds the folder view's status and command texts from counts, sizes and times. File times use
 * the system locale's formats with the zone name stripped, and the count and selection lines take
 * their sizes from SizeText. The command captions switch between singular and plural wording, and
 * exactly one selected picture is the only case that gets the singular forms.
 */
#include "folders/foldertexts.h"

#include "core/filetypes.h"
#include "core/textroutines.h"

#include <QLocale>
#include <QRegularExpression>

namespace orv {

QString FileDateText(const QDateTime& time)
{
    // The locale's long time names its time zone too; the lists show plain local time.
    static const QString format = [] {
        const QLocale locale = QLocale::system();
        QString timeFormat = locale.timeFormat(QLocale::LongFormat);
        // Strips each run of 't' letters (the time zone in a Qt time format) along with the spaces
        // before it, so 'h:mm:ss t' becomes 'h:mm:ss'.
        timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
        return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + timeFormat.trimmed();
    }();
    // The format is built once per process and kept for every later call; the time is converted to
    // local time before it is formatted.
    return QLocale::system().toString(time.toLocalTime(), format);
}

QString FolderCountText(int count, qint64 totalBytes)
{
    return QStringLiteral("%1 Images File(s) (").arg(count) + SizeText(quint64(totalBytes)) + QLatin1Char(')');
}

QString SelectionStatusText(int selectedCount, const QString& onePath, qint64 oneSize)
{
    // Only a count of exactly one gives the type line; zero falls through like many do, so 0 gives
    // '0 Images File(s) Selected'.
    if (selectedCount == 1)
        return QStringLiteral("Type: %1 (%2)").arg(GetFileTypeName(onePath), SizeText(quint64(oneSize)));
    return QStringLiteral("%1 Images File(s) Selected").arg(selectedCount);
}

TSelectionCaptions SelectionCaptions(int selectedCount)
{
    // One selected picture gets the singular captions; zero and any count above one both get the
    // plural set with its Shift+Ctrl+Enter rename shortcut.
    if (selectedCount == 1)
        return {QStringLiteral("Rename Image [Ctrl+Enter]"), QStringLiteral("Delete Image [Del]"),
                QStringLiteral("Email Image [Ctrl+E]"), QStringLiteral("Copy Image [Ctrl+C]"),
                QStringLiteral("Cut Image [Ctrl+X]")};
    return {QStringLiteral("Rename Images [Shift+Ctrl+Enter]"), QStringLiteral("Delete Images [Del]"),
            QStringLiteral("Email Images [Ctrl+E]"), QStringLiteral("Copy Images [Ctrl+C]"),
            QStringLiteral("Cut Images [Ctrl+X]")};
}

} // namespace orv
