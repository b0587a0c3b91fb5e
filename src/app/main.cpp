#include "core/filereplace.h"
#include "core/filetypes.h"
#include "core/mainwindowfinder.h"
#include "core/nativefilename.h"
#include "core/settingsstore.h"
#include "platform/configfolder.h"
#include "platform/dataprotector.h"
#include "platform/instance/handoffserver.h"
#include "platform/process/terminationsignals.h"
#include "platform/registry/registryhives.h"
#include "viewer/dialogprompter.h"
#include "viewer/helpdlg.h"
#include "viewer/mainowform.h"
#include "viewer/notificationdlg.h"
#include "viewer/programentry.h"
#include "viewer/startupwork.h"
#include "web/sitefile.h"
#include "widgets/toolicons.h"

#include <QApplication>
#include <QTimer>

using namespace orv;

namespace {

constexpr int LockRetryMs = 500;

} // namespace

int main(int argc, char* argv[])
{
    IgnoreFileSizeSignal(); // a save past the file-size limit is reported, not fatal
    const QStringList arguments = DecodeArguments(argc, argv); // a path keeps its exact bytes
    const QString mainAppPath = GetMainAppPath();
    TProgramEntry entry(mainAppPath, [&](int timeoutMs) { return FindMainWindow(mainAppPath, timeoutMs); });
    switch (entry.DecideRole(arguments)) {
    case TProgramEntry::TRole::ExitAtOnce:
        return 0;
    case TProgramEntry::TRole::SecondInstance: {
        QCoreApplication handOff(argc, argv); // no window, so no display needed
        entry.HandOver(arguments);
        return 0;
    }
    case TProgramEntry::TRole::FirstInstance:
        break;
    }

    // The mini browser's web engine shares the window's GL contexts; set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvella 4"));
    QApplication::setOrganizationName(QStringLiteral("Kestrine"));
    SetUpToolIcons(); // before any icon is looked up: Qt reads the themes once

    // The services every window is handed; nothing reaches for a global.
    const QString configFolder = ConfigFolder();
    TRegistryHives hives(configFolder);
    TSettingsStore settings(hives);
    TDataProtector protector(configFolder + QStringLiteral("/user.key"));

    THelpDlg helpDlg;
    TNotificationDlg notificationDlg(settings);
    TDialogPrompter prompter(helpDlg, notificationDlg);
    TSiteFile sites(TSiteFile::DefaultPath(), protector);
    TMainOWForm window(settings, prompter, mainAppPath);
    window.SetUpWeb(sites);

    THandOffServer handOff(entry.LockName(), QLatin1String(MainWindowClassName), EncodeFileName(mainAppPath));
    // A start beside a program that still held the lock (one that was ending, or stopped) takes
    // it over once it is free, so the next start finds this window.
    QTimer lockRetry;
    QObject::connect(&lockRetry, &QTimer::timeout, &handOff, [&] {
        if (entry.TryTakeLock()) {
            lockRetry.stop();
            handOff.Listen();
        }
    });
    if (entry.HoldsLock())
        handOff.Listen();
    else
        lockRetry.start(LockRetryMs);
    window.StartUp().ServeHandOff(handOff);

    // A logout or `kill` closes as the user would, but asks nothing: an unsaved edit is kept.
    TTerminationSignals termination;
    QObject::connect(&termination, &TTerminationSignals::Received, &window, [&window] {
        window.CloseUnattended();
        QCoreApplication::quit(); // also ends the loop of a dialog that was open
    });

    window.show();
    window.StartUp().Start(arguments);
    const int exitCode = app.exec();
    // Closed: no new start may hand anything to this program now, the next one may take over, and
    // an "EXIT" learns only now that it has been carried out.
    lockRetry.stop();
    handOff.Close();
    entry.ReleaseLock();
    handOff.ReleaseHeldReplies();
    return exitCode;
}
