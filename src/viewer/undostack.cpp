/*
 * Keeps the undo and redo lists as deques whose back is the newest step and whose front is dropped
 * first when a list grows past the limit. Every step that is pushed or moved passes through Keep,
 * which queues compression of its stored picture on a one-thread pool, so compressions run one at
 * a time in the order they were queued. Undo and Redo restore from the newest step, then put its
 * counterpart for the current picture on the other list; the two halves can also be called
 * separately. The destructor drops queued compressions and waits for the one already running.
 */
#include "viewer/undostack.h"

namespace orv {

// A negative limit becomes 0, which turns Push into a no-op.
TUndoStack::TUndoStack(int limit) : FLimit(std::max(0, limit))
{
    FCompressor.setMaxThreadCount(1);
}

TUndoStack::~TUndoStack()
{
    FCompressor.clear();
    FCompressor.waitForDone();
}

void TUndoStack::SetLimit(int limit)
{
    FLimit = std::max(0, limit);
    Trim(FUndo);
    Trim(FRedo);
}

void TUndoStack::Trim(std::deque<TUndoStep>& list)
{
    // Pops from the front, the oldest end: with a limit of 2 and four entries, the two oldest go.
    while (int(list.size()) > FLimit)
        list.pop_front();
}

void TUndoStack::Keep(TUndoStep& step)
{
    // The task holds its own shared_ptr, so a step trimmed before its turn keeps its picture alive
    // until it is compressed. Inverse steps have no stored picture and queue nothing.
    if (step.Stored)
        FCompressor.start([stored = step.Stored] { stored->Compress(); });
}

void TUndoStack::Push(TUndoStep step)
{
    if (FLimit == 0)
        return;
    Keep(step);
    FUndo.push_back(std::move(step));
    Trim(FUndo);
}

void TUndoStack::RenameNewest(const QString& caption)
{
    if (!FUndo.empty())
        FUndo.back().Caption = caption;
}

void TUndoStack::Move(std::deque<TUndoStep>& from, std::deque<TUndoStep>& to, const QImage& current)
{
    if (from.empty())
        return;
    // The counterpart is built before the pop, while the step's kind, rectangle and effects are
    // still there to copy.
    TUndoStep counterpart = from.back().Counterpart(current);
    from.pop_back();
    Keep(counterpart);
    to.push_back(std::move(counterpart));
    Trim(to);
}

std::optional<TUndoStep> TUndoStack::NewestUndo() const
{
    return FUndo.empty() ? std::nullopt : std::optional<TUndoStep>(FUndo.back());
}

std::optional<TUndoStep> TUndoStack::NewestRedo() const
{
    return FRedo.empty() ? std::nullopt : std::optional<TUndoStep>(FRedo.back());
}

void TUndoStack::CommitUndo(const QImage& current)
{
    Move(FUndo, FRedo, current);
}

void TUndoStack::CommitRedo(const QImage& current)
{
    Move(FRedo, FUndo, current);
}

std::optional<QImage> TUndoStack::Undo(const QImage& current)
{
    const std::optional<TUndoStep> newest = NewestUndo();
    if (!newest)
        return std::nullopt;
    const QImage before = newest->Restore(current);
    CommitUndo(current);
    return before;
}

std::optional<QImage> TUndoStack::Redo(const QImage& current)
{
    const std::optional<TUndoStep> newest = NewestRedo();
    if (!newest)
        return std::nullopt;
    const QImage after = newest->Restore(current);
    CommitRedo(current);
    return after;
}

void TUndoStack::Clear()
{
    FUndo.clear();
    FRedo.clear();
}

qsizetype TUndoStack::Bytes() const
{
    // Each picture counts at its size now, raw or compressed, so the total falls as background
    // compression finishes.
    qsizetype bytes = 0;
    for (const auto* list : {&FUndo, &FRedo})
        for (const TUndoStep& step : *list)
            if (step.Stored)
                bytes += step.Stored->Bytes();
    return bytes;
}

void TUndoStack::WaitForCompression()
{
    FCompressor.waitForDone();
}

} // namespace orv
