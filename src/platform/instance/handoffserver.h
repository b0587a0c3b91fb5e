#pragma once

#include <QByteArrayList>
#include <QLocalServer>
#include <QObject>
#include <QPointer>

class QLocalSocket;

namespace orv {

/// The running main program's end of the hand-off channel: a local socket in the user's runtime
/// folder (only this user may connect) that answers who is there, takes execute commands for
/// its service and topic, and copy-data payloads, and replies once each has been handled.
/// Commands stay bytes here: a file name in them is the file system's exact bytes, which only the
/// receiver decodes (with DecodeFileName).
class THandOffServer : public QObject {
    Q_OBJECT

public:
    /// className and programPath (the path's exact bytes) are what the handshake answers.
    THandOffServer(const QString& lockName, const QString& className, const QByteArray& programPath,
                   QObject* parent = nullptr);

    static const char* const Service;
    static const char* const Topic;

    /// Starts listening; call only while holding the installation's instance lock, since a socket
    /// left by a crashed instance is removed first. False without a usable runtime folder.
    bool Listen();
    /// Stops taking new connections; those already made are still answered.
    void Close();
    QString SocketPath() const;

    /// Called from a slot connected directly to ExecuteReceived: the request's reply waits until
    /// ReleaseHeldReplies, so its sender learns when the command has been carried out rather
    /// than received (EXIT is done once the program has let go of its lock).
    void HoldReply();
    /// Sends the replies that HoldReply kept back.
    void ReleaseHeldReplies();

signals:
    /// An execute command for our service and topic, split into lines. The client waits until
    /// the connected slots return.
    void ExecuteReceived(const QByteArrayList& lines);
    void CopyDataReceived(const QByteArray& payload);

private:
    void AcceptConnections();
    void Serve(class QLocalSocket* socket);

    QLocalServer FServer;
    QLocalSocket* FServing = nullptr; ///< the request whose handlers run now
    bool FHoldServing = false;
    QList<QPointer<QLocalSocket>> FHeld;
    QString FLockName;
    QString FClassName;
    QByteArray FProgramPath;
};

/// Splits an execute text into the lines the handler receives (CR LF, LF or CR).
QByteArrayList SplitCommandLines(const QByteArray& text);

} // namespace orv
