/*
 * Holds the two hive files of one user and one pending write-failure reason shared by every
 * TRegistry built on them.
 */
#include "platform/registry/registryhives.h"

#include <utility>

namespace orv {

TRegistryHives::TRegistryHives(const QString& folder)
    : FFolder(folder),
      FCurrentUser(folder + QLatin1Char('/') + RootName(TRegRoot::CurrentUser) + QStringLiteral(".reg"),
                   TRegRoot::CurrentUser),
      FClassesRoot(folder + QLatin1Char('/') + RootName(TRegRoot::ClassesRoot) + QStringLiteral(".reg"),
                   TRegRoot::ClassesRoot)
{
}

void TRegistryHives::NoteWriteFailure(const QString& reason)
{
    // An empty reason becomes "Unknown error", because an empty FWriteFailure means no failure.
    if (FWriteFailure.isEmpty())
        FWriteFailure = reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}

QString TRegistryHives::TakeWriteFailure()
{
    return std::exchange(FWriteFailure, QString());
}

} // namespace orv
