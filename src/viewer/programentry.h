#pragma once

#include "platform/instance/instancelock.h"

#include <QByteArrayList>
#include <QStringList>
#include <functional>
#include <memory>

namespace orv {

/// The main program's entry: one running main program per installation. A first start holds the
/// installation's lock and runs; a second start hands its last argument to the running one over
/// the hand-off channel and ends without a window.
class TProgramEntry {
public:
    enum class TRole {
        FirstInstance,  ///< create the windows and run
        ExitAtOnce,     ///< a first start with "EXIT": end without any window
        SecondInstance  ///< hand the argument over and end
    };

    /// mainAppPath names the installation; findMainWindow asks whether its window answers within
    /// the time it is given.
    TProgramEntry(const QString& mainAppPath, std::function<bool(int timeoutMs)> findMainWindow);

    /// Takes the lock, or looks for the running window up to 20 times, one try per 100 ms, so
    /// the whole search ends after about 2 s even when the running program never answers. A lock
    /// let go meanwhile (a program that was ending) is taken, and the search ends.
    TRole DecideRole(const QStringList& arguments);

    /// Whether this process holds the installation's lock (and so may open the channel).
    bool HoldsLock() const { return FLock && FLock->Acquired(); }
    /// Takes the lock when it is free now; true when this process holds it (then or before).
    /// A start that runs without it keeps trying, so that one program listens again.
    bool TryTakeLock();
    /// Lets go of the lock: the program has closed, and the next start may take over.
    void ReleaseLock() { FLock.reset(); }
    const QString& LockName() const { return FLockName; }

    /// The command a second start sends: the last argument when it is "EXIT", a browser hand-off
    /// (its first field "IE"; a picture named "IE..." is a file), or names an existing file (as an absolute path, since the running program has another
    /// working folder); otherwise empty, which only brings the window forward. Arguments are
    /// file names as DecodeFileName gives them.
    static QString CommandForSecondStart(const QStringList& arguments);

    /// A name from the command line as a full path: a relative one is taken from this process's
    /// working folder, by its bytes (that folder's name need not be valid UTF-8), with "." and
    /// ".." segments resolved as text.
    static QString AbsolutePath(const QString& path);

    /// Sends the command of a second start, a file name in its exact bytes; false when no running
    /// program took it.
    bool HandOver(const QStringList& arguments) const;

    /// The lines of a handed-over command as the running program's handler takes them: a file
    /// name is the same name the second start was given.
    static QStringList ReceivedCommandLines(const QByteArrayList& lines);

private:
    QString FMainAppPath;
    QString FLockName;
    std::function<bool(int timeoutMs)> FFindMainWindow;
    std::unique_ptr<TInstanceLock> FLock;
};

} // namespace orv
