/*
 * Frames hand-off messages and takes them apart again: a frame is a big-endian length, a kind byte
 * and the body, and the length counts the kind byte too. The server feeds its own buffer to
 * TakeHandOffMessage, while the client blocks in ReadHandOffMessage.
 */
#include "platform/instance/handoffmessage.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QtEndian>

namespace orv {

QByteArray EncodeHandOffMessage(const THandOffMessage& message)
{
    QByteArray frame(4, '\0');
    // An empty Hello encodes as 00 00 00 01 'H', five bytes in all.
    qToBigEndian<quint32>(quint32(message.Body.size() + 1), frame.data());
    frame.append(char(message.Kind));
    frame.append(message.Body);
    return frame;
}

std::optional<THandOffMessage> TakeHandOffMessage(QByteArray& buffer, bool* malformed)
{
    *malformed = false;
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Zero cannot occur, since the kind byte is always counted, and an oversized length is refused
    // at once rather than waited for.
    if (length == 0 || length > quint32(MaxHandOffBody) + 1) {
        *malformed = true;
        return std::nullopt;
    }
    if (buffer.size() < qsizetype(4 + length))
        return std::nullopt;
    THandOffMessage message{THandOffKind(buffer[4]), buffer.mid(5, length - 1)};
    buffer.remove(0, 4 + length);
    return message;
}

std::optional<THandOffMessage> ReadHandOffMessage(QLocalSocket& socket, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QByteArray buffer;
    for (;;) {
        buffer += socket.readAll();
        bool malformed = false;
        if (std::optional<THandOffMessage> message = TakeHandOffMessage(buffer, &malformed))
            return message;
        if (malformed || deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return std::nullopt;
        // Waits in steps of at most a second, so the deadline and the connection state are checked
        // again after each step.
        socket.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
}

} // namespace orv
