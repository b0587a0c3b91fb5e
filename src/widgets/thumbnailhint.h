#pragma once

#include <QString>

namespace orv {

/// What a filmstrip thumbnail's hint tells about its picture.
struct TThumbnailHintInfo {
    QString Caption;
    qint64 FileSize = 0;
    /// "width x height", empty while the dimensions are not known.
    QString DimensionsText;
    /// Set for a picture of a web folder, whose hint names where it came from.
    bool Web = false;
    QString SourceAddress;
    QString PageUrl;
    QString LinkUrl;
};

/// A hint in its two parts, kept apart so that no character of a file name can move the border.
struct TThumbnailHint {
    QString Tooltip;   ///< shown at the pointer
    QString LongHint;  ///< shown in the main window's status bar

    bool IsEmpty() const { return Tooltip.isEmpty() && LongHint.isEmpty(); }
    bool operator==(const TThumbnailHint&) const = default;
};

/// The hint of the thumbnail at index (0-based) of count pictures. Tooltip lines are separated by
/// "\r\n".
TThumbnailHint ThumbnailHint(const TThumbnailHintInfo& info, int index, int count);

} // namespace orv
