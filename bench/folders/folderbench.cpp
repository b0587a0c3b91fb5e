// The in-process half of bench/folders/run.sh: lists a folder the way a folder view opens it
// (directory details only, no file headers) and sorts it by name, then sorts it again by size.
//   orvfolderbench FOLDER [REPEATS]     prints the medians of REPEATS rounds (default 1) and the
//                                       first round alone

#include "folders/foldermodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace orv;

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: orvfolderbench FOLDER [REPEATS]\n");
        return 2;
    }
    const int repeats = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
    std::vector<double> loads;
    std::vector<double> resorts;
    int count = 0;
    for (int round = 0; round < repeats; ++round) {
        TFolderModel model;
        model.SetFolder(QString::fromLocal8Bit(argv[1]));
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!model.LoadFolder(QStringLiteral("/"), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        loads.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        model.SetSort(TSortKey::Size, false);
        resorts.push_back(timer.nsecsElapsed() / 1e9);
        count = model.GetCount();
    }
    // The first round also pays for the fresh heap, as a window opening its first folder does.
    std::printf("files %d load_seconds %.4f resort_seconds %.4f first_load_seconds %.4f\n", count, Median(loads),
                Median(resorts), loads.front());
    return 0;
}
