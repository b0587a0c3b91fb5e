#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

namespace orv {

/// One of the eight ways to turn a picture by quarter turns and mirror it, numbered as the EXIF
/// Orientation tag numbers them: TOrientation::FromExif(v) is what shows a picture tagged v
/// upright (6: a quarter turn clockwise). Compositions of turns and flips stay one of the eight,
/// so a chain of edits is one value.
class TOrientation {
public:
    /// As stored: no turn.
    TOrientation() = default;
    /// Values outside 1..8 (a missing or damaged tag) count as 1.
    static TOrientation FromExif(int value);
    /// quarters clockwise (negative: counter-clockwise).
    static TOrientation Turn(int quarters);
    /// Left to right, or top to bottom when vertical.
    static TOrientation Mirror(bool vertical);

    /// The EXIF number, 1..8.
    int Exif() const;
    bool IsIdentity() const { return !FMirror && FTurns == 0; }
    /// Width and height trade places.
    bool SwapsSides() const { return FTurns % 2 == 1; }
    /// This, then next.
    TOrientation Then(TOrientation next) const;
    TOrientation Inverse() const;

    QSize Apply(QSize size) const { return SwapsSides() ? size.transposed() : size; }
    QImage Apply(const QImage& image) const;
    /// Where the pixel at point of a picture of size goes.
    QPoint Map(QPoint point, QSize size) const;

    bool operator==(const TOrientation&) const = default;

private:
    TOrientation(bool mirror, int turns) : FMirror(mirror), FTurns(((turns % 4) + 4) % 4) {}

    // Mirrored left to right first, then FTurns quarter turns clockwise.
    bool FMirror = false;
    int FTurns = 0;
};

} // namespace orv
