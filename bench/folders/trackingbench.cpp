// Following the disk and reading details, in the real main window (QT_QPA_PLATFORM=offscreen
// works). Run by bench/folders/tracking.sh.
//   orvtrackingbench make FOLDER COUNT      makes COUNT 800x600 JPEG photos with EXIF blocks (hard
//                                           links to 40 distinct ones), once
//   orvtrackingbench drop SOURCE COUNT      opens an empty folder, then another thread copies COUNT
//                                           files of SOURCE into it at once, as a file manager would
//   orvtrackingbench details FOLDER         opens FOLDER and waits until every picture has its
//                                           dimensions
//   orvtrackingbench idle FOLDER            the window open on nothing for 3 s: the machine's noise
//   orvtrackingbench headers FOLDER         reads every header in one thread, for the comparison
//                                           with vipsheader
// Prints one line of "name value" pairs; times in milliseconds. The stall is the longest time the
// UI thread spent away from its event loop.
#include "core/nativefilename.h"
#include "core/settingsstore.h"
#include "folders/folderviewform.h"
#include "imaging/imageio.h"
#include "imaging/metadata/exifthumbnail.h"
#include "platform/registry/registryhives.h"
#include "support/scriptedprompter.h"
#include "viewer/mainowform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace orv;

namespace {

constexpr int LimitMs = 120000;

/// The longest gap between two turns of the event loop, measured by a timer due every
/// millisecond: on the wall clock (what the user sees, including the time other processes of a
/// busy machine take the core) and in the UI thread's own processor time (what the program did).
class TLoopGaps : public QObject {
public:
    TLoopGaps()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            const qint64 now = FClock.nsecsElapsed();
            const qint64 cpu = ThreadCpuNs();
            FLongest = std::max(FLongest, now - FLast);
            FLongestCpu = std::max(FLongestCpu, cpu - FLastCpu);
            FLast = now;
            FLastCpu = cpu;
        });
    }
    void Begin()
    {
        FClock.start();
        FLast = 0;
        FLastCpu = ThreadCpuNs();
        FLongest = 0;
        FLongestCpu = 0;
        FTimer.start(1);
    }
    double LongestMs() const { return FLongest / 1e6; }
    double LongestCpuMs() const { return FLongestCpu / 1e6; }

private:
    static qint64 ThreadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLastCpu = 0;
    qint64 FLongest = 0;
    qint64 FLongestCpu = 0;
};

bool RunUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > LimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int Make(const QString& folder, int count)
{
    if (!QDir().mkpath(folder))
        return 1;
    constexpr int Distinct = 40;
    QStringList originals;
    for (int i = 0; i < Distinct; ++i) {
        QImage image(800, 600, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor::fromHsv(i * 9, 160, 200));
        for (int ring = 0; ring < 40; ++ring)
            painter.drawEllipse(QPoint(400, 300), ring * 11 + i, ring * 7 + i);
        painter.end();
        const QString path = QStringLiteral("%1/.original-%2.jpg").arg(folder).arg(i);
        TPicture picture{image, {}};
        picture.Params.JpegQuality = 70 + i % 20;
        if (!SavePicture(path, picture) || !WriteExifThumbnail(path, image.scaled(160, 120)))
            return 1;
        originals << path;
    }
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QFile::encodeName(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        if (::link(QFile::encodeName(originals[i % Distinct]).constData(), name.constData()) != 0)
            return 1;
    }
    return 0;
}

bool CopyFile(const QByteArray& from, const QByteArray& to)
{
    const int in = ::open(from.constData(), O_RDONLY);
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char buffer[65536];
    ssize_t got = 0;
    bool ok = in >= 0 && out >= 0;
    while (ok && (got = ::read(in, buffer, sizeof buffer)) > 0)
        ok = ::write(out, buffer, size_t(got)) == got;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    return ok && got == 0;
}

int Headers(const QString& folder)
{
    std::vector<TNativeFileInfo> files;
    ListFolderFiles(folder, files);
    QElapsedTimer clock;
    clock.start();
    int read = 0;
    for (const TNativeFileInfo& file : files) {
        TIOParams params;
        read += ReadPictureHeader(folder + QLatin1Char('/') + file.Name, params) ? 1 : 0;
    }
    std::printf("files %d read %d headers_ms %.1f\n", int(files.size()), read, clock.nsecsElapsed() / 1e6);
    return read == int(files.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvtrackingbench make FOLDER COUNT | drop SOURCE COUNT | details FOLDER | headers FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QByteArray mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (mode == "make")
        return Make(folder, argc > 3 ? atoi(argv[3]) : 10000);
    if (mode == "headers")
        return Headers(folder);

    QTemporaryDir config;
    TRegistryHives hives(config.path());
    TSettingsStore settings(hives);
    TScriptedPrompter prompter;
    TMainOWForm window(settings, prompter, QCoreApplication::applicationFilePath());
    window.resize(1280, 800);
    window.show();
    window.SetHoldPicture(false);
    TLoopGaps gaps;

    if (mode == "drop") {
        const int count = argc > 3 ? atoi(argv[3]) : 1000;
        std::vector<TNativeFileInfo> sources;
        ListFolderFiles(folder, sources);
        QTemporaryDir target;
        window.OpenPath(target.path() + QLatin1Char('/'), false, true);
        TFolderViewForm* view = window.CurrentFolderForm();
        RunUntil([&] { return view && !view->Controller().IsLoading(); });
        QElapsedTimer settle;
        settle.start();
        RunUntil([&] { return settle.elapsed() > 500; });

        gaps.Begin();
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> copiedNs{-1};
        std::thread copier([&] {
            for (int i = 0; i < count; ++i)
                CopyFile(QFile::encodeName(folder + QLatin1Char('/') + sources[size_t(i) % sources.size()].Name),
                         QFile::encodeName(QStringLiteral("%1/drop-%2.jpg").arg(target.path()).arg(i)));
            copiedNs = clock.nsecsElapsed();
        });
        const bool listed = RunUntil([&] { return view->Model().GetCount() == count; });
        const double listedMs = clock.nsecsElapsed() / 1e6;
        copier.join();
        const double stall = gaps.LongestMs();
        std::printf("files %d listed %d copy_ms %.1f all_listed_ms %.1f after_copy_ms %.1f ui_stall_ms %.1f ui_cpu_stall_ms %.1f\n",
                    count, view->Model().GetCount(), copiedNs / 1e6, listedMs, listedMs - copiedNs / 1e6, stall,
                    gaps.LongestCpuMs());
        return listed ? 0 : 1;
    }

    if (mode == "details") {
        gaps.Begin();
        QElapsedTimer clock;
        clock.start();
        window.OpenPath(folder + QLatin1Char('/'), false, true);
        TFolderViewForm* view = window.CurrentFolderForm();
        RunUntil([&] { return view && !view->Controller().IsLoading(); });
        const double listedMs = clock.nsecsElapsed() / 1e6;
        const double openStall = gaps.LongestMs();
        // From here on the details fill in; the opening is bench/folders/run.sh's business.
        gaps.Begin();
        const auto missing = [&] {
            int count = 0;
            for (int i = 0; i < view->Model().GetCount(); ++i)
                count += view->Model().Entry(i).DimensionsText.isEmpty() ? 1 : 0;
            return count;
        };
        QElapsedTimer poll;
        poll.start();
        const bool filled = RunUntil([&] {
            if (poll.elapsed() < 100)
                return false;
            poll.restart();
            return missing() == 0;
        });
        std::printf("files %d listed_ms %.1f open_stall_ms %.1f all_details_ms %.1f missing %d ui_stall_ms %.1f "
                    "ui_cpu_stall_ms %.1f\n", view->Model().GetCount(), listedMs, openStall, clock.nsecsElapsed() / 1e6,
                    missing(), gaps.LongestMs(), gaps.LongestCpuMs());
        return filled ? 0 : 1;
    }
    if (mode == "idle") {
        // The machine's own noise: the window open on nothing, for as long as a run takes.
        gaps.Begin();
        QElapsedTimer clock;
        clock.start();
        RunUntil([&] { return clock.elapsed() > 3000; });
        std::printf("idle_ms 3000 ui_stall_ms %.1f ui_cpu_stall_ms %.1f\n", gaps.LongestMs(), gaps.LongestCpuMs());
        return 0;
    }
    std::fprintf(stderr, "orvtrackingbench: unknown mode %s\n", mode.constData());
    return 2;
}
