/*
 * Reads and edits a mimeapps.list file as a list of text lines. ReadLines splits the file,
 * DefaultsRange finds the entry lines of the defaults group, and FindEntry finds one type's line
 * inside it. Default reads that line's value, while SetDefault replaces, removes or inserts that
 * one line and then writes the whole list back through QSaveFile.
 */
#include "launcher/mimeappslist.h"

#include "core/nativefilename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orv {

namespace {

// Compared to whole lines exactly, so a header with surrounding spaces is not found.
const QString DefaultsGroup = QStringLiteral("[Default Applications]");

QStringList ReadLines(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as no lines, which SetDefault then treats as an empty
    // file.
    if (!QtCanOpenByName(path) || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and "", and the trailing empty piece is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the final line break
    return lines;
}

bool IsGroupHeader(const QString& line)
{
    return line.trimmed().startsWith(QLatin1Char('['));
}

// The line range of the defaults group's entries: [first, end). first is -1 without the group.
std::pair<qsizetype, qsizetype> DefaultsRange(const QStringList& lines)
{
    const qsizetype header = lines.indexOf(DefaultsGroup);
    if (header < 0)
        return {-1, -1};
    // For the lines "[Default Applications]", "image/png=v.desktop", "" and "[Added
    // Associations]", the header is at 0 and the range is [1, 3).
    qsizetype end = header + 1;
    while (end < lines.size() && !IsGroupHeader(lines[end]))
        ++end;
    return {header + 1, end};
}

qsizetype FindEntry(const QStringList& lines, const QString& mimeType)
{
    const auto [first, end] = DefaultsRange(lines);
    // first = -1 ends the loop at once.
    for (qsizetype i = first; i >= 0 && i < end; ++i) {
        const qsizetype equals = lines[i].indexOf(QLatin1Char('='));
        // equals > 0 skips lines with no '=' or a leading '=', such as comments and blank lines.
        if (equals > 0 && lines[i].left(equals).trimmed() == mimeType)
            return i;
    }
    return -1;
}

} // namespace

QString TMimeAppsList::Default(const QString& mimeType) const
{
    const QStringList lines = ReadLines(FPath);
    const qsizetype line = FindEntry(lines, mimeType);
    // Everything after the first '=' is returned, trimmed.
    return line < 0 ? QString() : lines[line].mid(lines[line].indexOf(QLatin1Char('=')) + 1).trimmed();
}

QString TMimeAppsList::DefaultEntry(const QString& mimeType) const
{
    // "viewer.desktop;other.desktop;" gives "viewer.desktop".
    return Default(mimeType).section(QLatin1Char(';'), 0, 0).trimmed();
}

bool TMimeAppsList::SetDefault(const QString& mimeType, const QString& value, QString* errorText)
{
    QStringList lines = ReadLines(FPath);
    const QString entry = mimeType + QLatin1Char('=') + value;
    const qsizetype line = FindEntry(lines, mimeType);
    // An existing line is removed or replaced; removing a type that has no line writes nothing and
    // still reports success.
    if (line >= 0 && value.isEmpty())
        lines.removeAt(line);
    else if (line >= 0)
        lines[line] = entry;
    else if (value.isEmpty())
        return true;
    else if (auto [first, end] = DefaultsRange(lines); first >= 0) {
        while (end > first && lines[end - 1].trimmed().isEmpty())
            --end; // before the blank lines that part it from the next group
        lines.insert(end, entry);
    }
    else
        lines << DefaultsGroup << entry;

    QDir().mkpath(QFileInfo(FPath).absolutePath());
    QSaveFile file(FPath);
    // The last line break is added back. commit replaces the file only after a complete write.
    const bool written = QtCanOpenByName(FPath) && file.open(QIODevice::WriteOnly)
                         && file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) >= 0
                         && file.commit();
    if (!written && errorText)
        *errorText = QtCanOpenByName(FPath) ? file.errorString() : QStringLiteral("The folder name is not valid UTF-8.");
    return written;
}

} // namespace orv
