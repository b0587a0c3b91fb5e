#pragma once

#include <QString>

namespace orv {

/// The name of an installation's instance lock, made from the main program's path: lower-cased,
/// with every "/" (and ":" or "\") turned into "_", so two installations in two folders never
/// share one ("/opt/Orvella/OrvView4" gives "_opt_orvella_orvview4").
QString InstanceLockName(const QString& mainAppPath);

/// The per-user folder of the lock file and socket: $XDG_RUNTIME_DIR, else a private folder
/// (mode 0700) under the temporary folder named after the user id.
QString InstanceRuntimeFolder();

/// The local socket's full path for a lock name; long names are shortened with a hash so the
/// path fits a socket address.
QString InstanceSocketPath(const QString& lockName);
QString InstanceLockPath(const QString& lockName);

} // namespace orv
