#pragma once

#include <QByteArray>
#include <QString>

namespace orv {

/// Puts bytes in place of the file at path (by its exact bytes), or creates it. The bytes are
/// written in full to a new file beside it, synced to disk, given the old file's permissions and
/// owner, and only then renamed over it: a write that fails (a full disk, a read-only folder)
/// leaves the old file as it was and returns false with the reason in errorText. A symbolic link
/// is followed, so the file it points to is the one replaced. created (may be null) tells whether
/// the new file could be made at all (a missing folder, a directory in the way).
bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* errorText = nullptr,
                         bool* created = nullptr);

/// Makes a write past the file-size limit (RLIMIT_FSIZE) fail with EFBIG instead of killing the
/// process with SIGXFSZ, so a save can report it and remove its temporary file. Called once at
/// program start, before any thread is made.
void IgnoreFileSizeSignal();

} // namespace orv
