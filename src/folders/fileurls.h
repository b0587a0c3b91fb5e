#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace orv {

/// A local path as a file URL built from the name's exact bytes, so any name survives the trip
/// through the clipboard or a drag to another program.
QUrl FileUrl(const QString& path);
/// The local paths of the file URLs in mime data (text/uri-list), each keeping its exact bytes;
/// anything that is not a local file is left out.
QStringList LocalPathsOf(const QMimeData& mime);
/// Mime data carrying files: text/uri-list, the desktop file managers' copied-files list
/// ("copy" or "cut" first), and the paths as text.
QMimeData* FilesMimeData(const QStringList& paths, bool cut);
/// The desktop file manager's "cut" mark in mime data.
bool IsCutMimeData(const QMimeData& mime);

} // namespace orv
