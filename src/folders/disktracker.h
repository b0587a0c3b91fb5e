#pragma once

#include "core/nativefilename.h"
#include "folders/backgroundpool.h"

#include <QElapsedTimer>
#include <QFlags>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <optional>
#include <vector>

namespace orv {

class TFolderHost;
class TFolderViewController;
class TFolderWatcher;

/// The walks of a reconciling pass.
enum class TSyncMode { Add = 0x1, Remove = 0x2, Update = 0x4 };
Q_DECLARE_FLAGS(TSyncModes, TSyncMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSyncModes)
inline constexpr TSyncModes AllSyncModes = TSyncMode::Add | TSyncMode::Remove | TSyncMode::Update;

/// Keeps a local folder view's list in step with the folder on disk, whoever changes it: a watch
/// on the folder turns every report into a reconciling pass (new files added, vanished ones
/// removed, renamed ones renamed in place, changed ones refreshed), and periodic incremental
/// passes catch what no report told. The folder is listed off the UI thread and a pass applies
/// its changes in short slices, so a thousand new files never stall the window. Without a watch
/// the folder is polled, and the window says so.
class TDiskTracker : public QObject {
    Q_OBJECT

public:
    TDiskTracker(TFolderViewController& controller, TFolderHost& host, QObject* parent = nullptr);
    ~TDiskTracker() override;

    /// Replaces the watcher (taking it over); a test hands in one that is refused its watch.
    void SetWatcher(TFolderWatcher* watcher);
    /// Aims the watch at the view's folder and follows it; polls when no watch can be had.
    void Activate();
    /// The view closes: the watch is given back and no pass runs any more.
    void Deactivate();
    bool IsActive() const { return FActive; }
    /// The folder is polled for want of a watch.
    bool IsPolling() const { return FPolling; }
    /// What the window shows while the folder is polled; empty otherwise.
    QString PollingText() const;

    /// One reconciling pass. An incremental pass examines at most a slice of the list in each
    /// direction and resumes at the next call with the same listing. Nothing happens while a file
    /// operation holds the folder.
    void SyncWithDisk(TSyncModes modes, bool incremental);
    /// The program starts changing the folder: the view does not react to half-finished states.
    /// Holds nest.
    void BeginFileOperation();
    /// The last hold ends: the folder is listed anew and the list follows it.
    void EndFileOperation();
    bool IsFileOperationBusy() const;
    /// A listing or the slices of a pass are under way.
    bool IsSyncing() const { return FListing || FWalk.has_value(); }

    /// Between watch reports that come in a burst, and until a second look after them.
    static constexpr int SettleMs = 1000;
    /// How often a folder without a watch is listed.
    static constexpr int PollMs = 1500;

signals:
    /// Polling began (text says why) or a watch follows the folder again (empty text).
    void PollingChanged(const QString& text);
    /// While a file operation holds the folder the filmstrip does not repaint.
    void HoldChanged(bool held);
    /// A pass has done all its work.
    void SyncFinished();
    /// The folder was deleted: the view has to close.
    void FolderDeleted();

private:
    struct TPass {
        TSyncModes Modes;
        bool Incremental = false;
    };
    /// A pass walking the cached listing, possibly over several slices.
    struct TWalk {
        TPass Pass;
        int RemoveAt = -1; ///< display index, walking down
        int AddAt = 0;     ///< index into the cached listing, walking up
        int Examined = 0;  ///< in this direction, for incremental passes
        bool RemoveDone = false;
        bool Changed = false;
        int CurrentIndex = -1;
    };

    void Queue(const TPass& pass);
    void StartListing(const TPass& pass);
    void ListingArrived(quint64 generation, const TPass& pass, std::vector<TNativeFileInfo> files, bool listed);
    void RenameMovedFiles(const QHash<QString, quint64>& previousIds);
    void StartWalk(const TPass& pass, int removeStart, int addStart);
    void ContinueWalk();
    void FinishPass(bool changed);
    void FolderReported();
    /// The folder is not at its path: renamed, the view follows it; deleted, it says so once.
    void FolderMissing();
    void PollTimerTimer();
    void StartPolling(const QString& reason);
    void StopPolling();

    TFolderViewController& FController;
    TFolderHost& FHost;
    TFolderWatcher* FWatcher;
    bool FActive = false;
    bool FPolling = false;
    bool FDeletedTold = false;
    QString FPollingText;

    mutable QMutex FLock; // guards the hold count
    int FFileOps = 0;
    bool FForceRescan = true;

    std::vector<TNativeFileInfo> FDiskFiles; ///< the cached listing, in enumeration order
    QHash<QString, int> FDiskIndex;          ///< exact name -> index in FDiskFiles
    QHash<QString, quint64> FDiskIds;        ///< exact name -> file id, as last listed
    int FAddCursor = 0;
    int FRemoveCursor = -1; ///< -1: from the last display index

    bool FListing = false;
    quint64 FGeneration = 0;
    std::optional<TPass> FQueued;
    std::optional<TWalk> FWalk;
    QTimer FPollTimer;
    QTimer FSettleTimer;
    TBackgroundPool FWorker; // last: it waits for a listing under way before the rest goes
};

} // namespace orv
