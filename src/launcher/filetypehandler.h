#pragma once

#include "launcher/installation.h"
#include "platform/registry/registry.h"

namespace orv {

/// The main program's side of the file-type registrations, for the "File Types" preferences:
/// whether a type carries this installation's verb, whether that verb is the type's default, and
/// switching it on or off. On Linux the switch also sets (and later gives back) the desktop's
/// default application for the type's MIME types in $XDG_CONFIG_HOME/mimeapps.list. Unreadable
/// keys read as empty, so the tests answer false.
class TFileTypeHandler {
public:
    TFileTypeHandler(TRegistryHives& hives, const TInstallation& installation);

    /// The type's "Browse" or "browse.orv" command is this installation's.
    bool IsAssociated(TRegistry& classes, const QString& ext) const;
    /// IsAssociated for at least one picture extension.
    bool AnyTypeAssociated() const;
    /// The command of the type's default verb is this installation's; false without a default verb.
    bool IsDefaultHandler(const QString& ext) const;
    /// Makes this installation's verb the default and gives the type the document icon; false
    /// when the type has no verb of this installation or a write failed.
    bool SetDefaultHandler(const QString& ext);
    /// Clears the default verb when it names this installation's verb.
    void ClearDefaultHandler(const QString& ext);

    /// Gives back the default application of every picture MIME type that names this
    /// installation's desktop entry (the uninstall does this, as it clears the default verbs).
    void RestoreDesktopDefaults();

private:
    bool SetDesktopDefaults(const QString& ext);
    /// Gives back the previous default of the MIME type when it still names our entry.
    void RestoreDesktopDefault(const QString& mimeType);
    QString PreviousDefaultsKey() const;

    TRegistryHives& FHives;
    TInstallation FInstallation;
};

} // namespace orv
