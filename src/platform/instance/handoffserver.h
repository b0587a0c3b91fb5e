#pragma once

#include <QByteArrayList>
#include <QLocalServer>
#include <QObject>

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
    QString SocketPath() const;

signals:
    /// An execute command for our service and topic, split into lines. The client waits until
    /// the connected slots return.
    void ExecuteReceived(const QByteArrayList& lines);
    void CopyDataReceived(const QByteArray& payload);

private:
    void AcceptConnections();
    void Serve(class QLocalSocket* socket);

    QLocalServer FServer;
    QString FLockName;
    QString FClassName;
    QByteArray FProgramPath;
};

/// Splits an execute text into the lines the handler receives (CR LF, LF or CR).
QByteArrayList SplitCommandLines(const QByteArray& text);

} // namespace orv
