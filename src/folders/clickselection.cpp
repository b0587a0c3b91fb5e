/*
 * Maps a released button, its Shift/Ctrl state and two selection facts to one selection operation;
 * it is a pure function with no state.
 */
#include "folders/clickselection.h"

namespace orv {

TClickOp ClickOperation(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool alreadySelected, bool dragStart)
{
    // Alt and other modifiers are masked off, so only Shift and Ctrl choose the case.
    const Qt::KeyboardModifiers keys = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    // A drag starting over a selected picture leaves the selection unchanged, whatever the button
    // or keys.
    if (dragStart && alreadySelected)
        return TClickOp::None;
    switch (button) {
    case Qt::LeftButton:
        if (keys == Qt::NoModifier)
            return TClickOp::SelectOnly;
        if (keys == Qt::ShiftModifier)
            return TClickOp::SelectRange;
        if (keys == Qt::ControlModifier)
            return dragStart ? TClickOp::Add : TClickOp::Toggle;
        // Reached only with Shift and Ctrl held together.
        return TClickOp::ExtendRange;
    case Qt::MiddleButton:
        return keys == Qt::NoModifier ? TClickOp::SelectOnly : TClickOp::None;
    case Qt::RightButton:
        // A right click on a multiple selection keeps it for the context menu.
        return keys == Qt::NoModifier && !alreadySelected ? TClickOp::SelectOnly : TClickOp::None;
    default:
        return TClickOp::None;
    }
}

} // namespace orv
