// Times every transition effect on a 1920x1080 view: the mean, median, 95th percentile and
// slowest frame of a run of frames, against two references made in the same run on the same pictures, a plain copy of one
// frame (memcpy) and Qt's own cross-fade (QPainter drawing the new picture with opacity).
//   orvtransitionbench [FRAMES]   (default 60 frames per effect)

#include "imaging/transitions/transitionframe.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace orv;

namespace {

QImage Picture(int seed)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x + seed * 50) & 255, (y * 3 + seed) & 255, (x ^ y) & 255);
    }
    return image;
}

struct TTiming {
    double MeanMs = 0;
    double MedianMs = 0;
    double P95Ms = 0;
    double MaxMs = 0; // on a busy machine this is mostly time the process was not running
};

template <typename Draw>
TTiming Time(int frames, Draw draw)
{
    TTiming timing;
    QElapsedTimer timer;
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const double progress = (i + 0.5) / frames;
        timer.start();
        draw(progress);
        times.push_back(timer.nsecsElapsed() / 1e6);
        timing.MeanMs += times.back() / frames;
    }
    std::sort(times.begin(), times.end());
    timing.MedianMs = times[times.size() / 2];
    timing.P95Ms = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    timing.MaxMs = times.back();
    return timing;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const QImage from = Picture(0), to = Picture(1);
    QImage frame(to.size(), to.format());

    const TTiming copy = Time(frames, [&](double) {
        std::memcpy(frame.bits(), to.constBits(), size_t(to.sizeInBytes()));
    });
    const TTiming qtFade = Time(frames, [&](double progress) {
        QPainter painter(&frame);
        painter.drawImage(0, 0, from);
        painter.setOpacity(progress);
        painter.drawImage(0, 0, to);
    });
    std::printf("1920x1080, %d frames per effect\n", frames);
    std::printf("%-22s %8s %8s %8s %8s %10s %10s\n", "effect", "mean_ms", "med_ms", "p95_ms", "max_ms", "x_memcpy",
                "x_qt_fade");
    for (const auto& [name, reference] : {std::pair{"(memcpy of a frame)", copy}, {"(QPainter cross-fade)", qtFade}})
        std::printf("%-22s %8.2f %8.2f %8.2f %8.2f\n", name, reference.MeanMs, reference.MedianMs, reference.P95Ms,
                    reference.MaxMs);
    double worst = 0;
    for (int effect = 0; effect <= LastTransitionEffect; ++effect) {
        const TTiming timing = Time(frames, [&](double progress) {
            RenderTransitionFrame(effect, from, to, progress, frame);
        });
        worst = std::max(worst, timing.MeanMs);
        std::printf("%2d %-19s %8.2f %8.2f %8.2f %8.2f %10.2f %10.2f\n", effect, qPrintable(TransitionEffectName(effect)),
                    timing.MeanMs, timing.MedianMs, timing.P95Ms, timing.MaxMs, timing.MeanMs / copy.MeanMs,
                    timing.MeanMs / qtFade.MeanMs);
    }
    std::printf("slowest effect, mean per frame: %.2f ms\n", worst);
    return 0;
}
