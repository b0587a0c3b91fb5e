#pragma once

#include <QList>
#include <QString>

namespace orv {

/// A Windows INI file: "[section]" headers and "key=value" lines, sections and keys compared
/// case-insensitively, values trimmed. Read whole on Load(), written whole on Save() by atomic
/// replace, so a crash never leaves half a file.
class TIniFile {
public:
    explicit TIniFile(const QString& path);

    /// Reads the file; a missing file reads as empty. False, with the file read as empty, when it
    /// exists but cannot be read or is too large to be a settings file.
    bool Load();
    /// Writes every section; false when the file cannot be replaced.
    bool Save() const;

    const QString& Path() const { return FPath; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    /// Line breaks in a name or value would split it into other keys; they are written as blanks.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void EraseSection(const QString& section);

private:
    struct TSection {
        QString Name;
        QList<std::pair<QString, QString>> Values;
    };
    const TSection* FindSection(const QString& section) const;
    TSection* FindSection(const QString& section);

    QString FPath;
    QList<TSection> FSections;
};

} // namespace orv
