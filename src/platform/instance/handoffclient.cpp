#include "platform/instance/handoffclient.h"

#include "platform/instance/handoffmessage.h"
#include "platform/instance/instancenames.h"
#include "platform/instance/peercredentials.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

namespace orv {

namespace {

// How long a program that was just started may take to open its channel.
constexpr int StartupWaitMs = 10000;

// Connects to a channel of this user's only; a socket another user's program listens on (in a
// runtime folder that is not private after all) gets nothing.
bool Connect(QLocalSocket& socket, const QString& path, int timeoutMs)
{
    if (path.isEmpty())
        return false;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (PeerIsThisUser(socket))
        return true;
    socket.abort();
    return false;
}

bool Send(QLocalSocket& socket, THandOffKind kind, const QByteArray& body, int timeoutMs = 5000)
{
    socket.write(EncodeHandOffMessage({kind, body}));
    return socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
}

int RemainingMs(const QDeadlineTimer& deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

THandOffClient::THandOffClient(const QString& lockName) : FLockName(lockName) {}

std::optional<THandOffPeer> THandOffClient::Probe(int timeoutMs) const
{
    // One deadline for the whole exchange: a stopped program accepts the connection and then
    // never answers.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    if (!Connect(socket, InstanceSocketPath(FLockName), timeoutMs)
        || !Send(socket, THandOffKind::Hello, {}, RemainingMs(deadline)))
        return std::nullopt;
    const std::optional<THandOffMessage> reply = ReadHandOffMessage(socket, RemainingMs(deadline));
    if (!reply || reply->Kind != THandOffKind::Identity)
        return std::nullopt;
    const qsizetype newline = reply->Body.indexOf('\n');
    if (newline < 0)
        return std::nullopt;
    return THandOffPeer{QString::fromUtf8(reply->Body.left(newline)), reply->Body.mid(newline + 1)};
}

bool THandOffClient::Execute(const QString& service, const QString& topic, const QByteArray& command,
                             const QString& startProgram, int replyTimeoutMs) const
{
    const QByteArray body = service.toUtf8() + '\0' + topic.toUtf8() + '\0' + command;
    return Request(char(THandOffKind::Execute), body, startProgram, replyTimeoutMs);
}

bool THandOffClient::SendCopyData(const QByteArray& payload, int replyTimeoutMs) const
{
    return Request(char(THandOffKind::CopyData), payload, {}, replyTimeoutMs);
}

bool THandOffClient::Request(char kind, const QByteArray& body, const QString& startProgram, int replyTimeoutMs) const
{
    if (body.size() > MaxHandOffBody)
        return false;
    const QString path = InstanceSocketPath(FLockName);
    if (path.isEmpty())
        return false; // no private runtime folder, so no program listens either
    QLocalSocket socket;
    bool connected = Connect(socket, path, 1000);
    if (!connected && !startProgram.isEmpty() && QProcess::startDetached(startProgram, {})) {
        const QDeadlineTimer deadline(StartupWaitMs);
        while (!connected && !deadline.hasExpired()) {
            QThread::msleep(100);
            connected = Connect(socket, path, 500);
        }
    }
    if (!connected || !Send(socket, THandOffKind(kind), body))
        return false;
    const std::optional<THandOffMessage> reply = ReadHandOffMessage(socket, replyTimeoutMs);
    return reply && reply->Kind == THandOffKind::Done;
}

} // namespace orv
