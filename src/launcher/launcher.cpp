/*
 * Runs the launcher's command line. ActionFor picks an action from the first argument only. Run
 * does nothing when there is no main program path, and otherwise either starts the main program or
 * runs registration passes. Each pass has RunPass apply one TFileTypeRegistrar member to every
 * picture extension inside a single hive batch, logging exceptions per extension. Install and
 * uninstall also handle the desktop entry, and uninstall restores the desktop defaults.
 */
#include "launcher/launcher.h"

#include "core/filetypes.h"
#include "core/settingsstore.h"
#include "launcher/desktopentry.h"
#include "launcher/filetypehandler.h"
#include "launcher/filetyperegistrar.h"
#include "launcher/launcherlog.h"

namespace orv {

TLauncher::TLauncher(TRegistryHives& hives, const TInstallation& installation, TStartProgram startProgram)
    : FHives(hives), FInstallation(installation), FStartProgram(std::move(startProgram))
{
}

TLauncher::TAction TLauncher::ActionFor(const QStringList& arguments)
{
    // value(0) is empty for no arguments, so an empty command line starts the main program; the
    // match is exact, so "-Install" also just starts it.
    const QString first = arguments.value(0);
    if (first == QLatin1String("-install"))
        return TAction::Install;
    if (first == QLatin1String("-uninstall"))
        return TAction::Uninstall;
    if (first == QLatin1String("-fixinstall"))
        return TAction::FixInstall;
    return TAction::StartMainProgram;
}

int TLauncher::Run(const QString& launcherFile, const QStringList& arguments)
{
    const TAction action = ActionFor(arguments);
    // Without the main program every command would name no program, and an empty path is in
    // every text: the passes would take other programs' verbs for ours.
    if (FInstallation.MainAppPath().isEmpty()) {
        qCWarning(lcLauncher) << "OrvView4 is not in the launcher's folder; nothing was done.";
        return 0;
    }
    switch (action) {
    case TAction::StartMainProgram:
        // With no arguments the main program gets none; otherwise the launcher's file name goes
        // first, so ["a.png"] becomes [launcherFile, "a.png"].
        FStartProgram(FInstallation.MainAppPath(), arguments.isEmpty() ? QStringList() : QStringList{launcherFile} + arguments);
        break;
    case TAction::Install:
        InstallPass();
        // After InstallPass, so that Browse already holds this installation's command when
        // RemoveOldVerb tests its ownership.
        OldVerbPass();
        TSettingsStore(FHives).WriteSetting(QStringLiteral("FullAppPath"), FInstallation.MainAppPath());
        break;
    case TAction::Uninstall:
        UninstallPass();
        break;
    case TAction::FixInstall:
        // Repairs icons and drops the old verb only; no verb or command is written.
        IconRepairPass();
        OldVerbPass();
        break;
    }
    return 0;
}

void TLauncher::RunPass(void (TFileTypeRegistrar::*operation)(TRegistry&, const QString&) const)
{
    const TFileTypeRegistrar registrar(FInstallation);
    // One write for the whole pass: a replace per value made an install take seconds.
    const THiveFile::TBatch batch(FHives.Hive(TRegRoot::ClassesRoot));
    TRegistry classes(FHives, TRegRoot::ClassesRoot);
    for (const QString& ext : ImageFileExts()) {
        try {
            (registrar.*operation)(classes, ext);
        } catch (const std::exception& error) {
            qCWarning(lcLauncher) << ext << error.what();
        }
    }
}

void TLauncher::InstallPass()
{
    RunPass(&TFileTypeRegistrar::InstallFileType);
    QString error;
    // A failed desktop entry is logged only; Run still returns 0.
    if (!TDesktopEntry(FInstallation).Install(&error))
        qCWarning(lcLauncher).noquote() << "No desktop entry was written:" << error;
}

void TLauncher::OldVerbPass()
{
    RunPass(&TFileTypeRegistrar::RemoveOldVerb);
}

void TLauncher::UninstallPass()
{
    RunPass(&TFileTypeRegistrar::UninstallFileType);
    // The registry pass comes first, then the desktop defaults, then the desktop entry itself is
    // removed.
    TFileTypeHandler(FHives, FInstallation).RestoreDesktopDefaults();
    TDesktopEntry(FInstallation).Uninstall();
}

void TLauncher::IconRepairPass()
{
    RunPass(&TFileTypeRegistrar::FixFileTypeIcon);
}

} // namespace orv
