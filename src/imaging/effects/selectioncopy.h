#pragma once

#include <QImage>

namespace orv {

/// The selected part of a picture as a picture of its own: the selection's bounds, with the
/// pixels outside the selection white (partly selected ones blended towards white). A null
/// image when nothing is selected.
QImage CopySelection(const QImage& image, const QImage& mask);

} // namespace orv
