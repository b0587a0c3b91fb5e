/*
 * Sorts picture entries in place by one key. Random shuffles with the global generator and
 * returns; every other key sorts a vector of positions with a stable sort and then moves the
 * entries into that order. Texts (name, type name, source address) become case-folded collator
 * sort keys once per entry, and ties under every key but Name and WebAddress fall back to the name
 * keys.
 */
#include "folders/picturesort.h"

#include "core/filetypes.h"

#include <QCollator>
#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

namespace orv {

namespace {

template <typename T>
int Compare3(const T& a, const T& b)
{
    // Needs only operator<, so it serves qint64 and QDateTime alike: sizes 10 and 20 give -1, 20
    // and 10 give 1, equal sizes 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

std::vector<QCollatorSortKey> TextKeys(const std::vector<PictureEntry>& entries, const QCollator& collator,
                                       QString (*text)(const PictureEntry&))
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const PictureEntry& entry : entries)
        keys.push_back(collator.sortKey(text(entry).toCaseFolded()));
    return keys;
}

} // namespace

void SortPictures(std::vector<PictureEntry>& entries, TSortKey key, bool ascending)
{
    if (key == TSortKey::Random) {
        // Returning before the collator is built means the direction is ignored for Random.
        std::shuffle(entries.begin(), entries.end(), *QRandomGenerator::global());
        return;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sort keys once per entry instead of a collation per comparison. The texts are folded first
    // because the C locale's keys would otherwise keep letter case.
    const std::vector<QCollatorSortKey> names =
        TextKeys(entries, collator, [](const PictureEntry& e) { return e.FileName; });
    // Filled only for Type and WebAddress; the other keys never index it.
    std::vector<QCollatorSortKey> texts;
    if (key == TSortKey::Type)
        texts = TextKeys(entries, collator, [](const PictureEntry& e) { return GetFileTypeName(e.FileName); });
    else if (key == TSortKey::WebAddress)
        texts = TextKeys(entries, collator, [](const PictureEntry& e) { return e.SourceUrl; });

    const auto compare = [&](size_t a, size_t b) {
        const PictureEntry& x = entries[a];
        const PictureEntry& y = entries[b];
        int result = 0;
        switch (key) {
        case TSortKey::Name:
            return names[a].compare(names[b]);
        case TSortKey::WebAddress:
            return texts[a].compare(texts[b]);
        case TSortKey::Type:
            result = texts[a].compare(texts[b]);
            break;
        case TSortKey::Size:
            result = Compare3(x.FileSize, y.FileSize);
            break;
        case TSortKey::Modified:
            result = Compare3(x.Modified, y.Modified);
            break;
        case TSortKey::Dimensions:
            result = Compare3(x.PixelCount, y.PixelCount);
            break;
        case TSortKey::Created:
            result = Compare3(x.Created, y.Created);
            break;
        case TSortKey::Random:
            break;
        }
        // Tie-break example: two 100-byte files "/p/b.jpg" and "/p/A.jpg" sorted by Size ascending
        // end up with A before b, since the names were case-folded.
        return result != 0 ? result : names[a].compare(names[b]);
    };

    // Sorting positions rather than entries keeps each position paired with its precomputed keys
    // in names and texts.
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Descending swaps the operands of the whole comparison, tie-break included.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return (ascending ? compare(a, b) : compare(b, a)) < 0; });
    std::vector<PictureEntry> sorted;
    sorted.reserve(entries.size());
    for (size_t index : order)
        sorted.push_back(std::move(entries[index]));
    entries = std::move(sorted);
}

} // namespace orv
