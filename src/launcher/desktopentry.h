#pragma once

#include "launcher/installation.h"

#include <QStringList>

namespace orv {

/// The installation's place on the Linux desktop, which the classes-root keys alone never reach:
/// a desktop entry for the main program under $XDG_DATA_HOME/applications naming the picture
/// types, and the document icon in the hicolor theme. Both files are named after the
/// installation (TInstallation::DesktopId), so removing them never touches another program's.
class TDesktopEntry {
public:
    explicit TDesktopEntry(const TInstallation& installation) : FInstallation(installation) {}

    /// The picture types the shared MIME database gives for a name with the extension.
    static QStringList MimeTypesOf(const QString& ext);
    /// Those of all picture extensions, each once, in the extensions' order.
    static QStringList ImageMimeTypes();

    /// "<id>.desktop", the name mimeapps.list uses for the entry.
    QString FileName() const;
    QString FilePath() const;
    QString IconPath() const;

    /// The entry's text; empty when the main program's path cannot stand in a desktop entry
    /// (such a file is UTF-8 text, and a control character would end the line).
    QString Text(bool withIcon) const;

    /// The entry in place names this installation's main program.
    bool IsInstalled() const;

    /// Writes the icon (when the document icon can be read) and the entry, then refreshes the
    /// desktop's caches that exist. False with the reason when the entry was not written.
    bool Install(QString* errorText = nullptr) const;
    /// Removes this installation's entry and icon, the folders that only they filled, and
    /// refreshes the caches. Anything else stays.
    void Uninstall() const;

private:
    QString ApplicationsFolder() const;
    QString IconsFolder() const;
    bool WriteIcon() const;
    void RefreshCaches() const;

    TInstallation FInstallation;
};

} // namespace orv
