// The in-process half of bench/imaging/run.sh: times our thumbnails, full decodes and saves so
// the script can compare them with vipsthumbnail, djpeg and cjpeg run on the same files.

#include "imaging/imageio.h"
#include "imaging/thumbnailer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>
#include "peakmemory.h"

using namespace orv;

namespace {

// Prints the three command forms to stderr and returns 2, which separates a usage error from the 1
// that a failed file or step returns.
int Usage()
{
    std::fprintf(stderr, "usage: orvimagebench thumbs FOLDER SIZE THREADS [OUTPUT_FOLDER]\n"
                         "       orvimagebench decode FILE REPEATS\n"
                         "       orvimagebench encode FILE QUALITY REPEATS OUTPUT\n");
    return 2;
}

// With an output folder the thumbnails are also saved there as PNG, to be looked at.
int Thumbs(const QString& folder, int size, int threads, const QString& output)
{
    const QStringList names = QDir(folder).entryList({"*.jpg", "*.jpeg", "*.png"}, QDir::Files, QDir::Name);
    // Atomic because several pool threads can count a failure at the same moment.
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
            else if (!output.isEmpty())
                thumbnail.Image.save(QDir(output).filePath(QFileInfo(path).completeBaseName() + ".png"));
        });
    pool.waitForDone();
    // The timer spans queueing and all the work, so per_second is files over wall time: 200 files
    // in 4 s prints 50.00.
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("files %lld seconds %.3f per_second %.2f failures %d peak_kib %ld\n", qlonglong(names.size()),
                seconds, names.size() / seconds, failures.load(), PeakKilobytes());
    // Any failure gives exit code 1, but the summary line is still printed first.
    return failures ? 1 : 0;
}

// Runs step repeats times and prints its mean and median times; stops at the first failure.
int TimeRepeats(int repeats, const std::function<TImageStatus()>& step)
{
    QElapsedTimer timer;
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        timer.start();
        const TImageStatus status = step();
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (!status) {
            std::fprintf(stderr, "%s\n", qPrintable(status.ErrorText()));
            return 1;
        }
    }
    // Reached only when repeats is 0 or less, for example when the argument is not a number and
    // toInt gives 0; the usage text is printed.
    if (times.empty())
        return Usage();
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    // With an even count the two middle values are averaged: times of 3, 5, 8 and 10 ms give (5 +
    // 8) / 2 = 6.5.
    const double median = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    std::printf("mean_ms %.2f median_ms %.2f peak_kib %ld\n", mean, median, PeakKilobytes());
    return 0;
}

int Decode(const QString& path, int repeats)
{
    // Each repeat decodes into a picture built inside the step, so no decoded picture is carried
    // from one run to the next.
    return TimeRepeats(repeats, [&] {
        TPicture picture;
        return LoadPicture(path, 0, picture);
    });
}

int Encode(const QString& path, int quality, int repeats, const QString& output)
{
    // The source is decoded once, outside the timing, so only the saves are measured.
    TPicture picture;
    if (const TImageStatus status = LoadPicture(path, 0, picture); !status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.ErrorText()));
        return 1;
    }
    picture.Params.JpegQuality = quality;
    // Quality comes from the command line and progressive output is off, so every timed save
    // writes the same non-progressive form.
    picture.Params.JpegProgressive = false;
    // Every repeat saves to the same output path.
    return TimeRepeats(repeats, [&] { return SavePicture(output, picture); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name, so args[0] is the mode.
    const QStringList args = app.arguments().mid(1);
    // The output folder is optional: value(4) gives an empty string when it is missing, and Thumbs
    // then saves nothing.
    if ((args.size() == 4 || args.size() == 5) && args[0] == "thumbs")
        return Thumbs(args[1], args[2].toInt(), args[3].toInt(), args.value(4));
    if (args.size() == 3 && args[0] == "decode")
        return Decode(args[1], args[2].toInt());
    if (args.size() == 5 && args[0] == "encode")
        return Encode(args[1], args[2].toInt(), args[3].toInt(), args[4]);
    return Usage();
}
