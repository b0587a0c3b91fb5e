#pragma once

#include <QString>

namespace orv {

// Small file routines shared by windows, dialogs and the web workers.

/// path itself when nothing of that name exists; otherwise the first free name of the form
/// name + "(n)" + extension for n = 2, 3, ... ("sample.jpg", "sample(2).jpg", ...).
QString UniqueFileName(const QString& path);

/// Creates the folder and any missing parents. True when the folder exists afterwards.
bool ForceFolders(const QString& path);

/// The file's creation time in UTC as days since 1899-12-30, with the fraction of the day;
/// -1 when the file is not found. Where the file system keeps no creation time, the last
/// modification time stands in.
double FileCreationTime(const QString& path);

} // namespace orv
