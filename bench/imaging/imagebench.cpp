// The in-process half of bench/imaging/run.sh: times our thumbnails, full decodes and saves so
// the script can compare them with vipsthumbnail, djpeg and cjpeg run on the same files.

#include "imaging/imageio.h"
#include "imaging/thumbnailer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>
#include <sys/resource.h>

using namespace orv;

namespace {

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Usage()
{
    std::fprintf(stderr, "usage: orvimagebench thumbs FOLDER SIZE THREADS\n"
                         "       orvimagebench decode FILE REPEATS\n"
                         "       orvimagebench encode FILE QUALITY REPEATS OUTPUT\n");
    return 2;
}

int Thumbs(const QString& folder, int size, int threads)
{
    const QStringList names = QDir(folder).entryList({"*.jpg", "*.jpeg", "*.png"}, QDir::Files, QDir::Name);
    std::atomic<int> failures = 0;
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    QElapsedTimer timer;
    timer.start();
    for (const QString& name : names)
        pool.start([&, path = QDir(folder).filePath(name)] {
            TPicture thumbnail;
            if (!MakeThumbnail(path, size, thumbnail))
                ++failures;
        });
    pool.waitForDone();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("files %lld seconds %.3f per_second %.2f failures %d peak_kib %ld\n", qlonglong(names.size()),
                seconds, names.size() / seconds, failures.load(), PeakKilobytes());
    return failures ? 1 : 0;
}

// Runs step repeats times and prints its mean time; stops at the first failure.
int TimeRepeats(int repeats, const std::function<TImageStatus()>& step)
{
    QElapsedTimer timer;
    qint64 total = 0;
    for (int i = 0; i < repeats; ++i) {
        timer.start();
        const TImageStatus status = step();
        total += timer.nsecsElapsed();
        if (!status) {
            std::fprintf(stderr, "%s\n", qPrintable(status.ErrorText()));
            return 1;
        }
    }
    std::printf("mean_ms %.2f peak_kib %ld\n", total / 1e6 / std::max(repeats, 1), PeakKilobytes());
    return 0;
}

int Decode(const QString& path, int repeats)
{
    return TimeRepeats(repeats, [&] {
        TPicture picture;
        return LoadPicture(path, 0, picture);
    });
}

int Encode(const QString& path, int quality, int repeats, const QString& output)
{
    TPicture picture;
    if (const TImageStatus status = LoadPicture(path, 0, picture); !status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.ErrorText()));
        return 1;
    }
    picture.Params.JpegQuality = quality;
    picture.Params.JpegProgressive = false;
    return TimeRepeats(repeats, [&] { return SavePicture(output, picture); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == "thumbs")
        return Thumbs(args[1], args[2].toInt(), args[3].toInt());
    if (args.size() == 3 && args[0] == "decode")
        return Decode(args[1], args[2].toInt());
    if (args.size() == 5 && args[0] == "encode")
        return Encode(args[1], args[2].toInt(), args[3].toInt(), args[4]);
    return Usage();
}
