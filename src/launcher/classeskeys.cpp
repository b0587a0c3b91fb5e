/*
 * Builds key paths under the classes root and reads or writes a key's default value through a
 * TRegistry accessor, opening the key for each access and closing it afterwards. The two readers
 * at the end chain these steps: an extension's key names the file type, and that type's
 * shell\<verb>\command key holds the command.
 */
#include "launcher/classeskeys.h"

#include "platform/registry/registryerror.h"

namespace orv {

QString ClassesKey(const QString& first, const QString& second, const QString& third, const QString& fourth)
{
    // Empty names are skipped wherever they stand: ClassesKey("jpegfile", "shell") gives
    // "\jpegfile\shell".
    QString path = QLatin1Char('\\') + first;
    for (const QString* name : {&second, &third, &fourth})
        if (!name->isEmpty())
            path += QLatin1Char('\\') + *name;
    return path;
}

QString ReadKeyText(TRegistry& classes, const QString& key)
{
    if (!classes.OpenKey(key, false))
        return {};
    // The empty value name selects the default value; a key without one reads as empty.
    const QString text = classes.ReadString(QString()).value_or(QString());
    classes.CloseKey();
    return text;
}

void WriteKeyText(TRegistry& classes, const QString& key, const QString& text)
{
    if (!classes.OpenKey(key, true))
        throw TRegistryError(classes.LastErrorText());
    classes.WriteString(QString(), text);
    classes.CloseKey();
}

void ReplaceKeyTextIf(TRegistry& classes, const QString& key, const QString& expected, const QString& replacement)
{
    if (!classes.OpenKey(key, false))
        return;
    if (classes.ReadString(QString()).value_or(QString()) == expected)
        classes.WriteString(QString(), replacement);
    classes.CloseKey();
}

QString ReadProgId(TRegistry& classes, const QString& ext)
{
    return ReadKeyText(classes, ClassesKey(ext));
}

QString ReadVerbCommand(TRegistry& classes, const QString& progId, const QString& verb)
{
    return ReadKeyText(classes, ClassesKey(progId, QStringLiteral("shell"), verb, QStringLiteral("command")));
}

} // namespace orv
