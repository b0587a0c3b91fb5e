/*
 * Probes the hand-off channel named from the main program's encoded path, and accepts only a peer
 * that answers with the main window's class and that same path.
 */
#include "core/mainwindowfinder.h"

#include "core/nativefilename.h"
#include "platform/instance/handoffclient.h"
#include "platform/instance/instancenames.h"

namespace orv {

bool FindMainWindow(const QString& mainAppPath, int timeoutMs)
{
    if (mainAppPath.isEmpty())
        return false;
    // The byte form both names the channel and is compared with the peer's path, so a path that is
    // not valid UTF-8 still matches exactly.
    const QByteArray path = EncodeFileName(mainAppPath);
    const std::optional<THandOffPeer> peer = THandOffClient(InstanceLockName(path)).Probe(timeoutMs);
    return peer && peer->ClassName == QLatin1String(MainWindowClassName) && peer->ProgramPath == path;
}

} // namespace orv
