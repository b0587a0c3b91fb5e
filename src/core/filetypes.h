#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace orv {

// Picture file types and the paths of the program's own files. Both programs build this in, so they
// agree on which files are pictures and where the main program lies.

/// The 32 recognised picture extensions (lower case, dot included). Other code indexes them by
/// position, so the order is fixed.
const QStringList& ImageFileExts();

/// The extensions of the 11 save formats; entry i belongs to entry i of SaveFileMasks().
const QStringList& SaveFileExts();

/// The file masks of the 11 save formats, parallel to SaveFileExts().
const QStringList& SaveFileMasks();

/// The 15 web file-type choices: the standard choice, "*.*", the 11 save masks, "*.cur", "*.ico".
const QStringList& WebFileMasks();

/// The 13 web file types: entry i names the type of WebFileMasks() position i + 2.
const QStringList& WebFileExts();

/// The lower-cased extension of a file name: from the last "." of the name part, dot included;
/// "/" ends the search. Empty when the name part has no dot.
QString ExtractFileExtLower(const QString& fileName);

/// The type name shown for a file's extension, "Unknown" for none or an unlisted one.
QString GetFileTypeName(const QString& fileName);

/// True when the text begins with "http://", "https://" or "ftp://" in any letter case.
bool IsUrl(const QString& text);

/// The delimiter that joins names to the base: "/" for URLs and for folders alike.
QChar PathDelimiterFor(const QString& base);

/// base + name when base already ends with its delimiter, else base + delimiter + name.
QString AppendToPath(const QString& base, const QString& name);

/// The path up to and including its last delimiter; empty when it has none.
QString FolderOf(const QString& path);

/// The main program's path for a program file in the same folder: the canonical form of that
/// folder joined with "OrvView4". Empty when no "OrvView4" lies there.
QString MainAppPathFor(const QString& programFile);

/// MainAppPathFor() of the running program, kept once found. An empty result is not kept, so a
/// later call looks again. Thread-safe.
QString GetMainAppPath();

/// The document icon beside the main program: its folder + "orv-doc.ico".
QString GetDocIconPath();
QString DocIconPathFor(const QString& mainAppPath);

/// The launcher's icon location: the main program's folder + "orvstart,0".
QString GetLauncherIconLocation();
QString LauncherIconLocationFor(const QString& mainAppPath);

} // namespace orv
