#pragma once

class QLocalSocket;

namespace orv {

/// Whether the process at the other end of a connected local socket runs as this user (the
/// effective user id it had when it connected or listened). Both ends of the hand-off channel
/// check it, so file names never go to, or come from, another user's program.
bool PeerIsThisUser(const QLocalSocket& socket);

} // namespace orv
