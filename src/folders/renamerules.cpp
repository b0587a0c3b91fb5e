/*
 * Turns a typed name into a rename target or an error message under two rules: the dialog rule
 * keeps the old extension, and the in-place rule requires the text to carry it.
 */
#include "folders/renamerules.h"

namespace orv {

namespace {

// The extension with its dot, as written; empty when the name has none.
QString ExtensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 means a leading dot, as in ".hidden", is not taken as an extension.
    return dot > 0 ? name.mid(dot) : QString();
}

bool IsBadName(const QString& name)
{
    return name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

TRenameCheck DialogRenameTarget(const QString& oldName, const QString& text)
{
    const QString oldExt = ExtensionOf(oldName);
    // Example: for "a.jpg" the extension is ".jpg" and the stem "a"; typing "a.jpg" keeps newName
    // "a.jpg", equal to oldName, so nothing is done.
    const QString stem = oldName.left(oldName.size() - oldExt.size());
    if (text.isEmpty() || text == stem)
        return {};
    QString newName = text;
    if (ExtensionOf(text).compare(oldExt, Qt::CaseInsensitive) != 0)
        newName += oldExt;
    // The check looks at the typed text, before any extension was appended.
    if (IsBadName(text))
        return {{}, QLatin1String(BadNameText)};
    if (newName == oldName)
        return {};
    return {newName, {}};
}

TRenameCheck InPlaceRenameTarget(const QString& oldName, const QString& text)
{
    if (text.isEmpty() || text == oldName)
        return {};
    // Example: "a.jpg" to "b.JPG" passes the extension check; "a.jpg" to "b.png" is refused.
    if (ExtensionOf(text).compare(ExtensionOf(oldName), Qt::CaseInsensitive) != 0)
        return {{}, QLatin1String(ExtensionMismatchText)};
    if (IsBadName(text))
        return {{}, QLatin1String(BadNameText)};
    return {text, {}};
}

} // namespace orv
