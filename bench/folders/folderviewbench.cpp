// The window half of bench/folders/run.sh: opens a folder in the real main window as the command
// line does, and reports how long the tab and its first thumbnails take, the longest stall of the
// UI thread while opening and while the filmstrip is scrolled through the whole folder, and what
// the thumbnails cost in memory on the way.
//   orvfolderviewbench FOLDER [--open-only]     (QT_QPA_PLATFORM=offscreen works)
// --open-only stops once the folder is open, for profiling the opening alone and for a second
// open from a filled thumbnail cache. Thumbnails go to the cache under XDG_CACHE_HOME: run.sh
// gives each run one of its own.
// Prints one line of "name value" pairs; times in milliseconds, memory in MiB.
#include "core/prompter.h"
#include "core/settingsstore.h"
#include "folders/folderviewform.h"
#include "platform/registry/registryhives.h"
#include "viewer/mainowform.h"
#include "widgets/thumbnailstrip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <functional>

using namespace orv;

namespace {

constexpr int TickMs = 5;
constexpr int WaitLimitMs = 20000;

/// Answers nothing and counts the questions: a question asked while a folder opens is a finding.
class TSilentPrompter : public TPrompter {
public:
    TModalResult MessageBox(const QString& message, TMsgDlgType, TMsgDlgButtons, int) override { return Note(message); }
    TModalResult AskNotification(TNotificationPrompt) override { return Note(QStringLiteral("notification")); }
    TModalResult AskSave(TSavePrompt) override { return Note(QStringLiteral("save prompt")); }
    TModalResult ShowError(const TErrorReport& report) override { return Note(report.Text); }
    void ShowUnsupportedFormat(const QString& fileName) override { Note(fileName); }
    void ShowDefaultHandlerFailure(const QString& extension) override { Note(extension); }
    int Questions() const { return FQuestions; }

private:
    TModalResult Note(const QString& text)
    {
        ++FQuestions;
        std::fprintf(stderr, "question asked: %s\n", qPrintable(text));
        return TModalResult::None;
    }
    int FQuestions = 0;
};

/// Ticks every few milliseconds on the UI thread; a longer gap between two ticks is the time the
/// thread spent away from its event loop, which the user sees as a frozen window.
class TStallWatch : public QObject {
public:
    TStallWatch()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(TickMs);
        connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
        FClock.start();
        FLast = FClock.nsecsElapsed();
        FTimer.start();
    }
    /// Starts a new phase; its worst gap is counted from now.
    void Restart()
    {
        Tick();
        FWorst = 0;
        FWorstCpu = 0;
        FBusiest = 0;
        FOver50 = 0;
    }
    /// The worst stall of the phase: the longest gap beyond the timer's own interval.
    double WorstMs()
    {
        Tick();
        return std::max(0.0, FWorst / 1e6 - TickMs);
    }
    int StallsOver50() const { return FOver50; }
    /// What the UI thread itself computed during the worst stall, and the most it computed
    /// between two ticks: a stall much longer than its work is the thread waiting (for a core,
    /// for a lock), not working.
    double WorstStallCpuMs() const { return FWorstCpu / 1e6; }
    double BusiestMs() const { return FBusiest / 1e6; }

private:
    void Tick()
    {
        const qint64 now = FClock.nsecsElapsed();
        const qint64 gap = now - FLast;
        FLast = now;
        const qint64 cpu = ThreadCpuNs();
        const qint64 worked = cpu - FLastCpu;
        FLastCpu = cpu;
        if (gap > FWorst) {
            FWorst = gap;
            FWorstCpu = worked;
        }
        FBusiest = std::max(FBusiest, worked);
        if (gap / 1e6 - TickMs > 50)
            ++FOver50;
        // For matching stalls with a profile taken with `perf record -k CLOCK_MONOTONIC`.
        if (FTrace && gap / 1e6 - TickMs > 25) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "stall %.1f ms ending at %ld.%06ld\n", gap / 1e6 - TickMs, long(now.tv_sec),
                         long(now.tv_nsec / 1000));
        }
    }
    static qint64 ThreadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FWorst = 0;
    qint64 FLastCpu = ThreadCpuNs();
    qint64 FWorstCpu = 0;
    qint64 FBusiest = 0;
    const bool FTrace = qEnvironmentVariableIsSet("ORV_BENCH_TRACE");
    int FOver50 = 0;
};

double MiB(qint64 bytes)
{
    return bytes / (1024.0 * 1024.0);
}

/// A field of /proc/self/status in MiB (VmRSS now, VmHWM the peak).
double StatusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

/// Runs the event loop until done() holds or the limit passes; false on the limit.
bool WaitUntil(const std::function<bool()>& done, int limitMs = WaitLimitMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake; // the loop waits for events; this one comes at the latest
    wake.start(TickMs);
    while (!done()) {
        if (timer.elapsed() > limitMs) {
            if (qEnvironmentVariableIsSet("ORV_BENCH_TRACE"))
                std::fprintf(stderr, "wait limit passed\n");
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void Pause(int ms)
{
    QElapsedTimer timer;
    timer.start();
    WaitUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

/// The cells of the strip in sight, first and last.
std::pair<int, int> VisibleRange(const TThumbnailStrip& strip)
{
    const int pitch = strip.Count() > 1 ? strip.CellLeft(1) - strip.CellLeft(0) : strip.ThumbnailSize() + 1;
    const int first = std::max(0, strip.ViewX() / pitch);
    const int last = std::min(strip.Count() - 1, (strip.ViewX() + strip.width()) / pitch);
    return {first, last};
}

/// Notes when the strip is first painted, and first painted with its cells (the folder listed).
class TPaintWatch : public QObject {
public:
    TPaintWatch(TThumbnailStrip& strip, const QElapsedTimer& clock) : FStrip(strip), FClock(clock)
    {
        strip.installEventFilter(this);
    }
    double FirstPaintMs() const { return FFirstPaintMs; }
    double CellsPaintMs() const { return FCellsPaintMs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (FFirstPaintMs < 0)
                FFirstPaintMs = FClock.nsecsElapsed() / 1e6;
            if (FCellsPaintMs < 0 && FStrip.Count() > 0)
                FCellsPaintMs = FClock.nsecsElapsed() / 1e6;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const TThumbnailStrip& FStrip;
    const QElapsedTimer& FClock;
    double FFirstPaintMs = -1;
    double FCellsPaintMs = -1;
};

/// An experiment, not what the program does: ORV_BENCH_NICE_THUMBNAILS=n gives the thumbnail
/// workers the nice value n (on Linux it is per thread), to see how much of the stalls comes from
/// the workers taking the cores from the UI thread.
class TThumbnailNicer : public QObject {
public:
    TThumbnailNicer()
    {
        bool ok = false;
        FNice = qEnvironmentVariableIntValue("ORV_BENCH_NICE_THUMBNAILS", &ok);
        if (!ok)
            return;
        connect(&FTimer, &QTimer::timeout, this, [this] { Apply(); });
        FTimer.start(20); // the pool makes its threads when work comes
    }

private:
    void Apply()
    {
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
            if (FDone.contains(tid) || !comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("thumbnails"))
                continue;
            setpriority(PRIO_PROCESS, id_t(tid.toInt()), FNice);
            FDone.insert(tid);
        }
    }
    QTimer FTimer;
    QSet<QString> FDone;
    int FNice = 0;
};

bool VisibleReady(const TThumbnailStrip& strip)
{
    const auto [first, last] = VisibleRange(strip);
    for (int i = first; i <= last; ++i)
        if (strip.ThumbnailState(i) == TThumbnailStrip::TThumbnailState::Waiting)
            return false;
    return strip.Count() > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool openOnly = argc == 3 && qstrcmp(argv[2], "--open-only") == 0;
    if (argc != 2 && !openOnly) {
        std::fprintf(stderr, "usage: orvfolderviewbench FOLDER [--open-only]\n");
        return 2;
    }
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    // A settings store of its own: the defaults, whatever the user of this machine has set.
    QTemporaryDir config;
    TRegistryHives hives(config.path());
    TSettingsStore settings(hives);
    TSilentPrompter prompter;
    TThumbnailNicer nicer;
    TMainOWForm window(settings, prompter, QCoreApplication::applicationFilePath());
    window.resize(1280, 800);
    window.show();
    window.SetHoldPicture(false); // as after the start-up work: opening shows the first picture
    Pause(300);

    TStallWatch watch;
    const double rssBefore = StatusMiB("VmRSS:");
    Pause(50);

    // Opening: the call runs on the UI thread, so all of it is a stall.
    watch.Restart();
    QElapsedTimer clock;
    clock.start();
    window.OpenPath(folder, false, true);
    const double openPathMs = clock.nsecsElapsed() / 1e6;
    TFolderViewForm* view = window.CurrentFolderForm();
    if (!view || window.ThumbPageControl->count() == 0) {
        std::fprintf(stderr, "orvfolderviewbench: no tab was opened for %s\n", qPrintable(folder));
        return 1;
    }
    TThumbnailStrip& strip = *view->ThumbView;
    TPaintWatch painted(strip, clock);
    double firstThumbMs = -1;
    QObject::connect(&strip, &TThumbnailStrip::ThumbnailReady, &strip, [&] {
        if (firstThumbMs < 0)
            firstThumbMs = clock.nsecsElapsed() / 1e6;
    });
    const bool filled = WaitUntil([&] { return VisibleReady(strip); });
    const double visibleMs = clock.nsecsElapsed() / 1e6;
    WaitUntil([&] { return painted.CellsPaintMs() >= 0; });
    WaitUntil([&] { return strip.PendingLoads() == 0; });
    const double openStall = watch.WorstMs();
    const double rssOpen = StatusMiB("VmRSS:");
    if (!filled)
        std::fprintf(stderr, "orvfolderviewbench: the thumbnails in sight were not all made in %d ms\n", WaitLimitMs);
    // What the user waits for once the tab shows its cells: cells in sight still empty.
    const double afterPaintMs = std::max(0.0, visibleMs - painted.CellsPaintMs());

    if (openOnly) {
        std::printf("files %d open_path_ms %.1f tab_painted_ms %.1f first_thumb_ms %.1f cells_painted_ms %.1f "
                    "visible_thumbs_ms %.1f after_paint_ms %.1f open_stall_ms %.1f\n", strip.Count(), openPathMs,
                    painted.FirstPaintMs(), firstThumbMs, painted.CellsPaintMs(), visibleMs, afterPaintMs, openStall);
        return 0;
    }

    // Browsing: the scroll bar a page at a time through the whole folder, each page waiting for
    // its thumbnails as someone looking at them would.
    QScrollBar& bar = *view->ThumbScrollBar;
    const auto [first, last] = VisibleRange(strip);
    const int inSight = last - first + 1;
    watch.Restart();
    clock.restart();
    qint64 cachedMax = 0;
    double rssQuarter[4] = {};
    int pages = 0;
    for (int value = 0;; value = std::min(bar.maximum(), value + std::max(1, bar.pageStep()))) {
        bar.setValue(value);
        WaitUntil([&] { return VisibleReady(strip); });
        cachedMax = std::max(cachedMax, strip.CachedBytes());
        ++pages;
        const int quarter = bar.maximum() > 0 ? std::min(3, value * 4 / bar.maximum()) : 3;
        rssQuarter[quarter] = std::max(rssQuarter[quarter], StatusMiB("VmRSS:"));
        if (value >= bar.maximum())
            break;
    }
    const double browseMs = clock.nsecsElapsed() / 1e6;
    const double browseStall = watch.WorstMs();
    const int browseOver50 = watch.StallsOver50();
    const double browseStallCpu = watch.WorstStallCpuMs();
    const double browseBusiest = watch.BusiestMs();

    // Flinging: the scroll bar dragged from end to end and back, a step every frame, waiting for
    // nothing; only the thumbnails in sight at the end must come.
    watch.Restart();
    constexpr int FlingSteps = 120;
    for (int pass = 0; pass < 2; ++pass)
        for (int step = 0; step <= FlingSteps; ++step) {
            const int along = pass == 0 ? step : FlingSteps - step;
            bar.setValue(int(qint64(bar.maximum()) * along / FlingSteps));
            Pause(16);
            cachedMax = std::max(cachedMax, strip.CachedBytes());
        }
    WaitUntil([&] { return VisibleReady(strip) && strip.PendingLoads() == 0; });
    const double flingStall = watch.WorstMs();

    std::printf("files %d thumb_px %d in_sight %d open_path_ms %.1f tab_painted_ms %.1f first_thumb_ms %.1f "
                "cells_painted_ms %.1f visible_thumbs_ms %.1f after_paint_ms %.1f open_stall_ms %.1f browse_pages %d browse_ms %.0f browse_stall_ms %.1f browse_stalls_over_50 %d "
                "browse_stall_cpu_ms %.1f browse_busiest_ms %.1f "
                "fling_stall_ms %.1f cache_max_mib %.1f cache_budget_mib %.1f rss_before_mib %.1f rss_open_mib %.1f "
                "rss_q1_mib %.1f rss_q2_mib %.1f rss_q3_mib %.1f rss_q4_mib %.1f peak_rss_mib %.1f questions %d\n",
                strip.Count(), strip.ThumbnailSize(), inSight, openPathMs, painted.FirstPaintMs(), firstThumbMs,
                painted.CellsPaintMs(), visibleMs, afterPaintMs, openStall, pages, browseMs, browseStall, browseOver50,
                browseStallCpu, browseBusiest, flingStall, MiB(cachedMax), MiB(strip.CacheBudget()), rssBefore,
                rssOpen, rssQuarter[0], rssQuarter[1], rssQuarter[2], rssQuarter[3], StatusMiB("VmHWM:"),
                prompter.Questions());
    std::fflush(stdout);
    return 0;
}
