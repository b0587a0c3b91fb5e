/*
 * Converts file names between raw bytes and QString with a surrogate escape, and wraps the POSIX
 * calls (open, stat, statx, unlink, rename, opendir) so that each gets the exact bytes from
 * EncodeFileName rather than Qt's own encoding. DecodeFileName and EncodeFileName undo each other:
 * an invalid byte becomes one escape character and comes back as that byte. Failures come back
 * through an optional errorText pointer holding the strerror text of errno.
 */
#include "core/nativefilename.h"

#include "platform/shell/trash.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr char16_t EscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at p, or 0 when the bytes there are not one.
int ValidSequenceLength(const unsigned char* p, qsizetype left)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    char32_t min = 0;
    char32_t code = 0;
    // Lead bytes 0xC0 and 0xC1 are refused here, since they can only start overlong two-byte
    // forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2; min = 0x80; code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3; min = 0x800; code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4; min = 0x10000; code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid, so only its lead byte is escaped and
    // the following bytes are checked afresh.
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms fail on min: E0 80 80 decodes to 0, below 0x800, and gives 0. Encoded
    // surrogates fail too, so the decoder can never yield a character that looks like an escape.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool IsEscape(QChar c)
{
    // Only U+DC80 to U+DCFF count, because only bytes from 0x80 upward can be invalid; a byte
    // below 0x80 always decodes as itself.
    return c.unicode() >= EscapeBase + 0x80 && c.unicode() <= EscapeBase + 0xFF;
}

void SetError(QString* errorText, int error)
{
    if (errorText)
        *errorText = QString::fromLocal8Bit(std::strerror(error));
}

QDateTime FromStamp(const statx_timestamp& stamp)
{
    // Sub-millisecond parts are dropped: tv_sec 10 with tv_nsec 1999999 gives 10001 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
}

bool StatAt(int dirFd, const char* name, TNativeFileInfo& info)
{
    struct statx st = {};
    // Without AT_SYMLINK_NOFOLLOW a symbolic link is followed. The name is relative to dirFd, or
    // to the working folder when AT_FDCWD is passed.
    if (statx(dirFd, name, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return false;
    info.IsFile = S_ISREG(st.stx_mode);
    info.Size = qint64(st.stx_size);
    info.FileId = st.stx_ino;
    info.Modified = FromStamp(st.stx_mtime);
    // The birth time is asked for, but stx_mask tells whether the file system filled it in.
    info.Created = (st.stx_mask & STATX_BTIME) ? FromStamp(st.stx_btime) : info.Modified;
    return true;
}

} // namespace

QString DecodeFileName(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    QString text;
    // Valid bytes are not copied one by one: runStart marks the start of the run not yet added,
    // and text is only built once an invalid byte appears.
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < size) {
        const int length = ValidSequenceLength(data + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        if (text.isEmpty())
            text.reserve(size);
        text += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        text += QChar(char16_t(EscapeBase + data[i]));
        runStart = ++i;
    }
    // No byte was escaped, so the whole array decodes in one call.
    if (runStart == 0)
        return QString::fromUtf8(bytes);
    text += QString::fromUtf8(bytes.constData() + runStart, size - runStart);
    return text;
}

QByteArray EncodeFileName(const QString& name)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A low surrogate after a high one is half of a real character, not an escaped byte.
        if (!IsEscape(c) || (i > 0 && name.at(i - 1).isHighSurrogate()))
            continue;
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        // The escape minus its base is the original byte: U+DCFF gives 0xFF.
        bytes += char(c.unicode() - EscapeBase);
        runStart = i + 1;
    }
    // No escape was found, so the plain UTF-8 form is the exact name.
    if (runStart == 0)
        return name.toUtf8();
    bytes += QStringView(name).mid(runStart).toUtf8();
    return bytes;
}

QStringList DecodeArguments(int argc, char* argv[])
{
    QStringList arguments;
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i)
        arguments << DecodeFileName(argv[i]);
    return arguments;
}

bool QtCanOpenByName(const QString& path)
{
    // Compares the exact bytes with the bytes Qt's own encoder makes from the same text.
    return EncodeFileName(path) == QFile::encodeName(path);
}

bool OpenFileForReading(QFile& file, const QString& path, QString* errorText)
{
    // O_CLOEXEC keeps the descriptor out of programs started from this process.
    const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(errorText, errno);
        return false;
    }
    // With AutoCloseHandle the file owns fd once opened; when open fails it never took it, so fd
    // is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

bool NativeFileExists(const QString& path)
{
    struct stat st;
    return ::stat(EncodeFileName(path).constData(), &st) == 0;
}

bool NativeIsFolder(const QString& path)
{
    struct stat st;
    return ::stat(EncodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool NativeIsFile(const QString& path)
{
    struct stat st;
    return ::stat(EncodeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool NativeFileInfo(const QString& path, TNativeFileInfo& info)
{
    if (!StatAt(AT_FDCWD, EncodeFileName(path).constData(), info))
        return false;
    // With no "/" lastIndexOf gives -1, so the whole path becomes the name.
    info.Name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return true;
}

bool NativeRemoveFile(const QString& path, QString* errorText)
{
    if (::unlink(EncodeFileName(path).constData()) == 0)
        return true;
    SetError(errorText, errno);
    return false;
}

bool NativeMoveToTrash(const QString& path, QString* errorText)
{
    return MoveToTrash(EncodeFileName(path), errorText);
}

bool NativeRenameFile(const QString& oldPath, const QString& newPath, QString* errorText)
{
    if (::rename(EncodeFileName(oldPath).constData(), EncodeFileName(newPath).constData()) == 0)
        return true;
    SetError(errorText, errno);
    return false;
}

bool ListFolderFiles(const QString& folder, std::vector<TNativeFileInfo>& files, QString* errorText,
                     const std::function<bool(const QString& name)>& accept)
{
    const auto folderError = [&](int error) {
        if (errorText)
            *errorText = QStringLiteral("Cannot read the folder %1: %2")
                             .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
    };
    DIR* dir = ::opendir(EncodeFileName(folder).constData());
    if (!dir) {
        folderError(errno);
        return false;
    }
    const int dirFd = ::dirfd(dir);
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) {
                folderError(errno);
                ok = false;
            }
            break;
        }
        // Skips ".", "..", every dot-file and entries reported as folders; links and entries of
        // unknown type go on to the stat below, which decides.
        if (entry->d_name[0] == '.' || entry->d_type == DT_DIR)
            continue;
        TNativeFileInfo info;
        info.Name = DecodeFileName(QByteArray(entry->d_name));
        // The name filter runs before statx, so rejected names cost no metadata read.
        if (accept && !accept(info.Name))
            continue;
        // Vanished files, dangling links and link loops fail here and are left out.
        if (!StatAt(dirFd, entry->d_name, info) || !info.IsFile)
            continue;
        files.push_back(std::move(info));
    }
    ::closedir(dir);
    return ok;
}

} // namespace orv
