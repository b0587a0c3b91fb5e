/*
 * Stores one registry root as a text file, guarded by flock on a sibling ".lock" file. Each change
 * runs under the exclusive lock. LoadLocked reads and parses the file, setting a damaged one
 * aside; the change is applied in memory; then ReplaceAtomically writes a temporary file and
 * renames it over the hive. A batch keeps the lock and the parsed hive in TBatchState from
 * BeginBatch to the outermost EndBatch, so Read and Modify use that copy and only EndBatch writes.
 * A plain Read takes the lock only when the file fails to parse.
 */
#include "platform/registry/hivefile.h"

#include "platform/platformlog.h"
#include "platform/registry/hiveformat.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace orv {

namespace {

QString SystemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Always returns false, so a caller can return Fail(...) directly; errorText may be null.
bool Fail(QString* errorText, int error)
{
    if (errorText)
        *errorText = SystemMessage(error);
    return false;
}

// flock on a file beside the hive: the hive itself is replaced by rename, so it cannot carry the lock.
class TFileLock {
public:
    TFileLock(const QString& path, bool exclusive)
    {
        // O_CREAT lets the first locker make the file; its contents are never read here.
        FFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (FFd < 0) {
            FError = errno;
            return;
        }
        int result;
        do {
            // flock waits until the lock is free, and a signal interrupting the wait retries it
            // instead of failing.
            result = ::flock(FFd, exclusive ? LOCK_EX : LOCK_SH);
        } while (result < 0 && errno == EINTR);
        if (result < 0) {
            FError = errno;
            ::close(FFd);
            FFd = -1;
        }
    }
    ~TFileLock()
    {
        if (FFd >= 0)
            ::close(FFd); // closing releases the lock
    }
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    bool Held() const { return FFd >= 0; }
    int Error() const { return FError; }

private:
    int FFd = -1;
    int FError = 0;
};

// nullopt when the file does not exist; errno is kept for other failures.
std::optional<QByteArray> ReadWhole(const QString& path, int* error)
{
    *error = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is not an error: it gives nullopt with *error left at 0.
        if (errno != ENOENT)
            *error = errno;
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = errno;
            break;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as failure so the loop cannot spin forever.
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

// Temporary file + fsync + rename + fsync of the folder: a reader sees the old or the new file.
bool ReplaceAtomically(const QString& path, const QByteArray& bytes, int* error)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    // errno is captured before close can overwrite it; the temporary is set to 0600 before any
    // data goes into it.
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    *error = ok ? 0 : errno;
    ::close(fd);
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        *error = errno;
        ok = false;
    }
    // On any failure the temporary is removed and the hive stays as it was.
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    // Syncing the folder makes the rename itself durable. A failure here is ignored because the
    // new file is already in place.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace

struct THiveFile::TBatchState {
    // Constructing the state takes the exclusive lock, which is held for as long as the state
    // lives; Depth counts the outermost BeginBatch as 1.
    explicit TBatchState(const QString& lockPath) : Lock(lockPath, true) {}
    TFileLock Lock;
    THiveData Data;
    int Depth = 1;
    // Set only when some change returned true, so a batch that changed nothing writes nothing.
    bool Changed = false;
};

THiveFile::THiveFile(const QString& filePath, TRegRoot root)
    : FFilePath(filePath), FLockPath(filePath + QStringLiteral(".lock")), FRoot(root)
{
}

THiveFile::~THiveFile() = default;

THiveFile::TBatch::~TBatch()
{
    QString error;
    // EndBatch runs only if BeginBatch succeeded, which keeps the nesting count balanced; a
    // destructor cannot report the error, so it is logged.
    if (FHeld && !FHive.EndBatch(&error))
        qCWarning(lcPlatform, "%s could not be written: %s", qPrintable(FHive.FilePath()), qPrintable(error));
}

void THiveFile::RemoveLeftoverTemporaries() const
{
    // Only a writer killed mid-write leaves one; we hold the writers' lock, so none is in use.
    const QFileInfo info(FFilePath);
    // Only names with exactly six characters after the hive's name and a dot match, so the ".lock"
    // file and the ".damaged-" copies are left alone.
    const QStringList leftovers = info.dir().entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files);
    for (const QString& name : leftovers)
        QFile::remove(info.dir().filePath(name));
}

THiveData THiveFile::Read() const
{
    // During a batch the in-memory copy is current and includes changes not yet written.
    if (FBatch)
        return FBatch->Data;
    int error = 0;
    const std::optional<QByteArray> bytes = ReadWhole(FFilePath, &error);
    // A missing or unreadable file reads as an empty hive.
    if (!bytes)
        return {};
    QString reason;
    if (std::optional<THiveData> data = THiveFormat::Parse(*bytes, FRoot, &reason))
        return std::move(*data);
    // Damaged as read: look again under the writers' lock, so that only a file that is still
    // damaged is set aside.
    TFileLock lock(FLockPath, true);
    if (!lock.Held())
        return {};
    const std::optional<QByteArray> again = ReadWhole(FFilePath, &error);
    // A file that vanished or cannot be read by now counts as absent and gives an empty hive; one
    // that is still damaged is set aside.
    return ParseOrSetAside(again.value_or(QByteArray()), again.has_value()).value_or(THiveData());
}

bool THiveFile::Modify(const std::function<bool(THiveData&)>& change, QString* errorText)
{
    if (FBatch) {
        // Inside a batch nothing is written here and the result is always true.
        if (change(FBatch->Data))
            FBatch->Changed = true;
        return true;
    }
    const QString folder = QFileInfo(FFilePath).absolutePath();
    // When errno is 0 after a failed mkpath, EACCES is reported as the reason.
    if (!QDir().mkpath(folder))
        return Fail(errorText, errno ? errno : EACCES);
    TFileLock lock(FLockPath, true);
    if (!lock.Held())
        return Fail(errorText, lock.Error());
    int error = 0;
    std::optional<THiveData> stored = LoadLocked(&error);
    if (!stored)
        return Fail(errorText, error);
    // change returning false means there is nothing to write, which still counts as success.
    if (!change(*stored))
        return true;
    if (!ReplaceAtomically(FFilePath, THiveFormat::Serialize(*stored, FRoot), &error))
        return Fail(errorText, error);
    return true;
}

bool THiveFile::BeginBatch(QString* errorText)
{
    if (FBatch) {
        ++FBatch->Depth;
        return true;
    }
    if (!QDir().mkpath(QFileInfo(FFilePath).absolutePath()))
        return Fail(errorText, errno ? errno : EACCES);
    auto batch = std::make_unique<TBatchState>(FLockPath);
    if (!batch->Lock.Held())
        return Fail(errorText, batch->Lock.Error());
    int error = 0;
    std::optional<THiveData> stored = LoadLocked(&error);
    if (!stored)
        return Fail(errorText, error);
    batch->Data = std::move(*stored);
    // FBatch is set only once both the lock and the data are in hand, so a failed BeginBatch holds
    // nothing.
    FBatch = std::move(batch);
    return true;
}

bool THiveFile::EndBatch(QString* errorText)
{
    // An EndBatch outside any batch, or one that closes an inner batch, only counts down and
    // succeeds.
    if (!FBatch || --FBatch->Depth > 0)
        return true;
    // Moving the state out ends the batch even if the write fails. The lock is released when batch
    // is destroyed, after the write.
    const std::unique_ptr<TBatchState> batch = std::move(FBatch);
    int error = 0;
    if (batch->Changed && !ReplaceAtomically(FFilePath, THiveFormat::Serialize(batch->Data, FRoot), &error))
        return Fail(errorText, error);
    return true;
}

std::optional<THiveData> THiveFile::LoadLocked(int* error)
{
    // Each locked load restricts the hive's folder to its owner.
    QFile::setPermissions(QFileInfo(FFilePath).absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const std::optional<QByteArray> bytes = ReadWhole(FFilePath, error);
    if (*error)
        return std::nullopt;
    std::optional<THiveData> stored = ParseOrSetAside(bytes.value_or(QByteArray()), bytes.has_value());
    if (!stored) {
        *error = errno ? errno : EIO; // a damaged file that stays in place is never overwritten
        return std::nullopt;
    }
    // Leftover temporaries are removed only here, under the writers' lock and after a good load.
    RemoveLeftoverTemporaries();
    return stored;
}

std::optional<THiveData> THiveFile::ParseOrSetAside(const QByteArray& bytes, bool fileExists) const
{
    if (!fileExists)
        return THiveData();
    QString reason;
    if (std::optional<THiveData> data = THiveFormat::Parse(bytes, FRoot, &reason))
        return data;
    // Once the damaged file is moved aside, the next write creates a fresh file from the empty
    // hive plus the change.
    if (SetAside(reason))
        return THiveData();
    return std::nullopt;
}

bool THiveFile::SetAside(const QString& why) const
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = FFilePath + QStringLiteral(".damaged-") + stamp;
    // When that name is taken, -2, -3 and so on are added after the stamp.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = FFilePath + QStringLiteral(".damaged-") + stamp + QStringLiteral("-%1").arg(n);
    if (::rename(QFile::encodeName(FFilePath).constData(), QFile::encodeName(aside).constData()) == 0) {
        qCWarning(lcPlatform, "%s is damaged (%s); kept as %s", qPrintable(FFilePath), qPrintable(why),
                  qPrintable(aside));
        return true;
    }
    const int error = errno;
    qCWarning(lcPlatform, "%s is damaged (%s) and could not be set aside: %s", qPrintable(FFilePath),
              qPrintable(why), std::strerror(error));
    // errno is restored after logging so LoadLocked can report why the rename failed.
    errno = error;
    return false;
}

} // namespace orv
