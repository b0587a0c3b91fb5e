#pragma once

#include <QDateTime>
#include <QString>

namespace orv {

// Status texts and command captions of a folder view, by what is listed and selected.

/// A file time in the system's short date and long time (local time, no zone name).
QString FileDateText(const QDateTime& time);

/// Status panel 0: "%d Images File(s) (" + SizeText of the total + ")".
QString FolderCountText(int count, qint64 totalBytes);
/// Status panel 1: "Type: %s (%s)" for exactly one selected picture (its path and size), else
/// "%d Images File(s) Selected".
QString SelectionStatusText(int selectedCount, const QString& onePath, qint64 oneSize);

/// The captions of the commands on the selection, for one picture or for several.
struct TSelectionCaptions {
    QString Rename;
    QString Delete;
    QString Email;
    QString Copy;
    QString Cut;
};
TSelectionCaptions SelectionCaptions(int selectedCount);

} // namespace orv
