#pragma once

#include "viewer/undostep.h"

#include <QImage>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <memory>
#include <optional>

namespace orv {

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
