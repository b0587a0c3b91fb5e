/*
 * Reads the [Desktop Entry] group of a desktop file into TDesktopApp. ParseDesktopApp goes line by
 * line and keeps only keys of that group. It picks localised Name and GenericName by how well
 * their locale suffix fits the user's locale, and passes values through UnescapeDesktopValue,
 * after SplitDesktopList for list keys. ReadDesktopApp opens the file, clears the struct and fills
 * in Id and Path before parsing.
 */
#include "platform/shell/desktopapp.h"

#include <QFile>
#include <QLocale>

namespace orv {

namespace {

// A list value ("a;b;c;"): separators escaped as "\;" stay in the item.
QStringList SplitDesktopList(const QString& value)
{
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // An escaped separator becomes a plain ';' in the item here, before UnescapeDesktopValue
        // undoes the other escapes, so "a\;b;c;" gives "a;b" and "c".
        if (c == QLatin1Char('\\') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char(';')) {
            item += QLatin1Char(';');
            ++i;
        } else if (c == QLatin1Char(';')) {
            // Empty items, as from ";;" or a trailing ';', are dropped.
            if (!item.isEmpty())
                items << UnescapeDesktopValue(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.isEmpty())
        items << UnescapeDesktopValue(item);
    return items;
}

bool IsTrue(const QString& value)
{
    // Only the exact text "true" counts; "True" or "1" read as false.
    return value == QLatin1String("true");
}

// How well a locale key such as "de_DE" fits the user's locale: 0 not at all, higher is better.
int LocaleFit(const QString& key, const QString& language, const QString& territory)
{
    // Encoding and modifier are cut off first: "de_DE.UTF-8@euro" compares as "de_DE", which
    // scores 2 for language de and territory DE, while "de" alone scores 1.
    const QString base = key.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
    if (base == language + QLatin1Char('_') + territory)
        return 2;
    if (base == language)
        return 1;
    return 0;
}

} // namespace

QString UnescapeDesktopValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': result += QLatin1Char(' '); break;
        case 'n': result += QLatin1Char('\n'); break;
        case 't': result += QLatin1Char('\t'); break;
        case 'r': result += QLatin1Char('\r'); break;
        case '\\': result += QLatin1Char('\\'); break;
        default: result += QLatin1Char('\\'); result += next; break; // left for the Exec quoting rules
        }
    }
    return result;
}

bool ParseDesktopApp(const QByteArray& text, TDesktopApp& app)
{
    // The default QLocale gives the two codes that locale suffixes are matched against.
    const QLocale locale;
    const QString language = QLocale::languageToCode(locale.language());
    const QString territory = QLocale::territoryToCode(locale.territory());
    bool inEntry = false;
    bool isApplication = false;
    // Starting below 0 lets an unlocalised Name, with fit 0, be taken. A later line replaces it
    // only with a strictly better fit, so the first of equal fits wins.
    int nameFit = -1;
    int genericFit = -1;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group switches reading off until a [Desktop Entry] line appears again.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without '=' or with an empty key are ignored.
        if (equals <= 0)
            continue;
        QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        QString localeKey;
        if (const qsizetype bracket = key.indexOf(QLatin1Char('[')); bracket > 0 && key.endsWith(QLatin1Char(']'))) {
            // For "Name[de_DE]" the bracket is at 4 and the key inside is the 5 characters
            // "de_DE".
            localeKey = key.mid(bracket + 1, key.size() - bracket - 2);
            key.truncate(bracket);
        }
        const int fit = localeKey.isEmpty() ? 0 : LocaleFit(localeKey, language, territory);
        // A localised line for another language is skipped entirely.
        if (!localeKey.isEmpty() && fit == 0)
            continue;
        if (key == QLatin1String("Name")) {
            if (fit > nameFit) {
                app.Name = UnescapeDesktopValue(value);
                nameFit = fit;
            }
        } else if (key == QLatin1String("GenericName")) {
            if (fit > genericFit) {
                app.GenericName = UnescapeDesktopValue(value);
                genericFit = fit;
            }
        } else if (!localeKey.isEmpty()) {
            // Localised forms of any other key are not used.
            continue;
        } else if (key == QLatin1String("Type")) {
            isApplication = value == QLatin1String("Application");
        } else if (key == QLatin1String("Exec")) {
            app.Exec = UnescapeDesktopValue(value);
        } else if (key == QLatin1String("TryExec")) {
            app.TryExec = UnescapeDesktopValue(value);
        } else if (key == QLatin1String("Path")) {
            app.WorkingFolder = UnescapeDesktopValue(value);
        } else if (key == QLatin1String("Icon")) {
            app.Icon = UnescapeDesktopValue(value);
        } else if (key == QLatin1String("MimeType")) {
            app.MimeTypes = SplitDesktopList(value);
        } else if (key == QLatin1String("Categories")) {
            app.Categories = SplitDesktopList(value);
        } else if (key == QLatin1String("OnlyShowIn")) {
            app.OnlyShowIn = SplitDesktopList(value);
        } else if (key == QLatin1String("NotShowIn")) {
            app.NotShowIn = SplitDesktopList(value);
        } else if (key == QLatin1String("Hidden")) {
            app.Hidden = IsTrue(value);
        } else if (key == QLatin1String("NoDisplay")) {
            app.NoDisplay = IsTrue(value);
        } else if (key == QLatin1String("Terminal")) {
            app.Terminal = IsTrue(value);
        }
    }
    // Fields set before the return stay in app even when false is returned. Fields the text lacks
    // keep whatever app held before, so a direct caller should pass a fresh struct.
    return isApplication && !app.Exec.isEmpty();
}

bool ReadDesktopApp(const QByteArray& path, const QString& id, TDesktopApp& app)
{
    QFile file(QString::fromLocal8Bit(path));
    // Desktop files are found by their IDs, which are plain text; a name Qt cannot reach is skipped.
    if (QFile::encodeName(file.fileName()) != path || !file.open(QIODevice::ReadOnly))
        return false;
    // Reset so that nothing from an entry read earlier stays in app.
    app = TDesktopApp();
    app.Id = id;
    app.Path = path;
    return ParseDesktopApp(file.readAll(), app);
}

} // namespace orv
