#include "core/settingsstore.h"
#include "platform/configfolder.h"
#include "platform/dataprotector.h"
#include "platform/registry/registryhives.h"
#include "widgets/messageboxprompter.h"

#include <QApplication>
#include <QMainWindow>

using namespace orv;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvella 4"));
    QApplication::setOrganizationName(QStringLiteral("Kestrine"));

    // The services every window is handed; nothing reaches for a global.
    const QString configFolder = ConfigFolder();
    TRegistryHives hives(configFolder);
    TSettingsStore settings(hives);
    TDataProtector protector(configFolder + QStringLiteral("/user.key"));

    QMainWindow window;
    TMessageBoxPrompter prompter(&window);
    window.setWindowTitle(QStringLiteral("Orvella by Kestrine"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
