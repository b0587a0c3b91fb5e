#include "imaging/thumbnailer.h"

#include "imaging/imageio.h"

#include <algorithm>

namespace orv {

TImageStatus MakeThumbnail(const QString& path, int size, TPicture& thumbnail)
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
    if (reduced.Image.width() > size || reduced.Image.height() > size)
        reduced.Image = reduced.Image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    thumbnail = std::move(reduced);
    return TImageStatus::Ok();
}

} // namespace orv
