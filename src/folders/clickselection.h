#pragma once

#include <Qt>

namespace orv {

/// What a click on a thumbnail does to the selection.
enum class TClickOp { None, SelectOnly, SelectRange, Toggle, Add, ExtendRange };

/// The selection change for a button released over a thumbnail, with the modifier keys recorded
/// at the press. alreadySelected tells whether the clicked picture is selected; dragStart is set
/// when a drag begins over it, where Ctrl adds instead of toggling.
TClickOp ClickOperation(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool alreadySelected,
                        bool dragStart = false);

} // namespace orv
