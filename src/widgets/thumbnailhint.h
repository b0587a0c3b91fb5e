#pragma once

#include <QString>

namespace orv {

/// What a filmstrip thumbnail's hint tells about its picture.
struct TThumbnailHintInfo {
    QString Caption;
    quint32 FileSize = 0;
    /// "width x height", empty while the dimensions are not known.
    QString DimensionsText;
    /// Set for a picture of a web folder, whose hint names where it came from.
    bool Web = false;
    QString SourceAddress;
    QString PageUrl;
    QString LinkUrl;
};

/// The hint of the thumbnail at index (0-based) of count pictures: the tooltip, "|", and the
/// long hint for the status bar. Lines are separated by "\r\n".
QString ThumbnailHint(const TThumbnailHintInfo& info, int index, int count);

/// The tooltip part of a hint: the text before the first "|", or all of it.
QString ShortHintOf(const QString& hint);
/// The long part of a hint: the text after the first "|", or all of it when there is none.
QString LongHintOf(const QString& hint);

} // namespace orv
