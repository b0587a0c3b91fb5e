#pragma once

#include "web/wwwsettings.h"

#include <QString>
#include <QStringList>

namespace orv {

class TDataProtector;
class TIniFile;

/// What to do with a site file found beside the program when the user has none yet.
enum class TIniTransferAction { Move, Copy, Delete };

/// The site settings file: the list of saved sites and one section of settings per site. Every
/// operation opens the file, does its work and closes it; nothing is cached. Passwords are kept
/// protected with the user's data protector; older clear or Base64 values are still read.
class TSiteFile {
public:
    TSiteFile(const QString& path, TDataProtector& protector);

    /// "orvella-www.ini" in the user's config folder.
    static QString DefaultPath();
    /// "www.ini" in the main program's folder, where older versions kept the file.
    static QString LegacyPath();

    /// True when the old file exists and the user's file does not (and they are two files).
    static bool NeedsTransfer(const QString& legacyPath, const QString& userPath);
    /// Moves, copies or deletes the old file. A copy never overwrites; a move deletes the old file
    /// only once the copy succeeded. False when the action failed.
    static bool Transfer(TIniTransferAction action, const QString& legacyPath, const QString& userPath);

    const QString& Path() const { return FPath; }
    /// What protects the passwords of this file; the program's other secrets use it too.
    TDataProtector& Protector() const { return FProtector; }

    /// Reads the site's section into settings, a missing key giving its default; the cookies are
    /// left alone. Raises TWebError when a yes/no value is neither "True", "False" nor a number.
    void ReadSite(const QString& name, TWWWSettings& settings) const;
    /// Writes every stored field into "SITE_" + settings.Name; the password only when it is to be
    /// remembered, and then protected. Raises TWebError when the file cannot be written. A file
    /// that cannot be read is kept aside as "<file>.damaged-<time>" and a new one begun.
    void WriteSite(const TWWWSettings& settings);
    void EraseSite(const QString& name);

    /// Appends the saved site names, in their order, to list.
    void ReadSiteList(QStringList& list) const;
    QStringList ReadSiteList() const;
    void WriteSiteList(const QStringList& list);
    /// Appends the name unless the list holds it already (letter case ignored).
    void AddSiteName(const QString& name);
    void RemoveSiteName(const QString& name);

    /// Fills settings from the saved site on the same site as url: the first one in list order,
    /// with log-in details merged from a later one whose start address is url itself. False, with
    /// settings untouched, when no saved site matches.
    bool FindSiteForURL(const QString& url, TWWWSettings& settings) const;

private:
    TIniFile LoadedFile() const;
    /// The file to change and write back. One that exists but cannot be read is moved aside
    /// first, so a write never replaces what could not be read; TWebError when that fails.
    TIniFile LoadedForChange() const;
    void SaveFile(const TIniFile& file) const;

    QString FPath;
    TDataProtector& FProtector;
};

} // namespace orv
