/*
 * Turns SIGTERM, SIGINT and SIGHUP into one-byte writes on a process-wide non-blocking pipe. A
 * QSocketNotifier watches the pipe's read end, and Drain then empties it in the event loop and
 * emits Received. Only an instance that finds no pipe open installs the handlers, and its
 * destructor restores the default actions before closing the pipe.
 */
#include "platform/process/terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};
int SignalPipe[2] = {-1, -1};

extern "C" void WriteSignalToPipe(int signalNumber)
{
    // A handler can interrupt code between a failing call and its errno check, so errno is put
    // back afterwards.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1); // a full pipe already holds one
    errno = savedErrno;
}

void SetSignalHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent)
{
    // An open pipe means another instance already holds the handlers; this one then stays
    // inactive.
    if (SignalPipe[0] >= 0 || ::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::Drain);
    for (int signalNumber : HandledSignals)
        SetSignalHandler(signalNumber, WriteSignalToPipe);
}

TTerminationSignals::~TTerminationSignals()
{
    if (!FNotifier)
        return;
    for (int signalNumber : HandledSignals)
        SetSignalHandler(signalNumber, SIG_DFL);
    delete FNotifier;
    ::close(SignalPipe[0]);
    ::close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}

void TTerminationSignals::Drain()
{
    unsigned char bytes[16];
    int first = 0;
    ssize_t count;
    while ((count = ::read(SignalPipe[0], bytes, sizeof bytes)) > 0)
        if (first == 0)
            first = bytes[0];
    // No signal number is 0, so first stays 0 only when nothing was read.
    if (first != 0)
        emit Received(first);
}

} // namespace orv

#include "moc_terminationsignals.cpp"
