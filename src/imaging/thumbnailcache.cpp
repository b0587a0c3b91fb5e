/*
 * Keeps a per-user disk cache of thumbnails. Each entry is a PNG named by the MD5 of the file's
 * URI, placed in a normal (128) or large (256) folder, and carrying the file's URI, modification
 * time and size in text chunks, so a stale entry is recognised and ignored. Thumbnail is the main
 * path: it looks for an entry through Cached and Find, otherwise makes the thumbnail at the cached
 * side, stores it through Store, Write and ReplaceFile, and fits it to the requested size; a file
 * that cannot be read gets a fail record instead. An empty root makes Accepts refuse every path.
 */
#include "imaging/thumbnailcache.h"

#include "core/nativefilename.h"
#include "imaging/thumbnailer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace orv {

namespace {

constexpr int NormalSide = 128;
constexpr int LargeSide = 256;
const char* const UriKey = "Thumb::URI";
const char* const MTimeKey = "Thumb::MTime";
const char* const SizeKey = "Thumb::Size";
const char* const WidthKey = "Thumb::Image::Width";
const char* const HeightKey = "Thumb::Image::Height";

using TTextChunks = QList<QPair<QByteArray, QByteArray>>;

// Relative paths are taken against the current folder, and cleanPath folds . and .. away, so a/./b
// and a/b give the same entry.
QString AbsolutePath(const QString& path)
{
    return QDir::cleanPath(path.startsWith(QLatin1Char('/')) ? path : QDir::currentPath() + QLatin1Char('/') + path);
}

QString SideFolder(int cachedSide)
{
    return cachedSide == NormalSide ? QStringLiteral("/normal/") : QStringLiteral("/large/");
}

// The name is the hex MD5 of the URI plus .png, so one file has the same name in each side folder
// and in the fail folder.
QString EntryName(const QByteArray& uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
}

QString ErrorText(const QString& what, int error)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
}

// Our entries carry their text in tEXt chunks right after the header: some readers of the
// cache look only there, and Qt's writer would compress long values into zTXt.
QByteArray TextChunks(const TTextChunks& text)
{
    QByteArray chunks;
    for (const auto& [key, value] : text) {
        // A PNG chunk is the big-endian length of the data alone (hence size - 4, leaving out the
        // type), then the type and data, then a CRC-32 over type and data.
        const QByteArray body = "tEXt" + key + '\0' + value;
        char number[4];
        qToBigEndian(quint32(body.size() - 4), number);
        chunks.append(number, 4).append(body);
        qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), number);
        chunks.append(number, 4);
    }
    return chunks;
}

bool MakeFolders(const QByteArray& folder, int& error)
{
    // Makes each prefix that ends before a '/', then the whole folder: for /a/b it tries /a, then
    // /a/b, passing over folders that already exist.
    for (qsizetype i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder.at(i) != '/')
            continue;
        // The cache is private to its user: folders we make are 0700.
        if (::mkdir(folder.left(i).constData(), 0700) != 0 && errno != EEXIST) {
            error = errno;
            return false;
        }
    }
    struct stat st;
    // The final stat catches a path that exists but is no folder, which mkdir reports only as
    // EEXIST; ENOTDIR is reported when errno is zero.
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = errno ? errno : ENOTDIR;
        return false;
    }
    return true;
}

// A temporary file in the entry's own folder renamed over it: a reader sees the old entry or
// the whole new one. mkostemp makes it 0600, as the cache wants.
TImageStatus ReplaceFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = EncodeFileName(path);
    QByteArray temporary = target + ".XXXXXX";
    // mkostemp replaces the X's in place with a unique name, and fails with ENOENT when the
    // entry's folder does not exist yet.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    int error = errno;
    if (fd < 0 && error == ENOENT) {
        if (!MakeFolders(target.left(target.lastIndexOf('/')), error))
            return TImageStatus::Failed(ErrorText(QStringLiteral("Cannot make the thumbnail folder for %1").arg(path), error));
        // The template is rebuilt so that the retry starts from a fresh pattern.
        temporary = target + ".XXXXXX";
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        error = errno;
    }
    if (fd < 0)
        return TImageStatus::Failed(ErrorText(QStringLiteral("Cannot write %1").arg(path), error));
    QFile out;
    // With AutoCloseHandle the QFile closes fd itself; when open fails it does not own fd, so fd
    // is closed here.
    if (!out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        ::close(fd);
    bool ok = out.isOpen() && out.write(bytes) == bytes.size();
    QString why = out.errorString();
    out.close();
    // The rename happens only after a complete write, and on any failure the temporary is unlinked
    // so that no partial file stays in the folder.
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        ok = false;
        why = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (ok)
        return TImageStatus::Ok();
    ::unlink(temporary.constData());
    return TImageStatus::Failed(QStringLiteral("Cannot write %1: %2").arg(path, why));
}

// Reads the entry at entryPath when it is current for the file (URI, modification time and,
// when the entry states it, size). image null: only the text is checked (fail entries).
bool ReadEntry(const QString& entryPath, const QByteArray& uri, const TNativeFileInfo& file, int maxSide, QImage* image,
               QSize* original)
{
    QFile device;
    if (!OpenFileForReading(device, entryPath))
        return false;
    QImageReader reader(&device, "png");
    // size() reads only the PNG header, so an oversized entry is turned down before its pixels are
    // decoded; fail entries (image null) need only a non-empty size.
    const QSize stored = reader.size();
    if (stored.isEmpty() || (image && (stored.width() > maxSide || stored.height() > maxSide)))
        return false;
    // The reader's own text() splits keys at their first colon; the image keeps them whole.
    const QImage read = reader.read();
    const QString storedSize = read.text(QLatin1String(SizeKey));
    // Modification times are compared as whole seconds since the epoch, as FileText writes them;
    // an entry without a size key matches any size.
    if (read.isNull() || read.text(QLatin1String(UriKey)) != QLatin1String(uri)
        || read.text(QLatin1String(MTimeKey)) != QString::number(file.Modified.toSecsSinceEpoch())
        || (!storedSize.isEmpty() && storedSize != QString::number(file.Size)))
        return false;
    if (image) {
        *image = read;
        *original = QSize(read.text(QLatin1String(WidthKey)).toInt(), read.text(QLatin1String(HeightKey)).toInt());
    }
    return true;
}

TTextChunks FileText(const QByteArray& uri, const TNativeFileInfo& file)
{
    return {{UriKey, uri},
            {MTimeKey, QByteArray::number(file.Modified.toSecsSinceEpoch())},
            {SizeKey, QByteArray::number(file.Size)},
            {"Software", "Orvella " ORV_VERSION}};
}

} // namespace

// An empty root stays empty, which turns the cache off through Accepts.
TThumbnailCache::TThumbnailCache(const QString& root) : FRoot(root.isEmpty() ? QString() : AbsolutePath(root))
{
}

TThumbnailCache TThumbnailCache::FromEnvironment()
{
    // A relative XDG_CACHE_HOME is to be ignored.
    const QString cacheHome = DecodeFileName(qgetenv("XDG_CACHE_HOME"));
    if (cacheHome.startsWith(QLatin1Char('/')))
        return TThumbnailCache(cacheHome + QStringLiteral("/thumbnails"));
    const QString home = DecodeFileName(qgetenv("HOME"));
    return TThumbnailCache(home.startsWith(QLatin1Char('/')) ? home + QStringLiteral("/.cache/thumbnails") : QString());
}

QByteArray TThumbnailCache::FileUri(const QString& path)
{
    static const char* const Hex = "0123456789ABCDEF";
    const QByteArray bytes = EncodeFileName(AbsolutePath(path));
    QByteArray uri("file://");
    uri.reserve(uri.size() + bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = uchar(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || (byte != 0 && std::strchr("-_.!~*'()/:@&=+$,", c))) {
            uri += c;
        } else {
            uri += '%';
            uri += Hex[byte >> 4];
            uri += Hex[byte & 15];
        }
    }
    return uri;
}

int TThumbnailCache::CachedSide(int size)
{
    // Requests up to 128 use the normal folder, up to 256 the large one, and larger ones are not
    // cached: 100 gives 128, 200 gives 256, 300 gives 0.
    return size <= NormalSide ? NormalSide : size <= LargeSide ? LargeSide : 0;
}

QString TThumbnailCache::EntryPath(const QString& path, int cachedSide) const
{
    return FRoot + SideFolder(cachedSide) + EntryName(FileUri(path));
}

QString TThumbnailCache::FailEntryPath(const QString& path) const
{
    return FRoot + QStringLiteral("/fail/orvella-" ORV_VERSION "/") + EntryName(FileUri(path));
}

// The trailing '/' keeps a sibling folder whose name merely starts with the root's from counting
// as inside the cache.
bool TThumbnailCache::Accepts(const QString& path) const
{
    // A thumbnail of a thumbnail would only fill the cache.
    return !FRoot.isEmpty() && !AbsolutePath(path).startsWith(FRoot + QLatin1Char('/'));
}

TThumbnailCache::TFound TThumbnailCache::Find(const QString& path, const TNativeFileInfo& file, int size,
                                              TPicture& thumbnail) const
{
    if (!Accepts(path) || CachedSide(size) == 0)
        return TFound::Nothing;
    const QByteArray uri = FileUri(path);
    const QString name = EntryName(uri);
    for (const int side : {NormalSide, LargeSide}) {
        QImage image;
        QSize original;
        // The normal folder is tried first and serves only requests up to 128, while a large entry
        // can serve either; ReadEntry also turns down an entry larger than its folder's side.
        if (side >= CachedSide(size) && ReadEntry(FRoot + SideFolder(side) + name, uri, file, side, &image, &original)) {
            thumbnail.Image = std::move(image);
            // The params are reset so that nothing from an earlier picture survives; the original
            // size comes from the entry, 0 by 0 when it stored none.
            thumbnail.Params = TIOParams();
            thumbnail.Params.Width = original.width();
            thumbnail.Params.Height = original.height();
            return TFound::Thumbnail;
        }
    }
    // The fail record is read only when no thumbnail matched.
    return ReadEntry(FailEntryPath(path), uri, file, 0, nullptr, nullptr) ? TFound::Failure : TFound::Nothing;
}

TImageStatus TThumbnailCache::Store(const QString& path, const TNativeFileInfo& file, int cachedSide,
                                    const TPicture& thumbnail) const
{
    if (!Accepts(path) || (cachedSide != NormalSide && cachedSide != LargeSide))
        return TImageStatus::Failed(QStringLiteral("The thumbnail cache takes no thumbnail of %1.").arg(path));
    const QByteArray uri = FileUri(path);
    TTextChunks text = FileText(uri, file);
    const QSize original(thumbnail.Params.Width, thumbnail.Params.Height);
    if (!original.isEmpty())
        text += {{WidthKey, QByteArray::number(original.width())}, {HeightKey, QByteArray::number(original.height())}};
    return Write(FRoot + SideFolder(cachedSide) + EntryName(uri), FitThumbnail(thumbnail.Image, original, cachedSide), text);
}

TImageStatus TThumbnailCache::StoreFailure(const QString& path, const TNativeFileInfo& file) const
{
    if (!Accepts(path))
        return TImageStatus::Failed(QStringLiteral("The thumbnail cache takes no record of %1.").arg(path));
    // The failure record is a 1 by 1 transparent PNG, since only its text chunks are read back.
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    return Write(FailEntryPath(path), mark, FileText(FileUri(path), file));
}

TImageStatus TThumbnailCache::Write(const QString& entryPath, const QImage& image, const TTextChunks& text) const
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return TImageStatus::Failed(QStringLiteral("Cannot encode the thumbnail %1: %2").arg(entryPath, writer.errorString()));
    // The signature (8 bytes) and the header chunk (25) come first; the text goes right after.
    constexpr qsizetype HeaderEnd = 33;
    // The signature and header chunk take 33 bytes (8, then 4 length, 4 type, 13 data and 4 CRC);
    // bytes 12..15 are the first chunk's type.
    if (png.size() < HeaderEnd || png.mid(12, 4) != "IHDR")
        return TImageStatus::Failed(QStringLiteral("Cannot encode the thumbnail %1.").arg(entryPath));
    png.insert(HeaderEnd, TextChunks(text));
    return ReplaceFile(entryPath, png);
}

std::optional<TImageStatus> TThumbnailCache::Cached(const QString& path, int size, TPicture& thumbnail) const
{
    TNativeFileInfo file;
    // A missing file or one that is not a regular file also gives nullopt, so the caller makes the
    // thumbnail itself.
    if (!NativeFileInfo(path, file) || !file.IsFile)
        return std::nullopt;
    return Cached(path, file, size, thumbnail);
}

std::optional<TImageStatus> TThumbnailCache::Cached(const QString& path, const TNativeFileInfo& file, int size,
                                                    TPicture& thumbnail) const
{
    switch (Find(path, file, size, thumbnail)) {
    case TFound::Thumbnail:
        // Entries are kept at their folder's side; the picture handed back is passed to
        // FitThumbnail with the size asked for and the original size from the entry.
        thumbnail.Image = FitThumbnail(thumbnail.Image, QSize(thumbnail.Params.Width, thumbnail.Params.Height), size);
        return TImageStatus::Ok();
    case TFound::Failure:
        return TImageStatus::Failed(QStringLiteral("%1 cannot be read (as the thumbnail cache remembers).").arg(path));
    case TFound::Nothing:
        break;
    }
    return std::nullopt;
}

TImageStatus TThumbnailCache::Thumbnail(const QString& path, int size, TPicture& thumbnail, bool remake,
                                        QString* writeError) const
{
    if (writeError)
        writeError->clear();
    const int side = CachedSide(size);
    TNativeFileInfo file;
    // Sizes above 256, paths the cache refuses and anything that is not a regular file are made
    // directly and never stored.
    if (side == 0 || !Accepts(path) || !NativeFileInfo(path, file) || !file.IsFile)
        return MakeThumbnail(path, size, thumbnail);
    if (!remake)
        if (const std::optional<TImageStatus> cached = Cached(path, file, size, thumbnail))
            return *cached;
    bool outOfMemory = false;
    TPicture made;
    // The thumbnail is made at the cached side rather than the requested size, so the stored entry
    // can serve any later request up to that side.
    const TImageStatus status = MakeThumbnail(path, side, made, &outOfMemory);
    TImageStatus written = TImageStatus::Ok();
    if (status) {
        written = Store(path, file, side, made);
        thumbnail.Params = std::move(made.Params);
        thumbnail.Image = FitThumbnail(made.Image, QSize(thumbnail.Params.Width, thumbnail.Params.Height), size);
    } else if (!outOfMemory) {
        written = StoreFailure(path, file);
    }
    if (!written && writeError)
        *writeError = written.ErrorText();
    // A failed store does not change the result: the thumbnail is still handed back, and the write
    // error reaches the caller only through writeError.
    return status;
}

} // namespace orv
