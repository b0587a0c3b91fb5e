/*
 * Reads and writes a small INI file kept as an ordered list of sections, each an ordered list of
 * key and value pairs. Section and key names are matched without regard to case. Load replaces
 * everything in memory from the file. The read and write methods work on that copy, and Save
 * writes it back whole, so changes are lost unless Save follows.
 */
#include "web/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace orv {

namespace {

// A larger file is refused by Load instead of being read.
constexpr qint64 MaxIniBytes = 8 * 1024 * 1024;

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line breaks become spaces so that a value written on one line reads back as one entry.
QString OneLine(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return result;
}

// Files from older systems are in a single-byte code page rather than UTF-8.
QString DecodeText(const QByteArray& bytes)
{
    // Any invalid UTF-8 sequence makes the whole file be read again as Latin-1, one character per
    // byte.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // A leading byte order mark is dropped so that it does not become part of the first section
    // name.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

} // namespace

TIniFile::TIniFile(const QString& path)
    : FPath(path)
{
}

bool TIniFile::Load()
{
    FSections.clear();
    QFile file(FPath);
    // A missing file counts as a successful load with no sections.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxIniBytes)
        return false;
    const QString text = DecodeText(file.read(MaxIniBytes));
    TSection* current = nullptr;
    for (QStringView rawLine : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without "]" takes the rest of the line as its name.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed().toString();
            // A section named twice is merged into its first occurrence.
            current = FindSection(name);
            if (!current) {
                FSections.append({name, {}});
                current = &FSections.last();
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines before the first section, and lines with no key before "=", are skipped.
        if (!current || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toString();
        QString value = line.mid(equals + 1).trimmed().toString();
        // A value wrapped in matching quotes loses them. For example, "a b" becomes a b, while "a
        // b' is kept as it stands.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        const bool known = std::any_of(current->Values.cbegin(), current->Values.cend(),
                                       [&](const auto& pair) { return SameName(pair.first, key); });
        // When a key is repeated within a section, the first value wins.
        if (!known)
            current->Values.append({key, value});
    }
    return true;
}

bool TIniFile::Save() const
{
    QString text;
    for (const TSection& section : FSections) {
        text += QLatin1Char('[') + section.Name + QStringLiteral("]\n");
        for (const auto& [key, value] : section.Values)
            text += key + QLatin1Char('=') + value + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    // QSaveFile writes a temporary file and replaces the old one only at commit, so a failed save
    // leaves the previous file whole.
    QSaveFile file(FPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file can hold passwords, so only its owner may read or write it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(text.toUtf8());
    return file.commit();
}

// A "]" would end the header early; the name is kept readable otherwise. Every operation looks
// names up in this form, so a name is found under what was written.
QString CleanSectionName(const QString& section)
{
    return OneLine(section).replace(QLatin1Char(']'), QLatin1Char('_')).trimmed();
}

const TIniFile::TSection* TIniFile::FindSection(const QString& section) const
{
    const QString name = CleanSectionName(section);
    for (const TSection& candidate : FSections)
        if (SameName(candidate.Name, name))
            return &candidate;
    return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const QString& section)
{
    // Shares the const lookup; the cast only restores the constness this object already has.
    return const_cast<TSection*>(std::as_const(*this).FindSection(section));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const TSection* found = FindSection(section);
    return found && std::any_of(found->Values.cbegin(), found->Values.cend(),
                                [&](const auto& pair) { return SameName(pair.first, key); });
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const TSection* found = FindSection(section))
        for (const auto& [name, value] : found->Values)
            if (SameName(name, key))
                return value;
    return defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = CleanSectionName(section);
    // An "=" in a key would split it on reload, so it becomes "_".
    const QString keyName = OneLine(key).replace(QLatin1Char('='), QLatin1Char('_')).trimmed();
    TSection* found = FindSection(sectionName);
    if (!found) {
        FSections.append({sectionName, {}});
        found = &FSections.last();
    }
    // An existing key, matched without regard to case, keeps its stored spelling and its place;
    // only its value changes.
    for (auto& [name, stored] : found->Values)
        if (SameName(name, keyName)) {
            stored = OneLine(value);
            return;
        }
    found->Values.append({keyName, OneLine(value)});
}

void TIniFile::EraseSection(const QString& section)
{
    const QString name = CleanSectionName(section);
    // Every section matching the name, ignoring case, is removed.
    FSections.removeIf([&](const TSection& candidate) { return SameName(candidate.Name, name); });
}

} // namespace orv
