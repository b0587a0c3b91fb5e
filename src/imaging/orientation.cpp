/*
 * Holds the eight EXIF orientations as an optional left-to-right mirror followed by clockwise
 * quarter turns, and composes, inverts and applies them to sizes, points and images in that form.
 */
#include "imaging/orientation.h"

#include "imaging/effects/geometryeffects.h"

namespace orv {

namespace {

struct TExifForm {
    bool Mirror;
    int Turns;
};

// EXIF 1..8 as a mirror followed by clockwise quarter turns.
constexpr TExifForm ExifForms[8] = {{false, 0}, {true, 0}, {false, 2}, {true, 2},
                                    {true, 3},  {false, 1}, {true, 1}, {false, 3}};

} // namespace

TOrientation TOrientation::FromExif(int value)
{
    if (value < 1 || value > 8)
        return {};
    // Value 6 reads as no mirror and one quarter turn clockwise.
    const TExifForm form = ExifForms[value - 1];
    return {form.Mirror, form.Turns};
}

TOrientation TOrientation::Turn(int quarters)
{
    return {false, quarters};
}

TOrientation TOrientation::Mirror(bool vertical)
{
    return {true, vertical ? 2 : 0};
}

int TOrientation::Exif() const
{
    for (int i = 0; i < 8; ++i)
        if (ExifForms[i].Mirror == FMirror && ExifForms[i].Turns == FTurns)
            return i + 1;
    return 1;
}

// Example: Turn(1).Then(Mirror(false)) gives a mirror with -1 turns, kept as 3 by the constructor,
// which is EXIF 5.
TOrientation TOrientation::Then(TOrientation next) const
{
    // A mirror reverses the sense of the turns before it.
    return {FMirror != next.FMirror, next.FTurns + (next.FMirror ? -FTurns : FTurns)};
}

TOrientation TOrientation::Inverse() const
{
    // A mirror followed by turns is a reflection, which undoes itself; plain turns are undone by
    // turning back.
    return FMirror ? *this : TOrientation(false, -FTurns);
}

QPoint TOrientation::Map(QPoint point, QSize size) const
{
    if (FMirror)
        point.setX(size.width() - 1 - point.x());
    for (int turn = 0; turn < FTurns; ++turn) {
        // One clockwise turn sends (x, y) in a w by h picture to (h - 1 - y, x): in a 4 by 3
        // picture, (0, 0) goes to (2, 0).
        point = QPoint(size.height() - 1 - point.y(), point.x());
        size.transpose();
    }
    return point;
}

QImage TOrientation::Apply(const QImage& image) const
{
    if (IsIdentity() || image.isNull())
        return image;
    const QImage mirrored = FMirror ? Flip(image, false) : image;
    return FTurns == 0 ? mirrored : Rotate(mirrored, -90.0 * FTurns);
}

} // namespace orv
