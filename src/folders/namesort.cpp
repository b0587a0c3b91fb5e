/*
 * Sorts names in place: by the locale ignoring case, with numbers compared by value ("img2" before
 * "img10"); a case-only tie falls back to plain string order.
 */
#include "folders/namesort.h"

#include <QCollator>

#include <algorithm>

namespace orv {

void SortNames(QStringList& names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
}

} // namespace orv
