#pragma once

#include <QString>

namespace orv {

/// One installation as its registrations name it: the main program's path, by which every
/// registration recognises its own entries (an exact substring of a command), and the per-user
/// desktop folders the Linux side of the registrations goes to.
class TInstallation {
public:
    TInstallation() = default;
    TInstallation(const QString& mainAppPath, const QString& dataHome, const QString& configHome);

    /// The running program's installation, with $XDG_DATA_HOME and $XDG_CONFIG_HOME (or their
    /// defaults under $HOME), all by their bytes.
    static TInstallation OfRunningProgram();

    const QString& MainAppPath() const { return FMainAppPath; }
    const QString& DataHome() const { return FDataHome; }
    const QString& ConfigHome() const { return FConfigHome; }

    QString DocIconPath() const;
    QString LauncherIconLocation() const;
    /// The main program file as an icon location: its path and ",0".
    QString MainIconLocation() const;
    /// The icon a file type of the extension gets: "%1" for ".ico" and ".cur" (each such file
    /// shows itself), else the document icon.
    QString FileTypeIcon(const QString& ext) const;
    /// The verb command: the quoted path, "/shell" and the quoted "%1".
    QString Command() const;

    /// The command names this installation. Never for an unknown main program: an empty path is
    /// in every text and would claim other programs' verbs.
    bool Owns(const QString& command) const;

    /// The name of this installation's desktop entry and icon, without ".desktop": one per
    /// main program path, so installations in two folders never touch each other's.
    QString DesktopId() const;

private:
    QString FMainAppPath;
    QString FDataHome;
    QString FConfigHome;
};

} // namespace orv
