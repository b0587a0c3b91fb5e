#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace orv {

/// The running main program's end of the hand-off channel: a local socket in the user's runtime
/// folder (only this user may connect) that answers who is there, takes execute commands for
/// its service and topic, and copy-data payloads, and replies once each has been handled.
class THandOffServer : public QObject {
    Q_OBJECT

public:
    /// className and programPath are what the handshake answers.
    THandOffServer(const QString& lockName, const QString& className, const QString& programPath,
                   QObject* parent = nullptr);

    static const char* const Service;
    static const char* const Topic;

    /// Starts listening; call only while holding the installation's instance lock, since a socket
    /// left by a crashed instance is removed first.
    bool Listen();
    QString SocketPath() const;

signals:
    /// An execute command for our service and topic, split into lines. The client waits until
    /// the connected slots return.
    void ExecuteReceived(const QStringList& lines);
    void CopyDataReceived(const QByteArray& payload);

private:
    void AcceptConnections();
    void Serve(class QLocalSocket* socket);

    QLocalServer FServer;
    QString FLockName;
    QString FClassName;
    QString FProgramPath;
};

/// Splits an execute text into the lines the handler receives (CR LF, LF or CR).
QStringList SplitCommandLines(const QString& text);

} // namespace orv
