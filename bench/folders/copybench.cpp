// Copies every file of one folder into another with the program's file-operation engine, the way
// a paste does, and reports the wall time and the longest the main thread's event loop went
// without a turn meanwhile (what a user would feel as the window stalling).
//
// orvcopybench SOURCE_FOLDER TARGET_FOLDER
// prints: seconds=<wall time> bytes=<copied> stall_ms=<longest gap between event-loop turns>

#include "platform/fileops/fileoperation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvcopybench SOURCE_FOLDER TARGET_FOLDER\n");
        return 2;
    }
    const QByteArray source = argv[1];
    QList<QByteArray> files;
    for (const QString& name : QDir(QFile::decodeName(source)).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        files << source + '/' + QFile::encodeName(name);

    orv::TFileOperation operation(orv::TFileOperation::TKind::Copy, files, argv[2]);
    qint64 longestGap = 0;
    QElapsedTimer sinceTurn;
    QTimer tick; // a turn of the event loop every 5 ms while nothing stalls it
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTurn.elapsed());
        sinceTurn.restart();
    });
    // The progress reaches the main thread as a dialog would take it.
    qint64 lastDone = 0;
    QObject::connect(&operation, &orv::TFileOperation::Progress, [&](qint64 done, qint64, int, int, const QByteArray&) {
        lastDone = done;
    });
    QElapsedTimer wall;
    wall.start();
    sinceTurn.start();
    tick.start();
    operation.Run();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    if (!operation.Succeeded()) {
        std::fprintf(stderr, "copy failed: %s\n", qPrintable(operation.Errors().join(QLatin1Char('\n'))));
        return 1;
    }
    std::printf("seconds=%.3f bytes=%lld stall_ms=%lld\n", seconds, static_cast<long long>(lastDone),
                static_cast<long long>(longestGap - 5 > 0 ? longestGap - 5 : 0));
    return 0;
}
