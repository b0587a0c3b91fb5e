#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {

/// A small HTTP server on a free loopback port for the faults nginx cannot make. Each connection
/// answers one request and closes:
/// - "/stall.jpg": headers and 1000 bytes of a 100000-byte picture, then nothing for 60 s;
/// - "/loop": a redirect to itself, for ever;
/// - "/huge.html": a picture link, then 50 MB of nested elements;
/// - "/nolength.jpg": a picture without Content-Length (HEAD gives none either), 20000 bytes;
/// - anything else: 404.
/// It stops with the object; no connection waits longer than 60 s.
class TFaultServer {
public:
    TFaultServer();
    ~TFaultServer();

    bool IsListening() const { return FListener >= 0; }
    QString BaseUrl() const;
    /// Requests served so far.
    int RequestCount() const { return FRequests; }

private:
    void AcceptLoop();
    void Serve(int connection);
    bool Send(int connection, const QByteArray& bytes) const;

    int FListener = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStopping = false;
    std::atomic<int> FRequests = 0;
    std::thread FAcceptThread;
    std::mutex FLock;
    std::vector<std::thread> FConnections;
};

} // namespace orv
