/*
 * Fills picture dimensions into the folder model by reading file headers on a one-thread worker.
 * BackfillDetails picks a batch from a cursor that wraps to the start, and hands the paths to the
 * worker. The worker posts its results back to the UI thread, where Arrived applies those that
 * still match a listed file and then runs the caller's done callback. A generation counter and a
 * shared cancel flag let Cancel drop a pass under way. A file whose header fails is remembered
 * with its modification time and skipped until that time changes.
 */
#include "folders/detailsreader.h"

#include "core/nativefilename.h"

#include "folders/folderhost.h"
#include "folders/foldermodel.h"
#include "folders/folderslog.h"
#include "imaging/imageio.h"
#include "imaging/metadata/exifthumbnail.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <fcntl.h>
#include <sys/stat.h>

namespace orv {

namespace {

// Paths handed to one pass; the worker stops earlier when its time is up.
constexpr int MaxBatch = 4096;

// The worker gets copies of path and caption, so it never reads the model.
struct TJob {
    QString Path;
    QString Caption;
};


// Mending the EXIF thumbnail changes no pixel: the photo keeps the times it had, so that it
// does not look edited now to the user, to backups or to programs sorting by date.
TImageStatus RepairKeepingFileTimes(const QString& path)
{
    const QByteArray native = EncodeFileName(path);
    struct stat before {};
    // If stat fails the old times are unknown, and the file keeps whatever times the rewrite gave
    // it.
    const bool known = ::stat(native.constData(), &before) == 0;
    bool rewritten = false;
    const TImageStatus repaired = RefreshExifThumbnail(path, &rewritten);
    // Times are restored only when the thumbnail was actually rewritten; utimensat sets access and
    // modification times, not the change time.
    if (known && rewritten) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, native.constData(), times, 0);
    }
    return repaired;
}

} // namespace

TDetailsReader::TDetailsReader(TFolderModel& model, TFolderHost& host, QObject* parent)
    : QObject(parent), FModel(model), FHost(host), FCancelled(std::make_shared<std::atomic_bool>(false))
{
}

TDetailsReader::~TDetailsReader()
{
    Cancel();
}

void TDetailsReader::Cancel()
{
    // The running worker holds its own pointer to the old flag, so setting it stops that pass; the
    // fresh flag lets the next pass run.
    FCancelled->store(true);
    FCancelled = std::make_shared<std::atomic_bool>(false);
    // Results the cancelled worker still posts now carry an old generation and are ignored by
    // Arrived.
    ++FGeneration;
    FReading = false;
    // The cancelled pass's done callback is dropped without being run.
    FDone = nullptr;
}

bool TDetailsReader::NeedsDetails(int index) const
{
    const PictureEntry& entry = FModel.Entry(index);
    if (!entry.DimensionsText.isEmpty())
        return false;
    const auto unreadable = FUnreadable.constFind(entry.FileName);
    // A file that failed before is tried again only once its modification time differs from the
    // recorded one.
    return unreadable == FUnreadable.constEnd() || *unreadable != entry.Modified;
}

void TDetailsReader::BackfillDetails(int budgetMs, std::function<void()> done)
{
    FDetailsPending = false;
    const int count = FModel.GetCount();
    // A cursor past the end, for example after entries were removed, restarts at 0. With count 10,
    // cursor 7 and only entry 2 lacking dimensions, the first search finds nothing and the search
    // from 0 finds 2.
    const int start = FDetailsCursor < count ? FDetailsCursor : 0;
    int first = start;
    while (first < count && !NeedsDetails(first))
        ++first;
    if (first >= count) {
        // Pictures before the cursor (a re-sort moved them there) are found from the start.
        FDetailsCursor = 0;
        first = 0;
        while (first < start && !NeedsDetails(first))
            ++first;
        if (first >= start) {
            // Nothing lacks dimensions: done runs at once, on this call, and FDetailsPending stays
            // false.
            done();
            return;
        }
    }
    FDetailsPending = true;
    FDetailsCursor = first;
    auto jobs = std::make_shared<std::vector<TJob>>();
    // The batch takes up to MaxBatch entries from first to the end only; entries before first wait
    // for a later pass.
    for (int i = first; i < count && int(jobs->size()) < MaxBatch; ++i)
        if (NeedsDetails(i))
            jobs->push_back({FModel.Entry(i).FileName, FModel.GetCaption(FModel.Names()[i])});

    FReading = true;
    FDone = std::move(done);
    // Each pass gets a new generation, and only its own results are applied.
    const quint64 generation = ++FGeneration;
    QPointer<TDetailsReader> self(this);
    const auto post = [self](std::function<void(TDetailsReader&)> work) {
        // The application outlives the reader; whether the reader is still there is asked there.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, work = std::move(work)] {
            if (self)
                work(*self);
        }, Qt::QueuedConnection);
    };
    // The worker captures copies only: the job list, the budget, the generation, the poster and
    // the cancel flag as it is now.
    FWorker.Start([jobs, budgetMs, generation, post, cancelled = FCancelled] {
        QElapsedTimer clock;
        clock.start();
        std::vector<TResult> results;
        for (const TJob& job : *jobs) {
            // Time is checked only once a result exists, so a pass that is not cancelled reads at
            // least one header, even with a budget of 0.
            if (cancelled->load() || (!results.empty() && clock.elapsed() > budgetMs))
                break;
            TResult result{job.Path};
            TIOParams params;
            // A header giving zero or negative size counts as unreadable, so Arrived records it in
            // FUnreadable.
            if (ReadPictureHeader(job.Path, params) && params.Width > 0 && params.Height > 0) {
                result.Read = true;
                result.Width = params.Width;
                result.Height = params.Height;
                if (!ExifThumbnailFits(params)) {
                    const QString note = QStringLiteral("Updating EXIF Thumbnail for %1...").arg(job.Caption);
                    // The status text is set before the rewrite and cleared after it, both queued
                    // to the UI thread.
                    post([note](TDetailsReader& reader) { reader.FHost.ShowStatusText(note); });
                    if (const TImageStatus repaired = RepairKeepingFileTimes(job.Path); !repaired)
                        qCInfo(lcFolders).noquote() << repaired.ErrorText();
                    post([](TDetailsReader& reader) { reader.FHost.ShowStatusText({}); });
                }
            }
            results.push_back(std::move(result));
        }
        // Results go back even when time cut the batch short; entries not reached still need
        // details and are found by a later pass.
        post([generation, results = std::move(results)](TDetailsReader& reader) { reader.Arrived(generation, results); });
    });
}

void TDetailsReader::Arrived(quint64 generation, const std::vector<TResult>& results)
{
    // A stale pass leaves FReading, the cursor and FDone as the newer state set them.
    if (generation != FGeneration)
        return;
    FReading = false;
    for (const TResult& result : results) {
        // The name after the last slash finds the entry, and the full path is then compared.
        const QString name = result.Path.mid(result.Path.lastIndexOf(QLatin1Char('/')) + 1);
        const int index = FModel.IndexOfName(name);
        // The list may have changed meanwhile; only the same file takes the result.
        if (index < 0 || FModel.Entry(index).FileName != result.Path)
            continue;
        if (result.Read) {
            FModel.SetDimensions(index, result.Width, result.Height);
        } else {
            FUnreadable.insert(result.Path, FModel.Entry(index).Modified);
        }
        // The cursor moves past the last applied result, so the next pass starts after what this
        // one covered.
        FDetailsCursor = index + 1;
    }
    FDetailsPending = false;
    // Pending is worked out anew over the whole list, stopping at the first entry still lacking
    // dimensions.
    for (int i = 0; i < FModel.GetCount() && !FDetailsPending; ++i)
        FDetailsPending = NeedsDetails(i);
    // FDone is cleared before the call, so done may start another pass that sets a new FDone.
    if (auto done = std::move(FDone)) {
        FDone = nullptr;
        done();
    }
}

} // namespace orv
