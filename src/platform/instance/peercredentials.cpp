/*
 * Asks the kernel (SO_PEERCRED) for the uid of a local socket's peer and compares it with this
 * process's real uid; a failed query answers false.
 */
#include "platform/instance/peercredentials.h"

#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace orv {

bool PeerIsThisUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace orv
