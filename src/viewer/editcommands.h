#pragma once

#include "imaging/effects/selectioneffect.h"
#include "imaging/orientation.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

/// One edit as the undo bookkeeping runs it: the effect, the caption of its undo entry, and
/// what the entry needs to keep.
struct TEdit {
    QString Caption;
    TEffect Effect;
    /// Gives the picture before the edit back from the picture after it, exactly; the undo
    /// entry then keeps no pixels. Only for edits that keep the pixel format.
    TEffect Inverse;
    /// false clears FAutoSaveAllowed: only rotations and flips keep it.
    bool KeepAutoSave = false;
    /// The effect acts only inside the selection when there is one.
    bool OnSelection = false;
    /// Pixels of context around the selection the effect reads (blurs, distortions).
    int SelectionMargin = 0;
    /// The quarter turn or flip the edit is; empty for every other edit.
    std::optional<TOrientation> Turn;
};

/// Which pictures a command accepts besides being editable (slide show timer off, picture
/// loaded, GIF animation timer off).
enum class TEditRule {
    Editable,
    NotOneBit,       ///< "Convert to 1 Bit"
    NotTrueColor,    ///< "Convert to 24 Bit"
    ColorEffect,     ///< not 1 bit, at least 2 × 2
    AtLeast2,        ///< at least 2 × 2
    OneBitAtLeast2,  ///< 1 bit, at least 2 × 2 ("Reduce Noise")
    AtLeast7,        ///< at least 7 × 7 ("Orient")
};

/// Whether a picture of this format and size passes a rule (editable assumed).
bool PassesRule(TEditRule rule, bool oneBit, bool trueColor, QSize size);

/// The menus the commands appear in.
enum class TEditMenu { Rotate, Flip, ColorFormat, Effects };

/// The preview dialogs a command opens instead of running at once.
enum class TPreview { None, FreeRotate, AdjustColors, SpecialEffects };

/// A command of the Image and Effects menus.
struct TEditCommand {
    QString Name;    ///< object name of the menu item
    QString Caption; ///< menu text
    TEditMenu Menu;
    TEditRule Rule;
    /// The edit for a picture of this size; background fills corners that turning uncovers.
    std::function<TEdit(QSize size, QColor background)> Make;
    /// A dialog chooses the effect (Make is empty then).
    TPreview Preview = TPreview::None;
};

/// The commands in menu order.
const QList<TEditCommand>& EditCommands();

TEdit RotateEdit(double angle, QColor background);
TEdit FlipEdit(bool vertical);
TEdit ResizeEdit(int width, int height, int filterCode);
TEdit CropEdit(const QRect& rect);
/// "Gaussian Blur": the Gaussian blur on pictures of at least 600 × 600, the plain blur on
/// smaller ones (both with parameter 2).
TEdit GaussianBlurEdit(QSize size);
/// Red eyes removed inside the selection (the Red-Eye tool), captioned "Red Eye Removal".
TEdit RedEyeToolEdit();

} // namespace orv
