#include "viewer/undostack.h"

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
    while (int(list.size()) > FLimit)
        list.pop_front();
}

void TUndoStack::Keep(TUndoStep& step)
{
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
