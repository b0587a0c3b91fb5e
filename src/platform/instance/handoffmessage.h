#pragma once

#include <QByteArray>
#include <optional>

class QLocalSocket;

namespace orv {

/// The frames of the hand-off channel: a 4-byte big-endian length, a type byte, the body.
enum class THandOffKind : char {
    Hello = 'H',    ///< client asks who is there
    Identity = 'I', ///< server answers: class name, a newline, program path
    Execute = 'E',  ///< service, NUL, topic, NUL, command text
    CopyData = 'C', ///< payload bytes
    Done = 'D',     ///< the server has finished the request
    Refused = 'F',  ///< the server did not take the request
};

struct THandOffMessage {
    THandOffKind Kind;
    QByteArray Body;
};

/// Larger frames are refused: nothing the channel carries comes near it.
inline constexpr int MaxHandOffBody = 1 << 20;

QByteArray EncodeHandOffMessage(const THandOffMessage& message);

/// Takes one whole frame off the front of buffer; nullopt when it is not complete yet.
/// Sets malformed for a frame that can never be valid.
std::optional<THandOffMessage> TakeHandOffMessage(QByteArray& buffer, bool* malformed);

/// Blocking read of one frame, for the client side.
std::optional<THandOffMessage> ReadHandOffMessage(QLocalSocket& socket, int timeoutMs);

} // namespace orv
