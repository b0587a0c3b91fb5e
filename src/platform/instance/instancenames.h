#pragma once

#include <QByteArray>
#include <QString>

namespace orv {

/// The name of an installation's instance lock, made from the exact bytes of the main program's
/// path: the path lower-cased, with every "/" (and ":" or "\") turned into "_", then "-" and a
/// short hash of the bytes ("/opt/Orvella/OrvView4" gives "_opt_orvella_orvview4-" and 16 hex
/// digits). The readable part alone would give "/opt/Orv" and "/opt/orv", or "/a_b" and "/a/b",
/// one lock; the hash keeps every folder apart.
QString InstanceLockName(const QByteArray& mainAppPath);

/// The per-user folder of the lock file and socket: $XDG_RUNTIME_DIR, else a private folder
/// (mode 0700) under the temporary folder named after the user id, made when missing. Empty when
/// that folder exists but is not a folder of this user's alone (another owner, a looser mode, a
/// symbolic link): it is never used then, and errorText says why.
QString InstanceRuntimeFolder(QString* errorText = nullptr);

/// The local socket's full path for a lock name; long names are shortened with a hash so the
/// path fits a socket address. Empty when there is no usable runtime folder.
QString InstanceSocketPath(const QString& lockName, QString* errorText = nullptr);
QString InstanceLockPath(const QString& lockName, QString* errorText = nullptr);

} // namespace orv
