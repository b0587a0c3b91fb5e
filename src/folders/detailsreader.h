#pragma once

#include "folders/backgroundpool.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace orv {

class TFolderHost;
class TFolderModel;

/// Fills in the pictures' dimensions (DimensionsText, PixelCount) from their file headers, a
/// time-boxed batch per pass, read on a worker thread so that thousands of files never stall the
/// window; pixels are never decoded for it. A JPEG whose EXIF thumbnail does not have the
/// picture's proportions gets a fitting one on the way. A file whose header cannot be read keeps
/// its empty dimensions and is not tried again until it changes.
class TDetailsReader : public QObject {
    Q_OBJECT

public:
    TDetailsReader(TFolderModel& model, TFolderHost& host, QObject* parent = nullptr);
    ~TDetailsReader() override;

    /// One pass: reads headers for up to budgetMs (at least one) from the cursor on; done runs on
    /// the UI thread once the dimensions are in the list. Afterwards DetailsPending tells whether
    /// pictures still lack them.
    void BackfillDetails(int budgetMs, std::function<void()> done);
    /// A listing came in: its pictures lack dimensions.
    void MarkPending() { FDetailsPending = true; }
    bool DetailsPending() const { return FDetailsPending; }
    /// A pass is away on its worker.
    bool IsReading() const { return FReading; }
    /// Drops a pass under way (the view closes).
    void Cancel();

private:
    struct TResult {
        QString Path;
        bool Read = false;
        int Width = 0;
        int Height = 0;
    };
    bool NeedsDetails(int index) const;
    void Arrived(quint64 generation, const std::vector<TResult>& results);

    TFolderModel& FModel;
    TFolderHost& FHost;
    bool FDetailsPending = false;
    int FDetailsCursor = 0;
    bool FReading = false;
    quint64 FGeneration = 0;
    std::function<void()> FDone;
    std::shared_ptr<std::atomic_bool> FCancelled;
    QHash<QString, QDateTime> FUnreadable; ///< path -> last-write time when its header failed
    TBackgroundPool FWorker; // last: it waits for a pass under way before the rest goes
};

} // namespace orv
