#include "platform/instance/handoffclient.h"

#include "platform/instance/handoffmessage.h"
#include "platform/instance/instancenames.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

namespace orv {

namespace {

// How long a program that was just started may take to open its channel.
constexpr int StartupWaitMs = 10000;

bool Connect(QLocalSocket& socket, const QString& path, int timeoutMs)
{
    socket.connectToServer(path);
    return socket.waitForConnected(timeoutMs);
}

bool Send(QLocalSocket& socket, THandOffKind kind, const QByteArray& body)
{
    socket.write(EncodeHandOffMessage({kind, body}));
    return socket.waitForBytesWritten(5000) || socket.bytesToWrite() == 0;
}

} // namespace

THandOffClient::THandOffClient(const QString& lockName) : FLockName(lockName) {}

std::optional<THandOffPeer> THandOffClient::Probe(int timeoutMs) const
{
    QLocalSocket socket;
    if (!Connect(socket, InstanceSocketPath(FLockName), timeoutMs) || !Send(socket, THandOffKind::Hello, {}))
        return std::nullopt;
    const std::optional<THandOffMessage> reply = ReadHandOffMessage(socket, timeoutMs);
    if (!reply || reply->Kind != THandOffKind::Identity)
        return std::nullopt;
    const QString text = QString::fromUtf8(reply->Body);
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    if (newline < 0)
        return std::nullopt;
    return THandOffPeer{text.left(newline), text.mid(newline + 1)};
}

bool THandOffClient::Execute(const QString& service, const QString& topic, const QString& command,
                             const QString& startProgram, int replyTimeoutMs) const
{
    const QByteArray body = service.toUtf8() + '\0' + topic.toUtf8() + '\0' + command.toUtf8();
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
