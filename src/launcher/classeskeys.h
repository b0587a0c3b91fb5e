#pragma once

#include "platform/registry/registry.h"

#include <QString>

namespace orv {

// The file-type keys under HKEY_CLASSES_ROOT that both programs read, and the two ways every step
// touches them: a key's default value read without creating anything, and written with creation.
// A raise may leave the accessor's key open; harmless, since every path here starts at the root.

inline constexpr const char* BrowseVerb = "Browse";
/// The verb when the file type already has a "Browse" of another program.
inline constexpr const char* OwnVerb = "browse.orv";
inline constexpr const char* OwnVerbText = "Browse with Orvella";
/// The verb key name of earlier versions, removed by the old-verb pass.
inline constexpr const char* OldVerb = "Browse with Orvella";

/// "\" and the names joined by backslashes: a key path from the root.
QString ClassesKey(const QString& first, const QString& second = {}, const QString& third = {},
                   const QString& fourth = {});

/// The key's default value: opened without creating it, empty when it does not open.
QString ReadKeyText(TRegistry& classes, const QString& key);

/// Opens the key creating it and its parents, writes text as its default value, closes it.
/// Raises TRegistryError when the key cannot be made or written.
void WriteKeyText(TRegistry& classes, const QString& key, const QString& text);

/// Opens the key without creating it and, when its default value is `expected`, writes
/// `replacement`. Raises TRegistryError when that write fails.
void ReplaceKeyTextIf(TRegistry& classes, const QString& key, const QString& expected, const QString& replacement);

/// The file-type identifier that the extension's key names (empty when none).
QString ReadProgId(TRegistry& classes, const QString& ext);

/// The command of a verb of the file type.
QString ReadVerbCommand(TRegistry& classes, const QString& progId, const QString& verb);

} // namespace orv
