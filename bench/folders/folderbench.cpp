// The in-process half of bench/folders/run.sh: lists a folder the way a folder view opens it
// (directory details only, no file headers) and sorts it by name.

#include "folders/foldermodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace orv;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvfolderbench FOLDER\n");
        return 2;
    }
    TFolderModel model;
    model.SetFolder(QString::fromLocal8Bit(argv[1]));
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!model.LoadFolder(QStringLiteral("/"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double loaded = timer.nsecsElapsed() / 1e9;
    timer.restart();
    model.SetSort(TSortKey::Size, false);
    std::printf("files %d load_seconds %.3f resort_seconds %.3f\n", model.GetCount(), loaded,
                timer.nsecsElapsed() / 1e9);
    return 0;
}
