#pragma once

#include <QString>

namespace orv {

/// The lock that lets one main program run per installation: an advisory lock on a file in the
/// user's runtime folder, held until the object is destroyed (or the process ends).
class TInstanceLock {
public:
    explicit TInstanceLock(const QString& lockName);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    /// True when this process holds the lock; false when another instance holds it or the lock
    /// file could not be made (treated alike by the entry).
    bool Acquired() const { return FFd >= 0; }
    const QString& LockName() const { return FLockName; }
    /// Why the lock file could not be made; empty when it was made (held by us or by another).
    const QString& ErrorText() const { return FErrorText; }

private:
    QString FLockName;
    QString FErrorText;
    int FFd = -1;
};

} // namespace orv
