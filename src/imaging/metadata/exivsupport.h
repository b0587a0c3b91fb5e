#pragma once

#include "imaging/ioparams.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <exiv2/exiv2.hpp>

namespace orv {

// What every use of Exiv2 in the program shares. Included by the metadata sources only: the
// Exiv2 headers are heavy.

/// The one lock of every Exiv2 call: its XMP parser and its message handler are process-wide.
/// Exiv2's messages are muted and its XMP parser set up on first use.
QMutex& ExivLock();

/// The metadata of the file at path (any format Exiv2 reads), read; null when the file is gone
/// (a new picture), unreadable or of a format Exiv2 does not know. Call under ExivLock().
Exiv2::Image::AutoPtr ReadMetadataOf(const QString& path);

/// The whole file that an Exiv2 image in memory holds after writeMetadata().
QByteArray ImageBytes(Exiv2::Image& image);

/// IPTC datasets as the program's items, the bytes as stored.
QList<TIptcItem> IptcItems(const Exiv2::IptcData& data);

/// The program's items as IPTC datasets, each stored as given: a typed value (dates, numbers)
/// would reformat or reject the bytes.
Exiv2::IptcData IptcDataOf(const QList<TIptcItem>& items);

} // namespace orv
