/*
 * Supplies the Sort Images menu's key and caption pairs, built once and shared, and maps a
 * details-list column to its sort key.
 */
#include "folders/sortkeys.h"

namespace orv {

const std::vector<TSortKeyItem>& SortKeyItems()
{
    static const std::vector<TSortKeyItem> items{
        {TSortKey::Name, QStringLiteral("Name")},
        {TSortKey::WebAddress, QStringLiteral("Web Address")},
        {TSortKey::Size, QStringLiteral("Size")},
        {TSortKey::Type, QStringLiteral("Type")},
        {TSortKey::Modified, QStringLiteral("Modified Date")},
        {TSortKey::Dimensions, QStringLiteral("Dimensions")},
        {TSortKey::Created, QStringLiteral("Creation Date")},
        {TSortKey::Random, QStringLiteral("Random")},
    };
    return items;
}

TSortKey SortKeyOfColumn(int column)
{
    // Columns 0 to 5 cast straight to the key with that value, so column 4 gives Dimensions;
    // column 6 or -1 falls back to Name.
    return column >= 0 && column <= 5 ? TSortKey(column) : TSortKey::Name;
}

} // namespace orv
