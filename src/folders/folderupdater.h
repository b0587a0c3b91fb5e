#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace orv {

class TDetailsReader;
class TDiskTracker;
class TFolderHost;
class TFolderViewController;

/// A folder view's FolderUpdateTimer: it reads the pictures' dimensions in the background, fast
/// while some are missing (every 200 ms in the window's current view with a 200 ms budget, every
/// 500 ms with 40 ms in the others), and once they are all in, makes an incremental disk pass
/// every 15 seconds. It owns the view's details reader and disk tracker.
class TFolderUpdater : public QObject {
    Q_OBJECT

public:
    /// visible tells whether the view can be seen at all.
    TFolderUpdater(TFolderViewController& controller, TFolderHost& host, std::function<bool()> visible,
                   QObject* parent = nullptr);

    TDetailsReader& Details() { return *FDetails; }
    TDiskTracker& Tracker() { return *FTracker; }

    /// The folder is listed: the first tick comes after 100 ms, and a local folder is followed.
    void Start();
    /// The view closes: no tick, no pass, no watch any more.
    void Stop();

    QTimer FolderUpdateTimer;

    static constexpr int FirstTickMs = 100;
    static constexpr int CurrentViewMs = 200;
    static constexpr int OtherViewMs = 500;
    static constexpr int IdleMs = 15000;
    static constexpr int CurrentViewBudgetMs = 200;
    static constexpr int OtherViewBudgetMs = 40;

    /// The next tick's interval, and a reading pass's time budget.
    static int NextInterval(bool detailsPending, bool currentView);
    static int Budget(bool currentView) { return currentView ? CurrentViewBudgetMs : OtherViewBudgetMs; }

private:
    void FolderUpdateTimerTimer();
    void TickDone(bool pendingBefore);
    /// New pictures came: their details are read soon, not at the next idle tick.
    void Hurry();

    TFolderViewController& FController;
    TFolderHost& FHost;
    std::function<bool()> FVisible;
    TDetailsReader* FDetails;
    TDiskTracker* FTracker;
    bool FRunning = false;
    bool FTicking = false;
};

} // namespace orv
