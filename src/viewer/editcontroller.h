#pragma once

#include "viewer/editcommands.h"
#include "viewer/undostack.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace orv {

class TBusyCursor;
class TPictureDisplay;
class TPrompter;
class TSettingsStore;
struct TPictureState;

/// The editing of the shown picture: runs each edit off the UI thread under the hourglass,
/// keeps the undo and redo lists, and does the modification bookkeeping of every edit, undo
/// and redo (FEditCount, FUndoOverflow, FModified, FAutoSaveAllowed, FSaveDeclined).
class TEditController : public QObject {
    Q_OBJECT

public:
    struct TServices {
        std::function<bool()> SlideShowTimerOn;
        std::function<bool()> GifTimerOn;
        /// The colour that fills the corners a free rotation uncovers.
        std::function<QColor()> Background;
    };

    TEditController(TPictureDisplay& display, TPictureState& state, TSettingsStore& settings, TPrompter& prompter,
                    TServices services, QObject* parent = nullptr);
    ~TEditController() override;

    /// Slide show timer off, a picture loaded and the GIF animation timer off.
    bool IsEditable() const;
    /// Editable and the picture's format and size pass the command's rule.
    bool Allows(TEditRule rule) const;
    /// An edit is being computed; further edits, undos and redos wait for it, in order.
    bool IsBusy() const { return FBusy != nullptr; }
    /// Commands given while an edit ran, still to be carried out.
    int WaitingCommands() const { return int(FWaiting.size()); }

    /// The picture edits act on.
    QImage Picture() const { return Current(); }
    /// What fills the corners a free rotation uncovers.
    QColor Background() const { return FServices.Background(); }
    /// Runs a command of the table for the shown picture (not those that open a dialog).
    void Run(const TEditCommand& command);
    /// The common frame of every edit: off the UI thread under the hourglass, inside the
    /// selection when the edit allows it, then its undo entry and AfterEdit. A failure is
    /// reported and leaves the picture and the bookkeeping as they were.
    void ApplyEdit(const TEdit& edit);
    /// The bookkeeping after every edit.
    void AfterEdit(bool keepAutoSave);
    void UndoEdit();
    void RedoEdit();
    void RotatePicture(double angle);
    void FlipPicture(bool vertical);
    /// A width or height of 0 changes nothing.
    void ResizePicture(int width, int height, int filterCode);

    /// The selection effects are limited to: a Grayscale8 mask of the picture's size; a null
    /// picture for none.
    void SetSelection(const QImage& mask) { FSelection = mask; }
    const QImage& Selection() const { return FSelection; }

    /// Empties both lists (every load, save, page change and new picture).
    void ClearUndo();
    void UpdateUndoCaptions();
    /// "Undo [Ctrl+Z]" or "Undo " + caption + " [Ctrl+Z]"; likewise for redo.
    QString UndoItemCaption() const;
    QString RedoItemCaption() const;
    bool CanUndo() const { return FUndo.CanUndo(); }
    bool CanRedo() const { return FUndo.CanRedo(); }
    TUndoStack& UndoStack() { return FUndo; }
    /// The turn that saves the picture without loss (see SaveJpegTurned()): its quarter turns and
    /// flips as one, when those are its only edits since it was read or saved, it was read from a
    /// JPEG file, and that file is unchanged on disk since. Empty otherwise.
    std::optional<TOrientation> LosslessTurn() const;

    /// "UndoBufferSize"; a new limit drops the oldest entries beyond it.
    void SetUndoLimit(int limit);
    void WriteSettings();

signals:
    /// The undo and redo captions or their enabling changed.
    void UndoCaptionsChanged();
    /// After every edit, undo and redo: save button, commands, caption and status follow.
    void Changed();
    /// An edit finished, was dropped or failed.
    void EditDone();

private:
    struct TResult {
        QImage Image;
        QString Error;
    };
    /// Runs work off the UI thread under the hourglass; done gets its picture in the UI thread,
    /// unless the work failed (reported) or another picture was shown meanwhile (dropped).
    void RunJob(std::function<QImage()> work, std::function<void(const QImage& result)> done);
    /// mask: the selection the edit was limited to (null for the whole picture).
    void EditFinished(const QImage& before, const QImage& after, const TEdit& edit, const QImage& mask);
    /// Undo (or redo) the newest step off the UI thread.
    void Restore(bool redo);
    /// Puts an edited picture into the viewer and remembers it as the picture the lists are for.
    void Show(const QImage& image);
    /// Lists made for another picture (one loaded, paged or animated since) are emptied.
    void SyncWithViewer();
    void AfterUndoOrRedo();
    QImage Current() const;
    /// While an edit runs (or others wait), command joins the line and true comes back.
    bool WaitsItsTurn(std::function<void()> command);
    void RunNextWaiting();
    /// A picture read or saved: no turns yet, and its file as it is now.
    void RestartTurns();
    /// The turns lists follow the undo and redo lists' lengths (the oldest steps drop first).
    void TrimTurns();

    TPictureDisplay& FDisplay;
    TPictureState& FState;
    TSettingsStore& FSettings;
    TPrompter& FPrompter;
    TServices FServices;
    TUndoStack FUndo;
    QImage FSelection;
    qint64 FShownKey = 0;
    // FState.FTurns as it was before each undo step, and as it is after each redo step.
    std::deque<std::optional<TOrientation>> FUndoTurns;
    std::deque<std::optional<TOrientation>> FRedoTurns;
    // The picture's file when it was read or saved.
    qint64 FFileSize = -1;
    QDateTime FFileTime;
    QThreadPool FWorker;
    QFutureWatcher<TResult> FJob;
    std::unique_ptr<TBusyCursor> FBusy;
    std::deque<std::function<void()>> FWaiting;
    bool FRunningWaiting = false;
};

} // namespace orv
