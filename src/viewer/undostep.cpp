/*
 * Builds undo steps of three kinds and turns them back into pictures. A Region or Picture step
 * shares a TStoredPicture that holds the raw copy until Compress, run on a background thread,
 * replaces it with the packed form. A mutex guards both fields, so Image and Bytes read whichever
 * form exists at that moment. Restore gives the picture before a step from the current one, and
 * Counterpart builds the step that leads back again: it swaps the two effects, or captures the
 * current pixels in the same rectangle or as a whole.
 */
#include "viewer/undostep.h"

#include <QMutexLocker>
#include <QPainter>

namespace orv {

QImage TStoredPicture::Image() const
{
    QMutexLocker lock(&FLock);
    return FRaw.isNull() ? FPacked.Image() : FRaw;
}

void TStoredPicture::Compress()
{
    // The raw picture is taken under the lock and compressed without it, so Image and Bytes are
    // not held up for the whole compression. A second call finds FRaw null and returns.
    QImage raw;
    {
        QMutexLocker lock(&FLock);
        raw = FRaw;
    }
    if (raw.isNull())
        return;
    TCompressedImage packed(raw);
    QMutexLocker lock(&FLock);
    FPacked = std::move(packed);
    FRaw = QImage();
}

qsizetype TStoredPicture::Bytes() const
{
    QMutexLocker lock(&FLock);
    return FRaw.isNull() ? FPacked.CompressedBytes() : FRaw.sizeInBytes();
}

TUndoStep TUndoStep::Inverse(const QString& caption, TEffect backward, TEffect forward)
{
    TUndoStep step;
    step.Kind = TKind::Inverse;
    step.Caption = caption;
    step.Backward = std::move(backward);
    step.Forward = std::move(forward);
    return step;
}

TUndoStep TUndoStep::Region(const QString& caption, const QImage& before, const QRect& rect)
{
    TUndoStep step;
    step.Kind = TKind::Region;
    step.Caption = caption;
    // Clipped to the picture, so a rectangle that reaches past an edge keeps only the pixels that
    // exist; Restore paints them back at the clipped top-left.
    step.Rect = rect.intersected(before.rect());
    step.Stored = std::make_shared<TStoredPicture>(before.copy(step.Rect));
    return step;
}

TUndoStep TUndoStep::Picture(const QString& caption, const QImage& before)
{
    TUndoStep step;
    step.Caption = caption;
    step.Stored = std::make_shared<TStoredPicture>(before);
    return step;
}

QImage TUndoStep::Restore(const QImage& current) const
{
    switch (Kind) {
    case TKind::Inverse:
        return Backward(current);
    case TKind::Region: {
        QImage restored = current.copy();
        QPainter painter(&restored);
        // Source mode replaces the pixels, alpha included, instead of blending the earlier pixels
        // over the current ones.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(Rect.topLeft(), Stored->Image());
        return restored;
    }
    case TKind::Picture:
        break;
    }
    return Stored->Image();
}

TUndoStep TUndoStep::Counterpart(const QImage& current) const
{
    switch (Kind) {
    case TKind::Inverse:
        return Inverse(Caption, Forward, Backward);
    case TKind::Region:
        return Region(Caption, current, Rect);
    case TKind::Picture:
        break;
    }
    return Picture(Caption, current);
}

} // namespace orv
