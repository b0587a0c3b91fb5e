#include "core/mainwindowfinder.h"

#include "platform/instance/handoffclient.h"
#include "platform/instance/instancenames.h"

namespace orv {

bool FindMainWindow(const QString& mainAppPath)
{
    if (mainAppPath.isEmpty())
        return false;
    const std::optional<THandOffPeer> peer = THandOffClient(InstanceLockName(mainAppPath)).Probe();
    return peer && peer->ClassName == QLatin1String(MainWindowClassName) && peer->ProgramPath == mainAppPath;
}

} // namespace orv
