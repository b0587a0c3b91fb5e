/*
 * Writes, repairs and removes one picture extension's entries through a TRegistry accessor on the
 * classes root; each helper opens a key, reads or writes its default value (the empty value name)
 * and closes it before the next key is opened. InstallFileType reads or creates the extension's
 * identifier and fills in a missing description. It repairs the icon through RepairIcon, sets the
 * Browse command when it is empty, and then writes the ddeexec keys under whichever verb carries
 * this installation's command. FixFileTypeIcon, RemoveOldVerb and UninstallFileType read the
 * identifier and leave the extension key as it is. Ownership is always decided by
 * TInstallation::Owns, a substring test on the main program path.
 */
#include "launcher/filetyperegistrar.h"

#include "core/filetypes.h"
#include "launcher/classeskeys.h"
#include "platform/instance/handoffserver.h"

namespace orv {

namespace {

// Subkey names that ClassesKey joins into paths below an identifier, as in
// "<progId>\shell\<verb>\command".
const QString Shell = QStringLiteral("shell");
const QString Command = QStringLiteral("command");
const QString DefaultIcon = QStringLiteral("DefaultIcon");
const QString DdeExec = QStringLiteral("ddeexec");

} // namespace

// The document icon is left out on purpose, so an icon that already names it is left alone while
// the launcher's icon or the program's ",0" icon is replaced.
bool TFileTypeRegistrar::IsReplaceableIcon(const QString& icon) const
{
    return icon == FInstallation.LauncherIconLocation() || icon == FInstallation.MainIconLocation();
}

void TFileTypeRegistrar::RepairIcon(TRegistry& classes, const QString& iconKey, const QString& ext) const
{
    if (!classes.OpenKey(iconKey, true))
        return;
    // A missing value and an empty one both read as empty.
    const QString icon = classes.ReadString(QString()).value_or(QString());
    // For example, an icon equal to MainIconLocation, the program path plus ",0", becomes
    // FileTypeIcon(ext); another program's icon is neither empty nor ours, so it stays.
    if (icon.isEmpty() || IsReplaceableIcon(icon))
        classes.WriteString(QString(), FInstallation.FileTypeIcon(ext));
    classes.CloseKey();
}

void TFileTypeRegistrar::InstallFileType(TRegistry& classes, const QString& ext) const
{
    QString progId;
    // Opening with create set makes the extension key when it is missing.
    if (classes.OpenKey(ClassesKey(ext), true)) {
        progId = classes.ReadString(QString()).value_or(QString());
        if (progId.isEmpty()) {
            // For ".png" this gives "Orvella.pngImage", written only when the extension has no
            // identifier yet.
            progId = QLatin1String("Orvella") + ext + QLatin1String("Image");
            classes.WriteString(QString(), progId);
        }
        classes.CloseKey();
    }
    // Empty here only when the extension key could not be opened.
    if (progId.isEmpty())
        return;

    // A description is written only where none exists, so another program's text stays.
    if (ReadKeyText(classes, ClassesKey(progId)).isEmpty())
        WriteKeyText(classes, ClassesKey(progId), GetFileTypeName(ext));

    RepairIcon(classes, ClassesKey(progId, DefaultIcon), ext);

    const QString browseCommand = ClassesKey(progId, Shell, QLatin1String(BrowseVerb), Command);
    if (!classes.OpenKey(browseCommand, true))
        return;
    QString command = classes.ReadString(QString()).value_or(QString());
    // An empty command, or one containing "OrvView", is taken over; any other command stays and
    // gets a separate verb below.
    if (command.isEmpty() || command.contains(QLatin1String("OrvView"))) {
        command = FInstallation.Command();
        classes.WriteString(QString(), command);
    }
    classes.CloseKey();

    // When Browse already runs this installation, the ddeexec keys go under Browse itself and no
    // extra verb is made.
    if (FInstallation.Owns(command)) {
        WriteDdeExec(classes, ClassesKey(progId, Shell, QLatin1String(BrowseVerb)));
        return;
    }
    // Another program keeps Browse; this installation adds its own verb beside it, with its text,
    // command and ddeexec keys.
    const QString ownVerb = ClassesKey(progId, Shell, QLatin1String(OwnVerb));
    WriteKeyText(classes, ownVerb, QLatin1String(OwnVerbText));
    WriteKeyText(classes, ownVerb + QLatin1Char('\\') + Command, FInstallation.Command());
    WriteDdeExec(classes, ownVerb);
}

void TFileTypeRegistrar::WriteDdeExec(TRegistry& classes, const QString& verbKey) const
{
    const QString ddeKey = verbKey + QLatin1Char('\\') + DdeExec;
    if (!classes.OpenKey(ddeKey, true))
        return;
    // The message sent is the file argument alone, the "%1" placeholder.
    classes.WriteString(QString(), QStringLiteral("%1"));
    classes.CloseKey();
    WriteKeyText(classes, ddeKey + QLatin1String("\\Application"), QLatin1String(THandOffServer::Service));
    WriteKeyText(classes, ddeKey + QLatin1String("\\Topic"), QLatin1String(THandOffServer::Topic));
}

void TFileTypeRegistrar::FixFileTypeIcon(TRegistry& classes, const QString& ext) const
{
    QString progId;
    // Nothing is written here: an extension without an identifier gets no icon.
    if (classes.OpenKey(ClassesKey(ext), true)) {
        progId = classes.ReadString(QString()).value_or(QString());
        classes.CloseKey();
    }
    if (!progId.isEmpty())
        RepairIcon(classes, ClassesKey(progId, DefaultIcon), ext);
}

void TFileTypeRegistrar::RemoveOldVerb(TRegistry& classes, const QString& ext) const
{
    const QString progId = ReadProgId(classes, ext);
    if (progId.isEmpty())
        return;
    // Only when Browse runs this installation is a shell default that names the old verb switched
    // to Browse; the old verb key is deleted either way.
    if (FInstallation.Owns(ReadVerbCommand(classes, progId, QLatin1String(BrowseVerb))))
        ReplaceKeyTextIf(classes, ClassesKey(progId, Shell), QLatin1String(OldVerb), QLatin1String(BrowseVerb));
    const QString oldVerb = ClassesKey(progId, Shell, QLatin1String(OldVerb));
    if (classes.KeyExists(oldVerb))
        classes.DeleteKey(oldVerb);
}

void TFileTypeRegistrar::UninstallFileType(TRegistry& classes, const QString& ext) const
{
    const QString progId = ReadProgId(classes, ext);
    if (progId.isEmpty())
        return;
    // Only icons this installation writes are cleared: the launcher icon, the program's ",0" icon
    // or the document icon; "%1" does not match any of them.
    const QString icon = ReadKeyText(classes, ClassesKey(progId, DefaultIcon));
    if (IsReplaceableIcon(icon) || icon == FInstallation.DocIconPath())
        ReplaceKeyTextIf(classes, ClassesKey(progId, DefaultIcon), icon, QString());

    // Each verb is removed only when its command names this installation, and a shell default
    // naming that verb is cleared with it; another program's Browse stays.
    for (const char* verb : {BrowseVerb, OwnVerb}) {
        if (!FInstallation.Owns(ReadVerbCommand(classes, progId, QLatin1String(verb))))
            continue;
        classes.DeleteKey(ClassesKey(progId, Shell, QLatin1String(verb)));
        ReplaceKeyTextIf(classes, ClassesKey(progId, Shell), QLatin1String(verb), QString());
    }
}

} // namespace orv
