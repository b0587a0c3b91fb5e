#pragma once

#include "platform/fileops/collisionchoice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>

class QThread;

namespace orv {

/// Copies or moves many files into one folder off the UI thread, with progress and cancel.
/// Paths are the exact bytes of the names. Nothing is lost on the way:
/// - a copy is written under a temporary hidden name and renamed only once complete, so a cancel,
///   a failed write or a crash never leaves a half file under the final name;
/// - a move within one file system is a rename; across file systems it copies, checks the copy's
///   size, and only then deletes the source;
/// - a name already taken in the target is never overwritten without the collision handler's word.
/// A file that fails is reported in Errors() and the others go on.
class TFileOperation : public QObject {
    Q_OBJECT

public:
    enum class TKind { Copy, Move };

    /// One file done: where it came from and where it now is.
    struct TDone {
        QByteArray Source;
        QByteArray Target;
    };

    /// Called in the thread that owns the operation, while the worker waits. source is the file
    /// being copied, target the existing file of the same name.
    using TCollisionHandler = std::function<TCollisionAnswer(const QByteArray& source, const QByteArray& target)>;

    TFileOperation(TKind kind, QList<QByteArray> sources, QByteArray targetFolder, QObject* parent = nullptr);
    ~TFileOperation() override;

    /// Without a handler every collision is skipped.
    void SetCollisionHandler(TCollisionHandler handler) { FCollisionHandler = std::move(handler); }

    /// Starts the worker; Finished follows.
    void Start();
    /// Asks the worker to stop; the file under way is abandoned (its temporary copy removed).
    void Cancel() { FCancelled = true; }
    bool IsRunning() const { return FThread != nullptr; }
    /// Start and wait for Finished, running the calling thread's events meanwhile.
    void Run();

    bool WasCancelled() const { return FCancelled; }
    /// Every file was copied or moved (skipped ones count as done).
    bool Succeeded() const { return !FCancelled && FErrors.isEmpty(); }
    const QStringList& Errors() const { return FErrors; }
    const QList<TDone>& Done() const { return FDone; }
    qint64 TotalBytes() const { return FTotalBytes; }

    /// A free name in folder for name: "name(2).ext", "name(3).ext", ...
    static QByteArray UniqueName(const QByteArray& folder, const QByteArray& name);

signals:
    /// From the worker, at most every few tens of milliseconds, and once at the end.
    void Progress(qint64 bytesDone, qint64 bytesTotal, int filesDone, int filesTotal, const QByteArray& current);
    void Finished();

private:
    void Work();
    bool CopyOrMoveOne(const QByteArray& source);
    /// Copies source to target through a temporary name; replace lets it take an existing name.
    bool CopyFile(const QByteArray& source, const QByteArray& target, bool replace, QString& error);
    TCollisionAnswer AskCollision(const QByteArray& source, const QByteArray& target);
    void ReportProgress(bool force);

    TKind FKind;
    QList<QByteArray> FSources;
    QByteArray FTargetFolder;
    TCollisionHandler FCollisionHandler;
    std::atomic_bool FCancelled{false};
    QThread* FThread = nullptr;

    // The worker's own while it runs; read by the owner after Finished.
    QStringList FErrors;
    QList<TDone> FDone;
    qint64 FTotalBytes = 0;
    qint64 FBytesDone = 0;
    int FFilesDone = 0;
    QByteArray FCurrent;
    QElapsedTimer FClock;
    qint64 FLastReportMs = -1;
    bool FHaveStandingAnswer = false;
    TCollisionAnswer FStandingAnswer;
};

} // namespace orv
