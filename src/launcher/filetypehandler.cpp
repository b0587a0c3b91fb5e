/*
 * Reads and switches this installation's file-type registrations under the classes root, and
 * carries the switch over to the desktop's mimeapps.list. For an extension the chain runs from the
 * extension's key to its program identifier and on to the shell verbs "Browse" and "browse.orv",
 * whose command the installation must own. Setting the default writes the shell key's default
 * value and the type's icon, then saves each MIME type's previous default under a per-installation
 * key in the current-user hive before naming the desktop entry. Clearing gives that saved default
 * back unless another extension still holds the MIME type.
 */
#include "launcher/filetypehandler.h"

#include "core/filetypes.h"
#include "core/settingsschema.h"
#include "launcher/classeskeys.h"
#include "launcher/desktopentry.h"
#include "launcher/launcherlog.h"
#include "launcher/mimeappslist.h"
#include "platform/registry/registryerror.h"

namespace orv {

TFileTypeHandler::TFileTypeHandler(TRegistryHives& hives, const TInstallation& installation)
    : FHives(hives), FInstallation(installation)
{
}

bool TFileTypeHandler::IsAssociated(TRegistry& classes, const QString& ext) const
{
    const QString progId = ReadProgId(classes, ext);
    if (progId.isEmpty())
        return false;
    return FInstallation.Owns(ReadVerbCommand(classes, progId, QLatin1String(BrowseVerb)))
           || FInstallation.Owns(ReadVerbCommand(classes, progId, QLatin1String(OwnVerb)));
}

bool TFileTypeHandler::AnyTypeAssociated() const
{
    TRegistry classes(FHives, TRegRoot::ClassesRoot);
    for (const QString& ext : ImageFileExts()) {
        try {
            if (IsAssociated(classes, ext))
                return true;
        } catch (...) { // one broken type does not hide the others
        }
    }
    return false;
}

bool TFileTypeHandler::IsDefaultHandler(const QString& ext) const
{
    TRegistry classes(FHives, TRegRoot::ClassesRoot);
    const QString progId = ReadProgId(classes, ext);
    // The shell key's default value names the default verb; the check follows whichever verb that
    // is, not only this installation's two.
    const QString verb = progId.isEmpty() ? QString() : ReadKeyText(classes, ClassesKey(progId, QStringLiteral("shell")));
    return !verb.isEmpty() && FInstallation.Owns(ReadVerbCommand(classes, progId, verb));
}

bool TFileTypeHandler::SetDefaultHandler(const QString& ext)
{
    TRegistry classes(FHives, TRegRoot::ClassesRoot);
    const QString progId = ReadProgId(classes, ext);
    if (progId.isEmpty())
        return false;
    QString verb;
    // Browse is tried first, so when both verbs are this installation's, Browse becomes the
    // default.
    for (const char* candidate : {BrowseVerb, OwnVerb}) {
        if (FInstallation.Owns(ReadVerbCommand(classes, progId, QLatin1String(candidate)))) {
            verb = QLatin1String(candidate);
            break;
        }
    }
    if (verb.isEmpty())
        return false;
    try {
        // The verb is written before the icon; when the icon write fails, the new default verb
        // stays and the result is false.
        WriteKeyText(classes, ClassesKey(progId, QStringLiteral("shell")), verb);
        WriteKeyText(classes, ClassesKey(progId, QStringLiteral("DefaultIcon")), FInstallation.FileTypeIcon(ext));
    } catch (const TRegistryError& error) {
        qCWarning(lcLauncher).noquote() << "The default verb of" << ext << "was not written:" << error.Message();
        return false;
    }
    // The registry writes succeeded; the result now depends on the desktop's MIME defaults.
    return SetDesktopDefaults(ext);
}

void TFileTypeHandler::ClearDefaultHandler(const QString& ext)
{
    TRegistry classes(FHives, TRegRoot::ClassesRoot);
    const QString progId = ReadProgId(classes, ext);
    if (progId.isEmpty())
        return;
    try {
        for (const char* verb : {BrowseVerb, OwnVerb}) {
            if (FInstallation.Owns(ReadVerbCommand(classes, progId, QLatin1String(verb)))) {
                // Only a shell default still equal to this verb is emptied, so a default that
                // another program set since then stays.
                ReplaceKeyTextIf(classes, ClassesKey(progId, QStringLiteral("shell")), QLatin1String(verb), QString());
                break; // "browse.orv" is not looked at when "Browse" is ours
            }
        }
    } catch (const TRegistryError& error) {
        qCWarning(lcLauncher).noquote() << "The default verb of" << ext << "was not cleared:" << error.Message();
    }
    // A MIME type that several extensions share stays ours while one of them is still ours.
    for (const QString& mimeType : TDesktopEntry::MimeTypesOf(ext)) {
        bool stillOurs = false;
        for (const QString& other : ImageFileExts())
            if (other != ext && TDesktopEntry::MimeTypesOf(other).contains(mimeType) && IsDefaultHandler(other))
                stillOurs = true;
        if (!stillOurs)
            RestoreDesktopDefault(mimeType);
    }
}

QString TFileTypeHandler::PreviousDefaultsKey() const
{
    // The installation id in the path keeps each installation's saved defaults apart.
    return QLatin1String(PreviousDefaultsKeyPath) + FInstallation.DesktopId();
}

bool TFileTypeHandler::SetDesktopDefaults(const QString& ext)
{
    const TDesktopEntry entry(FInstallation);
    if (!entry.IsInstalled())
        return true; // no entry to name: the desktop keeps its own choice
    TMimeAppsList list(FInstallation.ConfigHome() + QLatin1String("/mimeapps.list"));
    TRegistry user(FHives, TRegRoot::CurrentUser);
    for (const QString& mimeType : TDesktopEntry::MimeTypesOf(ext)) {
        // A type that already names our entry is skipped, so a second run never saves our own
        // entry as the previous default.
        if (list.DefaultEntry(mimeType) == entry.FileName())
            continue;
        QString error;
        try {
            if (!user.OpenKey(PreviousDefaultsKey(), true))
                throw TRegistryError(user.LastErrorText());
            // The previous default is saved before it is replaced; when saving fails, the list is
            // not touched.
            user.WriteString(mimeType, list.Default(mimeType)); // kept to give back
            user.CloseKey();
        } catch (const TRegistryError& failure) {
            error = failure.Message();
        }
        // The first failure returns false, leaving the earlier MIME types of this extension
        // already switched.
        if (error.isEmpty() && list.SetDefault(mimeType, entry.FileName() + QLatin1Char(';'), &error))
            continue;
        qCWarning(lcLauncher).noquote() << "The default application of" << mimeType << "was not set:" << error;
        return false;
    }
    return true;
}

void TFileTypeHandler::RestoreDesktopDefault(const QString& mimeType)
{
    TMimeAppsList list(FInstallation.ConfigHome() + QLatin1String("/mimeapps.list"));
    if (list.DefaultEntry(mimeType) != TDesktopEntry(FInstallation).FileName())
        return; // another program took the type since: its choice stays
    TRegistry user(FHives, TRegRoot::CurrentUser);
    QString previous;
    // Without a saved value, previous stays empty and is written back as it is.
    if (user.OpenKey(PreviousDefaultsKey(), false))
        previous = user.ReadString(mimeType).value_or(QString());
    QString error;
    if (!list.SetDefault(mimeType, previous, &error)) {
        qCWarning(lcLauncher).noquote() << "The default application of" << mimeType << "was not given back:" << error;
        return;
    }
    // The saved value is dropped only after the list was written and only when its key opened, so
    // a failed write keeps it for a later attempt.
    if (user.HasCurrentKey())
        user.DeleteValue(mimeType);
}

void TFileTypeHandler::RestoreDesktopDefaults()
{
    // Every picture MIME type is tried; RestoreDesktopDefault leaves alone those that do not name
    // our entry.
    for (const QString& mimeType : TDesktopEntry::ImageMimeTypes())
        RestoreDesktopDefault(mimeType);
}

} // namespace orv
