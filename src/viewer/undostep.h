#pragma once

#include "imaging/compressedimage.h"
#include "imaging/effects/selectioneffect.h"

#include <QImage>
#include <QMutex>
#include <QRect>
#include <QString>

#include <memory>

namespace orv {

/// A picture an undo step keeps: held as it is until a background pass has compressed it.
class TStoredPicture {
public:
    explicit TStoredPicture(const QImage& image) : FRaw(image) {}
    QImage Image() const;
    void Compress();
    /// The memory it takes now.
    qsizetype Bytes() const;

private:
    mutable QMutex FLock;
    QImage FRaw;
    TCompressedImage FPacked;
};

/// One entry of the undo or redo list: its caption and what leads from the picture after the
/// edit back to the picture before it. It keeps only what that needs: an inverse operation
/// (rotations, flips, the negative), the changed rectangle (an effect on a selection), or the
/// whole earlier picture, compressed.
struct TUndoStep {
    enum class TKind { Inverse, Region, Picture };
    TKind Kind = TKind::Picture;
    QString Caption;
    TEffect Backward; // Inverse: after -> before
    TEffect Forward;  // Inverse: before -> after
    QRect Rect;       // Region: where the earlier pixels go
    std::shared_ptr<TStoredPicture> Stored;

    static TUndoStep Inverse(const QString& caption, TEffect backward, TEffect forward);
    static TUndoStep Region(const QString& caption, const QImage& before, const QRect& rect);
    static TUndoStep Picture(const QString& caption, const QImage& before);

    /// The picture before the step, from the picture after it.
    QImage Restore(const QImage& current) const;
    /// The step that leads back from what Restore gives to current.
    TUndoStep Counterpart(const QImage& current) const;
};

} // namespace orv
