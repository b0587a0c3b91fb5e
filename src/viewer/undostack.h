#pragma once

#include "imaging/compressedimage.h"
#include "imaging/effects/selectioneffect.h"

#include <QImage>
#include <QMutex>
#include <QRect>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <memory>
#include <optional>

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

/// The undo and redo lists with their limit of steps. Whole pictures are compressed on a
/// background thread after they are pushed; the oldest steps beyond the limit are dropped.
class TUndoStack {
public:
    explicit TUndoStack(int limit);
    ~TUndoStack();

    int Limit() const { return FLimit; }
    void SetLimit(int limit);

    void Push(TUndoStep step);
    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    int UndoCount() const { return int(FUndo.size()); }
    int RedoCount() const { return int(FRedo.size()); }
    QString UndoCaption() const { return FUndo.empty() ? QString() : FUndo.back().Caption; }
    QString RedoCaption() const { return FRedo.empty() ? QString() : FRedo.back().Caption; }
    /// Sets the newest undo entry's caption.
    void RenameNewest(const QString& caption);

    /// The picture before the newest step; the step moves to the redo list. Empty when none.
    std::optional<QImage> Undo(const QImage& current);
    std::optional<QImage> Redo(const QImage& current);
    /// The same in two halves, so the pixels can be restored off the UI thread: the newest
    /// step (to Restore from current), then moving it over once its picture is shown.
    std::optional<TUndoStep> NewestUndo() const;
    std::optional<TUndoStep> NewestRedo() const;
    void CommitUndo(const QImage& current);
    void CommitRedo(const QImage& current);
    void ClearRedo() { FRedo.clear(); }
    void Clear();

    /// The memory the kept pictures take now.
    qsizetype Bytes() const;
    /// Waits until every kept picture is compressed (an edit does so before it starts, so that
    /// at most one uncompressed copy is ever waiting).
    void WaitForCompression();

private:
    void Trim(std::deque<TUndoStep>& list);
    /// Moves the newest step of from to to as its counterpart for current.
    void Move(std::deque<TUndoStep>& from, std::deque<TUndoStep>& to, const QImage& current);
    void Keep(TUndoStep& step);

    int FLimit;
    std::deque<TUndoStep> FUndo;
    std::deque<TUndoStep> FRedo;
    QThreadPool FCompressor;
};

} // namespace orv
