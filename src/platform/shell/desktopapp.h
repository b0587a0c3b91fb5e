#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orv {

/// What a desktop entry of type Application says about the program it starts; the keys the
/// open-with menu needs, with Name in the user's language where the entry has it.
struct TDesktopApp {
    QString Id;            ///< desktop file ID, e.g. "org.gnome.eog.desktop"
    QByteArray Path;       ///< the .desktop file itself
    QString Name;
    QString GenericName;
    QString Icon;
    QString Exec;          ///< the Exec value with the file format's escapes undone
    QString TryExec;
    QString WorkingFolder; ///< the Path key
    QStringList MimeTypes;
    QStringList Categories;
    QStringList OnlyShowIn;
    QStringList NotShowIn;
    bool Hidden = false;   ///< Hidden=true: the entry counts as deleted
    bool NoDisplay = false;
    bool Terminal = false;
};

/// Reads the [Desktop Entry] group of a desktop file. False when the file cannot be read, is
/// not an Application entry, or has no Exec line.
bool ReadDesktopApp(const QByteArray& path, const QString& id, TDesktopApp& app);

/// Parses desktop entry text (the file's contents); the same rules as ReadDesktopApp.
bool ParseDesktopApp(const QByteArray& text, TDesktopApp& app);

/// Undoes the escapes of a desktop file value (\s \n \t \r \\).
QString UnescapeDesktopValue(const QString& value);

} // namespace orv
