// The in-process half of bench/imaging/effects.sh: times our Gaussian blur (sigma 5) and
// quarter turn of one picture, and runs 15 full-picture blurs through the undo list the way
// the window does, reporting the process's peak memory.

#include "imaging/effects/cvimage.h"
#include "imaging/effects/filtereffects.h"
#include "imaging/effects/geometryeffects.h"
#include "imaging/imageio.h"
#include "viewer/editcommands.h"
#include "viewer/undostack.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include "peakmemory.h"

using namespace orv;

namespace {

double MedianMs(int repeats, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QImage Load(const QString& path)
{
    TPicture picture;
    if (!LoadPicture(path, 0, picture)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(path));
        std::exit(1);
    }
    return WorkingImage(picture.Image);
}

int Usage()
{
    std::fprintf(stderr, "usage: orveffectbench speed FILE REPEATS\n"
                         "       orveffectbench undo FILE EDITS\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return Usage();
    const QImage picture = Load(args[2]);
    const int count = args[3].toInt();
    if (args[1] == QLatin1String("speed")) {
        // Warm, as in the viewer, which is a long-lived process: the first run also pays for
        // OpenCV's thread pool and first touches of fresh memory.
        QImage result = GaussianBlur(picture, 5);
        result = Rotate(picture, -90);
        const double blur = MedianMs(count, [&] { result = GaussianBlur(picture, 5); });
        const double rotate = MedianMs(count, [&] { result = Rotate(picture, -90); });
        std::printf("pixels %lld gaussblur_ms %.1f rot90_ms %.1f\n", qlonglong(picture.width()) * picture.height(), blur,
                    rotate);
        return 0;
    }
    if (args[1] == QLatin1String("undo")) {
        // As the window: each edit waits for the previous picture to be packed, runs, and hands
        // its earlier picture to the undo list, which packs it in the background.
        TUndoStack undo(15);
        QImage current = picture;
        const TEdit blur = GaussianBlurEdit(current.size());
        QElapsedTimer timer;
        timer.start();
        for (int edit = 0; edit < count; ++edit) {
            undo.WaitForCompression();
            QImage after = blur.Effect(current);
            undo.Push(TUndoStep::Picture(blur.Caption, current));
            current = after;
        }
        undo.WaitForCompression();
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("edits %d seconds %.1f undo_entries %d undo_mib %.1f raw_copies_mib %.1f peak_mib %.1f\n", count,
                    seconds, undo.UndoCount(), undo.Bytes() / 1048576.0,
                    double(picture.sizeInBytes()) * undo.UndoCount() / 1048576.0, PeakKilobytes() / 1024.0);
        return 0;
    }
    return Usage();
}
