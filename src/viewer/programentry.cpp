#include "viewer/programentry.h"

#include "core/browserhandoff.h"
#include "core/nativefilename.h"
#include "platform/instance/handoffclient.h"
#include "platform/instance/handoffserver.h"
#include "platform/instance/instancenames.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <cstdlib>
#include <unistd.h>

namespace orv {

namespace {

constexpr int WindowSearchTries = 20;
constexpr int WindowSearchPauseMs = 100;

} // namespace

QString TProgramEntry::AbsolutePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    char* folder = ::getcwd(nullptr, 0);
    if (!folder)
        return path;
    const QString absolute = DecodeFileName(QByteArray(folder)) + QLatin1Char('/') + path;
    std::free(folder);
    return QDir::cleanPath(absolute); // text only: never touches the file system
}

TProgramEntry::TProgramEntry(const QString& mainAppPath, std::function<bool(int timeoutMs)> findMainWindow)
    : FMainAppPath(mainAppPath), FLockName(InstanceLockName(EncodeFileName(mainAppPath))),
      FFindMainWindow(std::move(findMainWindow))
{
}

bool TProgramEntry::TryTakeLock()
{
    if (!HoldsLock())
        FLock = std::make_unique<TInstanceLock>(FLockName);
    return FLock->Acquired();
}

TProgramEntry::TRole TProgramEntry::DecideRole(const QStringList& arguments)
{
    if (!TryTakeLock()) {
        if (!FLock->ErrorText().isEmpty())
            qWarning().noquote() << FLock->ErrorText() << "Running without the single-instance hand-off.";
        for (int attempt = 0; attempt < WindowSearchTries && !HoldsLock(); ++attempt) {
            // Each try has its 100 ms, waiting for an answer included, so twenty tries take
            // about 2 s whether nothing listens or a stopped program never answers.
            const QDeadlineTimer slot(WindowSearchPauseMs);
            if (FFindMainWindow(int(qMax<qint64>(1, slot.remainingTime()))))
                return TRole::SecondInstance;
            QThread::msleep(ulong(qMax<qint64>(0, slot.remainingTime())));
            TryTakeLock(); // the program that held it has ended meanwhile
        }
        // Nothing answered: run as a first instance beside whatever holds the lock.
    }
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("EXIT"))
        return TRole::ExitAtOnce;
    return TRole::FirstInstance;
}

QString TProgramEntry::CommandForSecondStart(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return {};
    const QString last = arguments.last();
    if (last == QLatin1String("EXIT") || IsBrowserHandOff(last))
        return last;
    if (NativeIsFile(last)) // a folder only brings the window forward
        return AbsolutePath(last);
    return {};
}

bool TProgramEntry::HandOver(const QStringList& arguments) const
{
    return THandOffClient(FLockName).Execute(QLatin1String(THandOffServer::Service),
                                             QLatin1String(THandOffServer::Topic),
                                             EncodeFileName(CommandForSecondStart(arguments)), FMainAppPath);
}

QStringList TProgramEntry::ReceivedCommandLines(const QByteArrayList& lines)
{
    QStringList decoded;
    decoded.reserve(lines.size());
    for (const QByteArray& line : lines)
        decoded << DecodeFileName(line);
    return decoded;
}

} // namespace orv
