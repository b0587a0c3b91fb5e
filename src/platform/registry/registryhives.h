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

private:
    QString FFolder;
    THiveFile FCurrentUser;
    THiveFile FClassesRoot;
};

} // namespace orv
