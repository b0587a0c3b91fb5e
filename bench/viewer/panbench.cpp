// Pans a 24-megapixel picture in the viewer at several zooms and filters, as a user dragging
// the scroll bars would, and prints how long each repaint of the UI thread took.
//   orvpanbench [steps]     (QT_QPA_PLATFORM=offscreen works)
#include "imaging/resample.h"
#include "widgets/imageview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace orv;

namespace {

QImage MakePhotoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x / 7 + y / 3) & 255, (x * y / 4096) & 255, (x ^ y) & 255);
    }
    return image;
}

struct TFigures {
    double Median = 0;
    double Worst = 0;
    double First = 0; // the repaint right after the zoom changed
};

TFigures Pan(TImageView& view, int steps)
{
    std::vector<double> times;
    QScrollBar* bar = view.horizontalScrollBar();
    const int stride = std::max(1, bar->maximum() / std::max(1, steps));
    for (int i = 0; i < steps; ++i) {
        bar->setValue((i * stride) % (bar->maximum() + 1));
        QElapsedTimer timer;
        timer.start();
        view.viewport()->repaint();
        times.push_back(timer.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents(); // lets finished tiles arrive, as between real mouse moves
    }
    const double first = times.front();
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back(), first};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    TImageView view;
    view.resize(1600, 1000);
    view.show();
    view.SetImage(MakePhotoLike(6000, 4000));
    QTextStream out(stdout);
    out << "24 MP picture in a 1600x1000 viewer, " << steps << " pan steps; repaint time on the UI thread (ms)\n";
    const std::pair<const char*, TResampleFilter> filters[] = {
        {"Fast Linear", TResampleFilter::FastLinear}, {"Lanczos3", TResampleFilter::Lanczos3},
        {"None", TResampleFilter::None}};
    for (const auto& [name, filter] : filters) {
        view.SetZoomFilter(filter);
        for (double zoom : {33.3, 66.6, 150.0}) {
            view.SetZoom(zoom);
            const TFigures figures = Pan(view, steps);
            out << QString("%1 at %2%: median %3, worst %4, first %5\n")
                       .arg(QLatin1String(name), -12)
                       .arg(zoom)
                       .arg(figures.Median, 0, 'f', 2)
                       .arg(figures.Worst, 0, 'f', 2)
                       .arg(figures.First, 0, 'f', 2);
            out.flush();
        }
    }
    return 0;
}
