#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace orv {

/// Who answered on an installation's hand-off channel.
struct THandOffPeer {
    QString ClassName;
    QByteArray ProgramPath; ///< the path's exact bytes
};

/// A second start's end of the hand-off channel. Every call blocks until the running program has
/// replied, or the timeout passes. Nothing is sent to a channel whose program runs as another
/// user.
class THandOffClient {
public:
    explicit THandOffClient(const QString& lockName);

    /// Connects and asks who is there; nullopt when nothing answers within timeoutMs (connecting
    /// and the answer together).
    std::optional<THandOffPeer> Probe(int timeoutMs = 1000) const;
    /// Sends an execute command for service and topic and waits until it has been handled. The
    /// command goes as given: a file name in it keeps its exact bytes (EncodeFileName).
    /// With startProgram set and no answer on the first try, starts that program once and
    /// tries again while it comes up.
    bool Execute(const QString& service, const QString& topic, const QByteArray& command,
                 const QString& startProgram = {}, int replyTimeoutMs = 120000) const;
    bool SendCopyData(const QByteArray& payload, int replyTimeoutMs = 120000) const;

private:
    bool Request(char kind, const QByteArray& body, const QString& startProgram, int replyTimeoutMs) const;
    QString FLockName;
};

} // namespace orv
