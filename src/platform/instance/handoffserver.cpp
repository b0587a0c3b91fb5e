/*
 * Serves the hand-off channel of the running program. Each accepted connection is checked for the
 * same user, then handled in Serve. Serve keeps a per-socket buffer of partial frames and answers
 * Hello with the identity, Execute and CopyData by emitting signals and then replying Done, and
 * anything else with Refused. HoldReply, called from an ExecuteReceived slot, moves the reply into
 * FHeld until ReleaseHeldReplies sends it.
 */
#include "platform/instance/handoffserver.h"

#include "platform/instance/handoffmessage.h"
#include "platform/instance/instancenames.h"
#include "platform/instance/peercredentials.h"

#include <QLocalSocket>

namespace orv {

const char* const THandOffServer::Service = "OrvView4";
const char* const THandOffServer::Topic = "OWM_Main";

namespace {

void Reply(QLocalSocket& socket, THandOffKind kind, const QByteArray& body = {})
{
    socket.write(EncodeHandOffMessage({kind, body}));
    socket.flush();
}

} // namespace

QByteArrayList SplitCommandLines(const QByteArray& text)
{
    if (text.isEmpty())
        return {};
    // The list starts with one empty line, so text with no line break gives one line. For example,
    // "a\r\nb\n" gives "a", "b" and a trailing empty entry, which the step below drops.
    QByteArrayList lines{QByteArray()};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.append(QByteArray());
        } else {
            lines.last().append(text[i]);
        }
    }
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // a final line break ends the last line, it does not add one
    return lines;
}

THandOffServer::THandOffServer(const QString& lockName, const QString& className, const QByteArray& programPath,
                               QObject* parent)
    : QObject(parent), FLockName(lockName), FClassName(className), FProgramPath(programPath)
{
    // Restricts the socket file to this user, on top of the peer check in AcceptConnections.
    FServer.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&FServer, &QLocalServer::newConnection, this, &THandOffServer::AcceptConnections);
}

QString THandOffServer::SocketPath() const
{
    return InstanceSocketPath(FLockName);
}

bool THandOffServer::Listen()
{
    const QString path = SocketPath();
    if (path.isEmpty())
        return false;
    // Removes a leftover socket file; listen would fail on it otherwise.
    QLocalServer::removeServer(path);
    return FServer.listen(path);
}

void THandOffServer::Close()
{
    FServer.close();
}

void THandOffServer::HoldReply()
{
    // Has effect only while an Execute handler runs; called at any other time it leaves nothing
    // held.
    FHoldServing = FServing != nullptr;
}

void THandOffServer::ReleaseHeldReplies()
{
    for (const QPointer<QLocalSocket>& socket : std::as_const(FHeld)) {
        if (!socket)
            continue;
        Reply(*socket, THandOffKind::Done);
        socket->waitForBytesWritten(1000);
    }
    FHeld.clear();
}

void THandOffServer::AcceptConnections()
{
    while (QLocalSocket* socket = FServer.nextPendingConnection()) {
        // Made before the credential check, so a socket is deleted once it disconnects, whichever
        // path it takes.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
        // Bytes that arrived before the readyRead connection was made would otherwise sit unread
        // until more came.
        if (socket->bytesAvailable() > 0)
            Serve(socket);
    }
}

void THandOffServer::Serve(QLocalSocket* socket)
{
    QPointer<QLocalSocket> guard(socket);
    // Joins the unfinished frame left by the previous call with the new bytes, so a frame split
    // across reads is still parsed whole.
    QByteArray buffer = socket->property("orvPending").toByteArray() + socket->readAll();
    for (;;) {
        bool malformed = false;
        std::optional<THandOffMessage> message = TakeHandOffMessage(buffer, &malformed);
        if (malformed) {
            socket->abort();
            return;
        }
        if (!message)
            break;
        switch (message->Kind) {
        case THandOffKind::Hello:
            Reply(*socket, THandOffKind::Identity, FClassName.toUtf8() + '\n' + FProgramPath);
            break;
        case THandOffKind::Execute: {
            const QList<QByteArray> parts = message->Body.split('\0');
            // A command holding a NUL splits into more than three parts and is refused.
            if (parts.size() != 3 || parts[0] != Service || parts[1] != Topic) {
                Reply(*socket, THandOffKind::Refused, "unknown service or topic");
                break;
            }
            // Set around the emit so that HoldReply can tell it runs inside this request's
            // handlers.
            FServing = socket;
            FHoldServing = false;
            emit ExecuteReceived(SplitCommandLines(parts[2]));
            FServing = nullptr;
            // The guard is checked because a handler may have deleted the socket; a held reply
            // goes out later from ReleaseHeldReplies.
            if (guard && FHoldServing)
                FHeld << guard;
            else if (guard)
                Reply(*socket, THandOffKind::Done);
            break;
        }
        case THandOffKind::CopyData:
            emit CopyDataReceived(message->Body);
            if (guard)
                Reply(*socket, THandOffKind::Done);
            break;
        default:
            Reply(*socket, THandOffKind::Refused, "unknown request");
            break;
        }
        if (!guard)
            return; // a handler closed the program's end meanwhile
    }
    // Keeps a partial frame for the next readyRead.
    socket->setProperty("orvPending", buffer);
}

} // namespace orv

// Its meta-object here rather than in the library's shared moc unit, so programs that serve no
// hand-off do not load the network library at start.
#include "moc_handoffserver.cpp"
