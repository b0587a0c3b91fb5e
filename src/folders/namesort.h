#pragma once

#include <QStringList>

namespace orv {

/// Sorts file or folder names as a list shows them: by the user's locale ignoring case, names
/// that differ only in case (two files on Linux) in a fixed order.
void SortNames(QStringList& names);

} // namespace orv
