#pragma once

#include "launcher/installation.h"
#include "platform/registry/registry.h"

#include <QStringList>
#include <functional>

namespace orv {

class TFileTypeRegistrar;

/// The launcher program: no window, no message, exit code 0. Its first argument alone, compared
/// exactly, chooses between registering the picture types, removing or repairing them, and
/// starting the main program with the launcher's command line (whose second start of the
/// main program hands it to a running one).
class TLauncher {
public:
    enum class TAction { StartMainProgram, Install, Uninstall, FixInstall };

    /// Starts a program with arguments, not waiting for it.
    using TStartProgram = std::function<void(const QString& program, const QStringList& arguments)>;

    TLauncher(TRegistryHives& hives, const TInstallation& installation, TStartProgram startProgram);

    static TAction ActionFor(const QStringList& arguments);

    /// launcherFile is the launcher's own file name as started; arguments follow it.
    int Run(const QString& launcherFile, const QStringList& arguments);

    /// Each pass runs one registration over all picture extensions in their order with one
    /// accessor; an error in one extension is passed over. Install and uninstall also write and
    /// remove the desktop entry.
    void InstallPass();
    void OldVerbPass();
    void UninstallPass();
    void IconRepairPass();

private:
    void RunPass(void (TFileTypeRegistrar::*operation)(TRegistry&, const QString&) const);

    TRegistryHives& FHives;
    TInstallation FInstallation;
    TStartProgram FStartProgram;
};

} // namespace orv
