#pragma once

#include "platform/registry/hivefile.h"

#include <QString>

namespace orv {

/// The two registry roots of one user, each a hive file in the given folder. Built once by main()
/// (or by a test with a folder of its own) and passed to whatever reads or writes the registry.
class TRegistryHives {
public:
    explicit TRegistryHives(const QString& folder);

    const QString& Folder() const { return FFolder; }
    THiveFile& Hive(TRegRoot root) { return root == TRegRoot::CurrentUser ? FCurrentUser : FClassesRoot; }

    /// Remembers why a write failed; the first reason since the last TakeWriteFailure is kept, so
    /// that a run of failing writes is reported to the user once.
    void NoteWriteFailure(const QString& reason);
    /// The reason noted since the last call (empty when every write succeeded), and forgets it.
    QString TakeWriteFailure();

private:
    QString FFolder;
    QString FWriteFailure;
    THiveFile FCurrentUser;
    THiveFile FClassesRoot;
};

} // namespace orv
