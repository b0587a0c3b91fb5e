#include "viewer/programentry.h"

#include "platform/instance/handoffclient.h"
#include "platform/instance/handoffserver.h"
#include "platform/instance/instancenames.h"

#include <QFileInfo>
#include <QThread>

namespace orv {

namespace {

constexpr int WindowSearchTries = 20;
constexpr int WindowSearchPauseMs = 100;

} // namespace

TProgramEntry::TProgramEntry(const QString& mainAppPath, std::function<bool()> findMainWindow)
    : FMainAppPath(mainAppPath), FLockName(InstanceLockName(mainAppPath)), FFindMainWindow(std::move(findMainWindow))
{
}

TProgramEntry::TRole TProgramEntry::DecideRole(const QStringList& arguments)
{
    FLock = std::make_unique<TInstanceLock>(FLockName);
    if (!FLock->Acquired()) {
        for (int attempt = 0; attempt < WindowSearchTries; ++attempt) {
            if (FFindMainWindow())
                return TRole::SecondInstance;
            QThread::msleep(WindowSearchPauseMs);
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
    if (last == QLatin1String("EXIT") || last.startsWith(QLatin1String("IE")))
        return last;
    const QFileInfo file(last);
    if (file.exists() && !file.isDir())
        return file.absoluteFilePath();
    return {};
}

bool TProgramEntry::HandOver(const QStringList& arguments) const
{
    return THandOffClient(FLockName).Execute(QLatin1String(THandOffServer::Service),
                                             QLatin1String(THandOffServer::Topic),
                                             CommandForSecondStart(arguments), FMainAppPath);
}

} // namespace orv
