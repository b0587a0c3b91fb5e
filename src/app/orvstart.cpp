// The launcher: registers, repairs or removes the picture types, or starts the main program.

#include "core/nativefilename.h"
#include "launcher/installation.h"
#include "launcher/launcher.h"
#include "platform/configfolder.h"
#include "platform/registry/registryhives.h"
#include "platform/shell/detachedstart.h"

#include <QCoreApplication>

using namespace orv;

int main(int argc, char* argv[])
{
    const QStringList arguments = DecodeArguments(argc, argv);
    const QString launcherFile = DecodeFileName(argv[0]);
    QCoreApplication app(argc, argv); // the image plugins read the document icon

    TRegistryHives hives(ConfigFolder());
    TLauncher launcher(hives, TInstallation::OfRunningProgram(), [](const QString& program, const QStringList& parameters) {
        QByteArrayList encoded;
        for (const QString& parameter : parameters)
            encoded << EncodeFileName(parameter);
        StartDetached(EncodeFileName(program), encoded);
    });
    return launcher.Run(launcherFile, arguments);
}
