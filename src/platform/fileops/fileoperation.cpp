/*
 * Copies or moves a list of files into one target folder on a worker thread. Start creates the
 * thread that runs Work, which sums the sizes and calls CopyOrMoveOne for each source. Collisions
 * are put to the owner's thread through AskCollision with a blocking queued call, and an answer
 * given for all is reused. A move tries a rename first and falls back to CopyFile plus unlink
 * across file systems. CopyFile writes a hidden temporary file in the target folder and renames it
 * into place. FCancelled is checked between files and between chunks; FErrors and FDone collect
 * the results.
 */
#include "platform/fileops/fileoperation.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// At most one routine progress signal per 40 ms, about 25 a second.
constexpr int ReportEveryMs = 40;
// Small enough that a cancel is heard at once, large enough that the kernel copies at full speed.
constexpr qint64 CopyChunk = qint64(8) << 20;

QByteArray NameOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "/a/b.png" gives "b.png"; a path without a slash is its own name.
    return slash < 0 ? path : path.mid(slash + 1);
}

QByteArray Joined(const QByteArray& folder, const QByteArray& name)
{
    // Keeps the root folder "/" from producing a doubled slash.
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Shown(const QByteArray& name)
{
    return QString::fromUtf8(name);
}

// The name of a file written under its final name only when complete: hidden, so no file
// manager or view lists it, and marked as ours.
QByteArray TemporaryTemplate(const QByteArray& folder, const QByteArray& name)
{
    // The name is cut to NAME_MAX - 24 bytes (231 on Linux) so that ".", the name and
    // ".orvpart-XXXXXX" (15 bytes) fit within 255.
    return Joined(folder, "." + name.left(NAME_MAX - 24) + ".orvpart-XXXXXX");
}

// Renames without ever replacing an existing file.
bool RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
    // RENAME_NOREPLACE makes the kernel fail with EEXIST rather than overwrite the target.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS means the flag itself is unsupported; any other error is final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link refuses an existing name just the same.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

bool Exists(const QByteArray& path, struct stat* info = nullptr)
{
    struct stat local {};
    // lstat counts a dangling symbolic link as existing, so its name is not reused.
    return ::lstat(path.constData(), info ? info : &local) == 0;
}

// Owns one descriptor and closes it on destruction unless Release has taken it back.
class TFd {
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    // Lets the caller close the descriptor itself and check the result.
    int Release()
    {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

private:
    int FFd;
};

} // namespace

TFileOperation::TFileOperation(TKind kind, QList<QByteArray> sources, QByteArray targetFolder, QObject* parent)
    : QObject(parent), FKind(kind), FSources(std::move(sources)), FTargetFolder(std::move(targetFolder))
{
    // "/tmp/out//" becomes "/tmp/out", while "/" stays as it is.
    while (FTargetFolder.size() > 1 && FTargetFolder.endsWith('/'))
        FTargetFolder.chop(1);
}

TFileOperation::~TFileOperation()
{
    // The worker uses this object, so the destructor asks it to stop and waits before anything is
    // freed.
    if (FThread) {
        FCancelled = true;
        FThread->wait();
        delete FThread;
    }
}

void TFileOperation::Start()
{
    if (FThread)
        return;
    // The thread runs Work on this object, which the destructor keeps alive until the thread ends.
    FThread = QThread::create([this] { Work(); });
    // With this as context, the lambda runs in the object's own thread after the worker has ended.
    connect(FThread, &QThread::finished, this, [this] {
        // deleteLater, because the thread object is still emitting finished. Clearing FThread lets
        // the destructor skip it and lets Start run again.
        FThread->deleteLater();
        FThread = nullptr;
        emit Finished();
    });
    FThread->start();
}

void TFileOperation::Run()
{
    QEventLoop loop;
    // Connected before Start, so a Finished that comes quickly is not missed.
    connect(this, &TFileOperation::Finished, &loop, &QEventLoop::quit);
    Start();
    if (FThread)
        loop.exec();
}

QByteArray TFileOperation::UniqueName(const QByteArray& folder, const QByteArray& name)
{
    // "a.png" taken gives "a(2).png", then "a(3).png" and so on. "a.tar.gz" gives "a.tar(2).gz",
    // and ".hidden", whose only dot is at 0, gives ".hidden(2)".
    if (!Exists(Joined(folder, name)))
        return name;
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray stem = dot > 0 ? name.left(dot) : name;
    const QByteArray ext = dot > 0 ? name.mid(dot) : QByteArray();
    for (int n = 2;; ++n) {
        const QByteArray candidate = stem + '(' + QByteArray::number(n) + ')' + ext;
        if (!Exists(Joined(folder, candidate)))
            return candidate;
    }
}

void TFileOperation::Work()
{
    for (const QByteArray& source : FSources) {
        struct stat info {};
        // The total counts only sources that stat shows as regular files.
        if (::stat(source.constData(), &info) == 0 && S_ISREG(info.st_mode))
            FTotalBytes += info.st_size;
    }
    FClock.start();
    FLastReportMs = -1;
    for (const QByteArray& source : std::as_const(FSources)) {
        if (FCancelled)
            break;
        FCurrent = NameOf(source);
        struct stat info {};
        // The size is read before the copy, because a moved file no longer exists under its old
        // path afterwards.
        const qint64 size = ::stat(source.constData(), &info) == 0 ? info.st_size : 0;
        const qint64 before = FBytesDone;
        CopyOrMoveOne(source);
        // Resetting from before drops the per-chunk counts CopyFile added, so a finished file adds
        // exactly its size.
        FBytesDone = before + size; // skipped and failed files count as passed
        ++FFilesDone;
        ReportProgress(false);
    }
    ReportProgress(true);
}

void TFileOperation::ReportProgress(bool force)
{
    const qint64 now = FClock.elapsed();
    // After a report at 0 ms, calls at 10 and 30 ms are dropped and one at 45 ms is sent; force
    // always sends.
    if (!force && FLastReportMs >= 0 && now - FLastReportMs < ReportEveryMs)
        return;
    FLastReportMs = now;
    // Emitted from the worker thread.
    emit Progress(FBytesDone, FTotalBytes, FFilesDone, int(FSources.size()), FCurrent);
}

TCollisionAnswer TFileOperation::AskCollision(const QByteArray& source, const QByteArray& target)
{
    if (FHaveStandingAnswer)
        return FStandingAnswer;
    // Without a handler every collision is skipped.
    TCollisionAnswer answer{TCollisionChoice::Skip, false};
    if (FCollisionHandler) {
        // The question is the owner's (its thread shows the dialogs); the worker waits for it.
        QMetaObject::invokeMethod(
            this, [&] { answer = FCollisionHandler(source, target); }, Qt::BlockingQueuedConnection);
    }
    // Cancel is never stored, since it ends the operation anyway.
    if (answer.ApplyToAll && answer.Choice != TCollisionChoice::Cancel) {
        FHaveStandingAnswer = true;
        FStandingAnswer = answer;
    }
    return answer;
}

bool TFileOperation::CopyOrMoveOne(const QByteArray& source)
{
    const QByteArray name = NameOf(source);
    const auto fail = [&](const QString& text) {
        FErrors << QStringLiteral("\"%1\": %2").arg(Shown(name), text);
        return false;
    };
    struct stat sourceInfo {};
    if (::stat(source.constData(), &sourceInfo) != 0)
        return fail(Reason(errno));
    if (!S_ISREG(sourceInfo.st_mode))
        return fail(QStringLiteral("not a file"));

    QByteArray target = Joined(FTargetFolder, name);
    bool replace = false;
    struct stat targetInfo {};
    if (Exists(target, &targetInfo)) {
        // Same device and inode: the target is the source itself, for example a copy into the
        // source's own folder.
        const bool same = targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino;
        if (same && FKind == TKind::Move)
            return true; // already where it is to go
        if (S_ISDIR(targetInfo.st_mode))
            return fail(QStringLiteral("a folder of that name is in the way in %1").arg(Shown(FTargetFolder)));
        // A copy onto itself is never asked about; it always gets a new name.
        TCollisionChoice choice = TCollisionChoice::KeepBoth; // a copy onto itself gets a new name
        if (!same)
            choice = AskCollision(source, target).Choice;
        switch (choice) {
        case TCollisionChoice::Cancel:
            // The file stays untouched, and Work stops before the next source.
            FCancelled = true;
            return false;
        case TCollisionChoice::Skip:
            return true;
        case TCollisionChoice::KeepBoth:
            // The free name is found now; if it is taken before placement, RenameNoReplace refuses
            // it and the file fails.
            target = Joined(FTargetFolder, UniqueName(FTargetFolder, name));
            break;
        case TCollisionChoice::Replace:
            replace = true;
            break;
        }
    }

    if (FKind == TKind::Move) {
        // Replace uses a plain rename, which swaps the target out in one step.
        const bool renamed = replace ? ::rename(source.constData(), target.constData()) == 0
                                     : RenameNoReplace(source, target);
        if (renamed) {
            FDone.append({source, target});
            return true;
        }
        // EXDEV means another file system, which needs a copy; any other error fails the file.
        if (errno != EXDEV)
            return fail(Reason(errno));
    }
    QString error;
    if (!CopyFile(source, target, replace, error))
        return fail(error);
    if (FKind == TKind::Move) {
        // Another file system: the copy is complete and checked, only now the original goes.
        struct stat copied {};
        // Only a copy of the original's size lets the original be removed.
        if (::stat(target.constData(), &copied) != 0 || copied.st_size != sourceInfo.st_size)
            return fail(QStringLiteral("the copy's size does not match; the original is kept"));
        if (::unlink(source.constData()) != 0)
            return fail(QStringLiteral("copied, but the original could not be removed: %1").arg(Reason(errno)));
    }
    FDone.append({source, target});
    return true;
}

bool TFileOperation::CopyFile(const QByteArray& source, const QByteArray& target, bool replace, QString& error)
{
    TFd in(::open(source.constData(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0) {
        error = Reason(errno);
        return false;
    }
    // The temporary file sits in the target folder, so the final rename stays within one file
    // system.
    QByteArray temporary = TemporaryTemplate(FTargetFolder, NameOf(target));
    TFd out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.Get() < 0) {
        error = QStringLiteral("cannot write in %1: %2").arg(Shown(FTargetFolder), Reason(errno));
        return false;
    }
    // Removes the temporary file; out, if still open, is closed by its TFd.
    const auto abandon = [&](const QString& text) {
        ::unlink(temporary.constData());
        error = text;
        return false;
    };
    qint64 copied = 0;
    bool kernelCopy = true;
    QByteArray buffer;
    while (copied < info.st_size) {
        if (FCancelled)
            return abandon(QStringLiteral("cancelled"));
        // A 20 MiB file is copied in chunks of 8, 8 and 4 MiB.
        const qint64 want = std::min<qint64>(CopyChunk, info.st_size - copied);
        ssize_t got = -1;
        if (kernelCopy) {
            // With null offsets both file positions advance, so a later switch to read and write
            // continues where this stopped.
            got = ::copy_file_range(in.Get(), nullptr, out.Get(), nullptr, size_t(want), 0);
            // These errors mean the kernel copy is unavailable here; the same chunk is retried
            // with read and write.
            if (got < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (buffer.isEmpty())
                buffer.resize(1 << 20);
            // At most 1 MiB per round, even though a chunk is 8 MiB.
            got = ::read(in.Get(), buffer.data(), size_t(std::min<qint64>(want, buffer.size())));
            // Partial writes are repeated until the whole read is written.
            for (ssize_t written = 0; got > 0 && written < got;) {
                const ssize_t n = ::write(out.Get(), buffer.constData() + written, size_t(got - written));
                if (n < 0) {
                    got = -1;
                    break;
                }
                written += n;
            }
        }
        if (got < 0)
            return abandon(Reason(errno));
        if (got == 0)
            break; // the source shrank meanwhile
        copied += got;
        FBytesDone += got;
        ReportProgress(false);
    }
    // Only a short read reaches here with fewer bytes; the loop never reads past the size taken at
    // the start.
    if (copied != info.st_size)
        return abandon(QStringLiteral("the file changed while it was copied"));
    // The copy keeps the original's permissions and modification time, as file managers do.
    ::fchmod(out.Get(), info.st_mode & 07777);
    // Access time first, then modification time, as futimens expects.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(out.Get(), times);
    // close can report a write error that was held back, so its result is checked.
    if (::close(out.Release()) != 0)
        return abandon(Reason(errno));
    const bool placed = replace ? ::rename(temporary.constData(), target.constData()) == 0
                                : RenameNoReplace(temporary, target);
    if (!placed)
        return abandon(errno == EEXIST ? QStringLiteral("a file of that name appeared meanwhile") : Reason(errno));
    return true;
}

} // namespace orv
