/*
 * Runs a bare HTTP/1.1 server on a kernel-chosen loopback port for tests that need broken answers.
 * The constructor binds and listens, then starts an accept thread that polls every 20 ms and gives
 * each accepted socket its own thread. That thread reads one request, answers by path in Serve and
 * closes the socket. FStopping, set by the destructor, ends every loop within about one poll
 * period; the accept thread and then all connection threads are then joined. FRequests counts
 * requests across threads.
 */
#include "faultserver.h"

#include <QElapsedTimer>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr int StallSeconds = 60;

QByteArray Headers(const char* status, const QByteArray& extra)
{
    // Connection: close and the final blank line end the header block; each header in extra must
    // bring its own CRLF.
    return QByteArray("HTTP/1.1 ") + status + "\r\nConnection: close\r\n" + extra + "\r\n";
}

} // namespace

TFaultServer::TFaultServer()
{
    FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // Port 0 is left in sin_port, so bind picks a free port and getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (FListener < 0 || bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(FListener, 16) != 0 || getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (FListener >= 0)
            close(FListener);
        // On any failure FListener stays -1, which IsListening reports, and no thread is started.
        FListener = -1;
        return;
    }
    FPort = ntohs(address.sin_port);
    FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TFaultServer::~TFaultServer()
{
    // The accept thread is joined before the connection list, so nothing is added to FConnections
    // while the list is joined.
    FStopping = true;
    if (FAcceptThread.joinable())
        FAcceptThread.join();
    for (std::thread& connection : FConnections)
        connection.join();
    if (FListener >= 0)
        close(FListener);
}

QString TFaultServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FPort);
}

void TFaultServer::AcceptLoop()
{
    while (!FStopping) {
        pollfd waiting {FListener, POLLIN, 0};
        // The short timeout means FStopping is checked about every 20 ms.
        if (poll(&waiting, 1, 20) <= 0)
            continue;
        const int connection = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        std::lock_guard<std::mutex> locker(FLock);
        FConnections.emplace_back([this, connection] {
            Serve(connection);
            close(connection);
        });
    }
}

bool TFaultServer::Send(int connection, const QByteArray& bytes) const
{
    qsizetype sent = 0;
    while (sent < bytes.size() && !FStopping) {
        pollfd writable {connection, POLLOUT, 0};
        if (poll(&writable, 1, 20) <= 0)
            continue;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
        const ssize_t written = send(connection, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += written;
    }
    return sent == bytes.size();
}

void TFaultServer::Serve(int connection)
{
    QByteArray request;
    QElapsedTimer clock;
    clock.start();
    // Reads until the blank line after the headers, 16384 bytes or 5 s; a request that hits one of
    // the limits is still answered from what arrived.
    while (!request.contains("\r\n\r\n") && request.size() < 16384 && !FStopping && clock.elapsed() < 5000) {
        pollfd readable {connection, POLLIN, 0};
        if (poll(&readable, 1, 20) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        request.append(buffer, got);
    }
    ++FRequests;
    // Method and path are the first two words of the request line; value() gives an empty array
    // when a word is absent, which falls through to 404.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray method = words.value(0);
    const QByteArray path = words.value(1);
    const bool head = method == "HEAD";

    if (path == "/stall.jpg") {
        if (!Send(connection, Headers("200 OK", "Content-Type: image/jpeg\r\nContent-Length: 100000\r\n"))
            || head || !Send(connection, QByteArray(1000, 'x')))
            return;
        QElapsedTimer stall;
        stall.start();
        while (!FStopping && stall.elapsed() < StallSeconds * 1000) {
            // Readable here means data or the client's close; a recv of 0 or less ends the stall
            // early.
            pollfd closed {connection, POLLIN, 0};
            if (poll(&closed, 1, 20) > 0) {
                char buffer[256];
                if (recv(connection, buffer, sizeof buffer, 0) <= 0)
                    return;   // the client went away
            }
        }
    } else if (path == "/loop") {
        Send(connection, Headers("302 Found", "Location: /loop\r\nContent-Length: 0\r\n"));
    } else if (path == "/huge.html") {
        if (!Send(connection, Headers("200 OK", "Content-Type: text/html\r\n")) || head
            || !Send(connection, "<html><body><img src=\"first.jpg\">"))
            return;
        const QByteArray chunk = QByteArray("<div>").repeated(200000);
        for (qsizetype sent = 0; sent < 50LL * 1024 * 1024 && !FStopping; sent += chunk.size())
            if (!Send(connection, chunk))
                return;
    } else if (path == "/nolength.jpg") {
        if (!Send(connection, Headers("200 OK", "Content-Type: image/jpeg\r\n")) || head)
            return;
        Send(connection, QByteArray(20000, 'j'));
    } else {
        Send(connection, Headers("404 Not Found", "Content-Type: text/html\r\nContent-Length: 0\r\n"));
    }
}

} // namespace orv
