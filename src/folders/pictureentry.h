#pragma once

#include <QDateTime>
#include <QString>

namespace orv {

/// One listed picture of a folder view.
struct PictureEntry {
    QString FileName;        ///< full path: the folder joined with the name
    QString SourceUrl;       ///< web folders: where the picture was downloaded from
    QString PageUrl;         ///< web folders: the page that referred to it
    QString LinkUrl;         ///< web folders: where the picture linked to
    QString DimensionsText;  ///< "width x height"; empty until the header was read
    QDateTime Modified;      ///< last-write time (UTC)
    QDateTime Created;       ///< creation time (UTC), from the directory entry
    qint64 FileSize = 0;
    qint64 PixelCount = 0;   ///< width * height; 0 until the header was read
    int IconIndex = 0;
};

} // namespace orv
