#pragma once

#include "folders/pictureentry.h"
#include "folders/sortkeys.h"

#include <vector>

namespace orv {

/// Sorts the entries by the key. Texts compare by the user's locale ignoring case; every key but
/// Name and Web Address falls back to the full path in the same direction; Random shuffles and
/// ignores the direction.
void SortPictures(std::vector<PictureEntry>& entries, TSortKey key, bool ascending);

} // namespace orv
