#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace orv {

/// The main window's key handler: it sees every key of the window before the focused control
/// does, so the bracketed keys of the menu captions work wherever the focus is (except in the
/// zoom box and on the zoom slider, which keep their keys).
class TViewerKeys : public QObject {
    Q_OBJECT

public:
    struct TCommands {
        std::function<void()> ShowPreviousPicture;
        std::function<void()> ShowNextPicture;
        std::function<void()> ShowPreviousPage;
        std::function<void()> ShowNextPage;
        std::function<void()> ZoomIn;
        std::function<void()> ZoomOut;
        std::function<void()> ZoomBestFit;
        std::function<void()> ToggleFullScreen;
        std::function<void()> Escape; // stops a slide show, else leaves full screen
        std::function<void()> ToggleSlideShow; // S
        std::function<void()> StopSlideShow;   // Q
        std::function<void()> PauseSlideShow;  // P
        std::function<void()> ToggleAutoFit;
        std::function<void()> ToggleFilmstrip; // F4
        std::function<void()> ReloadPicture;
        std::function<void()> OpenFolderDialog; // Ctrl+O
        std::function<void()> OpenWebDialog; // Ctrl+W
        std::function<void()> RotateClockwise; // Ctrl+R
        std::function<void()> RotateCounterClockwise; // Ctrl+L
        std::function<void()> UndoEdit; // Ctrl+Z
        std::function<void()> RedoEdit; // Shift+Ctrl+Z
        std::function<void()> SavePicture; // Ctrl+S
        std::function<void()> PrintPicture; // Ctrl+P
        std::function<void()> AcquirePicture; // Ctrl+I
        /// A folder view's thumbnail or detail list has the focus: arrows belong to it.
        std::function<bool()> FolderListHasFocus;
        std::function<void()> SelectPreviousFolderTab;
        std::function<void()> SelectNextFolderTab;
        // The current folder view's paging; false when there is no current view.
        std::function<bool()> PageBack;
        std::function<bool()> PageForward;
        std::function<bool()> GoFirst;
        std::function<bool()> GoLast;
        /// The current folder view's file keys (cut, copy, paste, delete, rename, Shift+F5);
        /// false when it takes none of them.
        std::function<bool(int key, Qt::KeyboardModifiers modifiers)> FolderFileKey;
    };

    /// window: keys of this window and its children only; keyOwners: controls that keep their keys.
    TViewerKeys(QWidget& window, QList<QWidget*> keyOwners, TCommands commands, QObject* parent = nullptr);

    /// One key press; true when the window handled it.
    bool HandleKey(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& FWindow;
    QList<QWidget*> FKeyOwners;
    TCommands FCommands;
};

} // namespace orv
