/*
 * Builds the edits behind the Rotate, Flip, Color Format and Effects menus. Each TEditCommand
 * pairs a name and caption with a menu, a TEditRule that PassesRule checks against the picture's
 * format and size, and a factory that turns picture size and background into a TEdit. Commands
 * with an empty factory name a TPreview kind instead. Rotate and Flip edits also carry an inverse
 * and an orientation change.
 */
#include "viewer/editcommands.h"

#include "imaging/effects/coloreffects.h"
#include "imaging/effects/deskew.h"
#include "imaging/effects/distorteffects.h"
#include "imaging/effects/edgeeffects.h"
#include "imaging/effects/filtereffects.h"
#include "imaging/effects/geometryeffects.h"
#include "imaging/effects/shadoweffects.h"

namespace orv {

// Example: a 1-bit 1×5 picture passes Editable and NotTrueColor but fails ColorEffect, AtLeast2
// and AtLeast7, since its width is 1. AtLeast7 needs both sides at least 7.
bool PassesRule(TEditRule rule, bool oneBit, bool trueColor, QSize size)
{
    const bool atLeast2 = size.width() >= 2 && size.height() >= 2;
    switch (rule) {
    case TEditRule::Editable:
        return true;
    case TEditRule::NotOneBit:
        return !oneBit;
    case TEditRule::NotTrueColor:
        return !trueColor;
    case TEditRule::ColorEffect:
        return !oneBit && atLeast2;
    case TEditRule::AtLeast2:
        return atLeast2;
    case TEditRule::OneBitAtLeast2:
        return oneBit && atLeast2;
    case TEditRule::AtLeast7:
        return size.width() >= 7 && size.height() >= 7;
    }
    // Reached only for a rule value the switch does not list.
    return false;
}

namespace {

// An edit of a whole-picture effect that takes no parameters from the picture.
TEdit Simple(const QString& caption, TEffect effect, bool onSelection = true, int margin = 0)
{
    // OnSelection and SelectionMargin are stored as given; the geometry edits pass false for
    // OnSelection, while effects keep the default true.
    TEdit edit;
    edit.Caption = caption;
    edit.Effect = std::move(effect);
    edit.OnSelection = onSelection;
    edit.SelectionMargin = margin;
    return edit;
}

std::function<TEdit(QSize, QColor)> Fixed(TEdit edit)
{
    // The edit is captured by value and returned unchanged whatever the size and background, for
    // edits that depend on neither.
    return [edit](QSize, QColor) { return edit; };
}

// The inverse of an effect that undoes itself, for pictures whose format it keeps.
TEffect SelfInverse(TEffect effect)
{
    // Returns the effect itself: flipping or negating twice gives the original back.
    return effect;
}

} // namespace

TEdit RotateEdit(double angle, QColor background)
{
    TEdit edit = Simple(QStringLiteral("Rotate"),
                        [angle, background](const QImage& image) { return Rotate(image, angle, true, background); }, false);
    edit.KeepAutoSave = true;
    // Only exact multiples of 90 get an inverse and an orientation turn. Example: -90 gives fmod 0
    // and Turn(-int(-1)), which is Turn(1); 180 gives Turn(-2); 30 gets neither.
    if (std::fmod(angle, 90.0) == 0) {
        edit.Inverse = [angle](const QImage& image) { return Rotate(image, -angle); };
        edit.Turn = TOrientation::Turn(-int(angle / 90)); // positive angles turn counter-clockwise
    }
    return edit;
}

TEdit FlipEdit(bool vertical)
{
    TEdit edit = Simple(QStringLiteral("Flip"), [vertical](const QImage& image) { return Flip(image, vertical); }, false);
    edit.KeepAutoSave = true;
    edit.Inverse = SelfInverse(edit.Effect);
    // The orientation records a mirror on the flipped axis.
    edit.Turn = TOrientation::Mirror(vertical);
    return edit;
}

TEdit ResizeEdit(int width, int height, int filterCode)
{
    return Simple(QStringLiteral("Resize"),
                  [=](const QImage& image) { return Resize(image, width, height, filterCode); }, false);
}

TEdit CropEdit(const QRect& rect)
{
    return Simple(QStringLiteral("Crop"), [rect](const QImage& image) { return Crop(image, rect); }, false);
}

TEdit GaussianBlurEdit(QSize size)
{
    // Example: 800×500 has a height under 600, so it gets Blur with margin 2; 600×600 and larger
    // get GaussianBlur with margin 8.
    if (size.width() >= 600 && size.height() >= 600)
        return Simple(QStringLiteral("Gaussian Blur"), [](const QImage& image) { return GaussianBlur(image, 2); }, true, 8);
    return Simple(QStringLiteral("Gaussian Blur"), [](const QImage& image) { return Blur(image, 2); }, true, 2);
}

TEdit RedEyeToolEdit()
{
    // Limited to the selection by Simple's default, so the Red-Eye tool's selection bounds the
    // effect.
    return Simple(QStringLiteral("Red Eye Removal"), RemoveRedEyes);
}

const QList<TEditCommand>& EditCommands()
{
    using M = TEditMenu;
    using R = TEditRule;
    TEdit negative = Simple(QStringLiteral("Negative"), [](const QImage& image) { return Negative(image); });
    negative.Inverse = SelfInverse(negative.Effect);
    // Built once on the first call; the returned reference stays valid for the program's life.
    // Captions use "&&" so a menu shows a single "&" instead of a shortcut mark.
    static const QList<TEditCommand> commands = {
        {"RotateCW", "90° Clockwise", M::Rotate, R::Editable,
         [](QSize, QColor background) { return RotateEdit(-90, background); }},
        {"RotateCCW", "90° Counter Clockwise", M::Rotate, R::Editable,
         [](QSize, QColor background) { return RotateEdit(90, background); }},
        {"Rotate180", "180° Rotation", M::Rotate, R::Editable,
         [](QSize, QColor background) { return RotateEdit(180, background); }},
        {"FreeRotate", "Free Rotate...", M::Rotate, R::ColorEffect, {}, TPreview::FreeRotate},
        {"FlipHorizontal", "Horizontal", M::Flip, R::Editable, Fixed(FlipEdit(false))},
        {"FlipVertical", "Vertical", M::Flip, R::Editable, Fixed(FlipEdit(true))},
        {"ConvertTo1Bit", "Convert to 1 Bit (B&&W)", M::ColorFormat, R::NotOneBit,
         Fixed(Simple("Convert to 1 Bit", [](const QImage& image) { return ConvertTo1Bit(image); }, false))},
        {"ConvertTo24Bit", "Convert to 24 Bit", M::ColorFormat, R::NotTrueColor,
         Fixed(Simple("Convert to 24 Bit", ConvertTo24Bit, false))},
        {"AdjustColors", "Adjust Colors && Lighting...", M::Effects, R::ColorEffect, {}, TPreview::AdjustColors},
        {"AutoEqualize", "Auto-Equalize (Lighting)", M::Effects, R::ColorEffect,
         Fixed(Simple("Auto-Equalize", AutoEqualize))},
        {"ConvertToGray", "Convert to Gray (B&&W)", M::Effects, R::ColorEffect,
         Fixed(Simple("Convert to Gray", ConvertToGray))},
        {"Emboss", "Emboss", M::Effects, R::ColorEffect, Fixed(Simple("Emboss", Emboss, true, 1))},
        {"FishEye", "Fish Eye", M::Effects, R::ColorEffect,
         Fixed(Simple("Fish Eye", [](const QImage& image) { return FishEye(image, 1.0); }))},
        {"GaussianBlur", "Gaussian Blur", M::Effects, R::ColorEffect,
         [](QSize size, QColor) { return GaussianBlurEdit(size); }},
        {"Mosaic", "Mosaic", M::Effects, R::ColorEffect,
         Fixed(Simple("Mosaic", [](const QImage& image) { return Mosaic(image, 8); }))},
        {"Negative", "Negative", M::Effects, R::ColorEffect, Fixed(negative)},
        {"ReduceNoise", "Reduce Noise", M::Effects, R::OneBitAtLeast2,
         Fixed(Simple("Reduce Noise", [](const QImage& image) { return ReduceNoise(image, 2, 0); }, false))},
        {"ReduceRedness", "Reduce Redness", M::Effects, R::ColorEffect, Fixed(Simple("Reduce Redness", RemoveRedEyes))},
        {"Spray", "Spray", M::Effects, R::ColorEffect,
         Fixed(Simple("Spray", [](const QImage& image) { return Spray(image, 16); }, true, 8))},
        {"VortexTwist", "Vortex Twist", M::Effects, R::ColorEffect,
         Fixed(Simple("Vortex Twist", [](const QImage& image) { return VortexTwist(image, 2); }))},
        {"MoreSpecialEffects", "More Special Effects...", M::Effects, R::ColorEffect, {}, TPreview::SpecialEffects},
        {"ConvertToSketch", "Convert Image to Sketch", M::Effects, R::ColorEffect,
         Fixed(Simple("Convert to Sketch", ConvertToSketch, true, 4))},
        {"Orient", "Orient (Auto-Rotate) Image", M::Effects, R::AtLeast7,
         [](QSize, QColor background) {
             // The background passed to the factory is captured, so Orient fills with the color
             // current when the command was chosen.
             return Simple("Orient (Auto-Rotate)", [background](const QImage& image) { return Orient(image, background); },
                           false);
         }},
        {"SoftShadow", "Soft Shadow", M::Effects, R::AtLeast2,
         Fixed(Simple("Shadow", [](const QImage& image) { return SoftShadow(image, 5, 4, 4, Qt::black); }, false))},
    };
    return commands;
}

} // namespace orv
