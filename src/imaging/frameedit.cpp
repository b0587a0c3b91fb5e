#include "imaging/frameedit.h"

namespace orv {

namespace {

// Where edit puts the pixels of rect of a picture of size screen: the bounding box of a white
// mark on black after the edit, so any turn or flip is followed without being told which.
QRect EditedRect(const QRect& rect, QSize screen, const TFrameEdit& edit)
{
    QImage mark(screen, QImage::Format_RGB32);
    mark.fill(Qt::black);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(mark.scanLine(y)) + rect.left(), rect.width(), qRgb(255, 255, 255));
    const QImage moved = edit(mark).convertToFormat(QImage::Format_RGB32);
    int left = moved.width(), top = moved.height(), right = -1, bottom = -1;
    for (int y = 0; y < moved.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(moved.constScanLine(y));
        for (int x = 0; x < moved.width(); ++x)
            if (qGreen(line[x]) >= 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

TFrameList ApplyToEveryFrame(const TFrameList& frames, const TFrameEdit& edit)
{
    TFrameList edited;
    edited.reserve(frames.size());
    for (const TPicture& frame : frames) {
        TPicture result{edit(frame.Image), frame.Params};
        const QRect screenRect(QPoint(0, 0), frame.Image.size());
        const QRect rect = frame.Params.GifFrameRect & screenRect;
        if (!rect.isEmpty())
            result.Params.GifFrameRect = EditedRect(rect, frame.Image.size(), edit);
        result.Params.Width = result.Image.width();
        result.Params.Height = result.Image.height();
        edited.append(std::move(result));
    }
    return edited;
}

} // namespace orv
