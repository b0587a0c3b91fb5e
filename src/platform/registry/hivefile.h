#pragma once

#include "platform/registry/hivedata.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace orv {

/// One root's hive file. Every change is a read-modify-write under an advisory lock with an
/// atomic replace, so two processes never lose each other's values and a process killed while
/// writing leaves the old or the new file. A damaged or truncated file is moved aside with a
/// timestamp and the root reads as empty; it is never overwritten.
class THiveFile {
public:
    THiveFile(const QString& filePath, TRegRoot root);
    ~THiveFile();
    THiveFile(const THiveFile&) = delete;
    THiveFile& operator=(const THiveFile&) = delete;

    const QString& FilePath() const { return FFilePath; }

    /// The hive as stored now.
    THiveData Read() const;

    /// Applies change to the stored hive and writes it back when change returns true.
    /// On failure returns false and sets errorText to the system's message.
    bool Modify(const std::function<bool(THiveData&)>& change, QString* errorText = nullptr);

    /// Holds the writers' lock and keeps the hive in memory until the matching EndBatch, which
    /// writes it once: a pass of hundreds of changes then costs one replace instead of one each.
    /// Batches nest; other processes wait for the lock meanwhile. False when the hive could not
    /// be read (nothing is held then).
    bool BeginBatch(QString* errorText = nullptr);
    /// Writes what changed since the outermost BeginBatch; false (with the reason) when that failed.
    bool EndBatch(QString* errorText = nullptr);

    /// BeginBatch and EndBatch for one scope; a failed write is logged.
    class TBatch {
    public:
        explicit TBatch(THiveFile& hive) : FHive(hive), FHeld(hive.BeginBatch()) {}
        ~TBatch();
        TBatch(const TBatch&) = delete;
        TBatch& operator=(const TBatch&) = delete;

    private:
        THiveFile& FHive;
        bool FHeld;
    };

private:
    struct TBatchState;

    /// Under the held lock: the stored hive, with a damaged file set aside first.
    std::optional<THiveData> LoadLocked(int* error);
    /// nullopt only when the file is damaged and could not be moved aside.
    std::optional<THiveData> ParseOrSetAside(const QByteArray& bytes, bool fileExists) const;
    bool SetAside(const QString& why) const;
    void RemoveLeftoverTemporaries() const;

    QString FFilePath;
    QString FLockPath;
    TRegRoot FRoot;
    std::unique_ptr<TBatchState> FBatch;
};

} // namespace orv
