#include "imaging/thumbnailer.h"

#include "imaging/imageio.h"

#include <algorithm>
#include <exception>
#include <new>

namespace orv {

namespace {

TImageStatus MakeThumbnailOrThrow(const QString& path, int size, TPicture& thumbnail)
{
    if (size <= 0)
        return TImageStatus::Failed(QStringLiteral("A thumbnail needs a size."));
    TIOParams header;
    if (TImageStatus read = ReadPictureHeader(path, header); !read)
        return read;
    // The decode only needs the short side that the long side's fit to size leaves.
    const qint64 longSide = std::max(header.Width, header.Height);
    const qint64 shortSide = std::min(header.Width, header.Height);
    const int minSide = longSide <= size ? int(shortSide) : int((shortSide * size + longSide - 1) / longSide);
    TPicture reduced;
    if (TImageStatus read = LoadReducedPicture(path, std::max(minSide, 1), reduced); !read)
        return read;
    reduced.Image = FitThumbnail(reduced.Image, QSize(header.Width, header.Height), size);
    thumbnail = std::move(reduced);
    return TImageStatus::Ok();
}

} // namespace

QImage FitThumbnail(const QImage& image, const QSize& original, int size)
{
    const QSize source = original.isEmpty() ? image.size() : original;
    const qint64 longSide = std::max(source.width(), source.height());
    const qint64 shortSide = std::min(source.width(), source.height());
    if (image.isNull() || size <= 0 || longSide <= size)
        return image;
    // The target comes from the original's proportions: a reduced decode rounds its sides up.
    const int shortTarget = std::max(1, int((shortSide * size * 2 + longSide) / (longSide * 2)));
    const QSize target = (source.width() >= source.height() ? QSize(size, shortTarget) : QSize(shortTarget, size))
                             .boundedTo(image.size());
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TImageStatus MakeThumbnail(const QString& path, int size, TPicture& thumbnail, bool* outOfMemory)
{
    if (outOfMemory)
        *outOfMemory = false;
    // A worker thread has nobody to pass an exception to: a picture that needs more memory than
    // there is, or trips a library's exception, fails like any unreadable picture.
    try {
        return MakeThumbnailOrThrow(path, size, thumbnail);
    } catch (const std::bad_alloc&) {
        if (outOfMemory)
            *outOfMemory = true;
        return TImageStatus::Failed(QStringLiteral("There is not enough memory to read %1.").arg(path));
    } catch (const std::exception& error) {
        return TImageStatus::Failed(QStringLiteral("%1 cannot be read: %2").arg(path, QString::fromLocal8Bit(error.what())));
    }
}

} // namespace orv
