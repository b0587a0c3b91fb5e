#include "platform/registry/registryhives.h"

namespace orv {

TRegistryHives::TRegistryHives(const QString& folder)
    : FFolder(folder),
      FCurrentUser(folder + QLatin1Char('/') + RootName(TRegRoot::CurrentUser) + QStringLiteral(".reg"),
                   TRegRoot::CurrentUser),
      FClassesRoot(folder + QLatin1Char('/') + RootName(TRegRoot::ClassesRoot) + QStringLiteral(".reg"),
                   TRegRoot::ClassesRoot)
{
}

} // namespace orv
