#pragma once

#include "platform/registry/hivedata.h"

#include <QString>
#include <functional>
#include <optional>

namespace orv {

/// One root's hive file. Every change is a read-modify-write under an advisory lock with an
/// atomic replace, so two processes never lose each other's values and a process killed while
/// writing leaves the old or the new file. A damaged or truncated file is moved aside with a
/// timestamp and the root reads as empty; it is never overwritten.
class THiveFile {
public:
    THiveFile(const QString& filePath, TRegRoot root);

    const QString& FilePath() const { return FFilePath; }

    /// The hive as stored now.
    THiveData Read() const;

    /// Applies change to the stored hive and writes it back when change returns true.
    /// On failure returns false and sets errorText to the system's message.
    bool Modify(const std::function<bool(THiveData&)>& change, QString* errorText = nullptr);

private:
    /// nullopt only when the file is damaged and could not be moved aside.
    std::optional<THiveData> ParseOrSetAside(const QByteArray& bytes, bool fileExists) const;
    bool SetAside(const QString& why) const;
    void RemoveLeftoverTemporaries() const;

    QString FFilePath;
    QString FLockPath;
    TRegRoot FRoot;
};

} // namespace orv
