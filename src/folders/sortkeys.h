#pragma once

#include <QString>
#include <vector>

namespace orv {

/// The sort keys of a folder view, by the numbers the sort menu items carry as their tags.
enum class TSortKey { Random = -1, Name = 0, Size = 1, Type = 2, Modified = 3, Dimensions = 4, Created = 5, WebAddress = 7 };

struct TSortKeyItem {
    TSortKey Key;
    QString Caption;
};

/// The "Sort Images" items in menu order.
const std::vector<TSortKeyItem>& SortKeyItems();
/// The key a details-list column sorts by (the column index is the key); Name for unknown ones.
TSortKey SortKeyOfColumn(int column);

} // namespace orv
