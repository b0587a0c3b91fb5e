/*
 * Installs an application-wide event filter that takes each key press of one window once, at the
 * widget where it starts. It then maps the key to a command from TCommands, unless one of the key
 * owners contains that widget. A key bound through run counts as handled even when its command is
 * not set, so it goes no further. The paging and folder-file commands return their own result
 * instead. Arrows and paging keys give way to a focused folder list.
 */
#include "viewer/viewerkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace orv {

TViewerKeys::TViewerKeys(QWidget& window, QList<QWidget*> keyOwners, TCommands commands, QObject* parent)
    : QObject(parent), FWindow(window), FKeyOwners(std::move(keyOwners)), FCommands(std::move(commands))
{
    // Installed on the application rather than the window, so it sees each key before the focused
    // control does.
    qApp->installEventFilter(this);
}

bool TViewerKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The application filter sees a key once per widget it travels through; take it at the first,
    // which is the focus widget, or the window itself when nothing inside it has the focus.
    if (!widget || widget->window() != &FWindow)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    const bool focusInside = focus && focus->window() == &FWindow;
    // With the focus in a line edit inside the window, the same press seen later at the edit's
    // parents is ignored here.
    if (widget != (focusInside ? focus : &FWindow))
        return false;
    // Returning false lets the key reach the owner, for example a zoom box, untouched.
    for (const QWidget* owner : FKeyOwners)
        if (owner && (owner == widget || owner->isAncestorOf(widget)))
            return false;
    return HandleKey(*static_cast<QKeyEvent*>(event));
}

bool TViewerKeys::HandleKey(const QKeyEvent& key)
{
    // The keypad flag is dropped, so keypad keys match the plain forms, such as keypad + for zoom
    // in or Ctrl with keypad PageUp.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool ctrlOnly = modifiers == Qt::ControlModifier;
    const auto run = [](const std::function<void()>& command) {
        if (command)
            command();
        return true;
    };
    const bool listFocused = FCommands.FolderListHasFocus && FCommands.FolderListHasFocus();
    // Unhandled when a folder list has the focus, or when the command is missing or returns false,
    // so the key travels on to the focused control.
    const auto paging = [listFocused](const std::function<bool()>& command) {
        return !listFocused && command && command();
    };
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (listFocused)
            return false;
        // Qt numbers them Left, Up, Right, Down.
        const std::function<void()>* commands[] = {&FCommands.ShowPreviousPicture, &FCommands.SelectPreviousFolderTab,
                                                   &FCommands.ShowNextPicture, &FCommands.SelectNextFolderTab};
        // Qt numbers Left, Up, Right and Down one after another, so Up gives index 1, the previous
        // folder tab.
        return run(*commands[key.key() - Qt::Key_Left]);
    }
    case Qt::Key_PageUp:
        return ctrlOnly ? run(FCommands.ShowPreviousPage) : paging(FCommands.PageBack);
    case Qt::Key_PageDown:
        return ctrlOnly ? run(FCommands.ShowNextPage) : paging(FCommands.PageForward);
    case Qt::Key_Home:
        // Ctrl+Home and Ctrl+End are left unhandled.
        return !ctrlOnly && paging(FCommands.GoFirst);
    case Qt::Key_End:
        return !ctrlOnly && paging(FCommands.GoLast);
    case Qt::Key_Asterisk:
        return run(FCommands.ZoomBestFit);
    case Qt::Key_8:
        return run(FCommands.ZoomBestFit);
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return run(FCommands.ZoomOut);
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return run(FCommands.ZoomIn);
    case Qt::Key_F11:
        return run(FCommands.ToggleFullScreen);
    case Qt::Key_F12:
        return run(FCommands.ToggleAutoFit);
    case Qt::Key_F4:
        return modifiers == Qt::NoModifier && run(FCommands.ToggleFilmstrip);
    case Qt::Key_F5:
        // Shift+F5 goes to the folder view's file keys; F5 with any other modifiers reloads the
        // picture.
        if (modifiers == Qt::ShiftModifier)
            return FCommands.FolderFileKey && FCommands.FolderFileKey(key.key(), modifiers);
        return run(FCommands.ReloadPicture);
    case Qt::Key_Escape:
        return run(FCommands.Escape);
    // Ctrl+S saves and Ctrl+P prints; S and P with any other modifiers are the slide show's.
    case Qt::Key_S:
        return ctrlOnly ? run(FCommands.SavePicture) : run(FCommands.ToggleSlideShow);
    case Qt::Key_P:
        return run(ctrlOnly ? FCommands.PrintPicture : FCommands.PauseSlideShow);
    case Qt::Key_I:
        return ctrlOnly && run(FCommands.AcquirePicture);
    case Qt::Key_Q:
        return run(FCommands.StopSlideShow);
    case Qt::Key_O:
        return ctrlOnly && run(FCommands.OpenFolderDialog);
    case Qt::Key_W:
        return ctrlOnly && run(FCommands.OpenWebDialog);
    case Qt::Key_R:
        return ctrlOnly && run(FCommands.RotateClockwise);
    case Qt::Key_L:
        return ctrlOnly && run(FCommands.RotateCounterClockwise);
    case Qt::Key_Z:
        if (ctrlOnly)
            return run(FCommands.UndoEdit);
        // Any Z other than Ctrl+Z or Shift+Ctrl+Z is left unhandled.
        return modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && run(FCommands.RedoEdit);
    default:
        // Every other key is offered to the current folder view; without that command the key is
        // unhandled.
        return FCommands.FolderFileKey && FCommands.FolderFileKey(key.key(), modifiers);
    }
}

} // namespace orv
