#pragma once

#include "launcher/installation.h"
#include "platform/registry/registry.h"

namespace orv {

/// The launcher's registrations of one picture extension under HKEY_CLASSES_ROOT: a "Browse" verb
/// (or "browse.orv" beside another program's "Browse") with its hand-off keys, and the document
/// icon. Another program's identifier, description, icon and verbs always stay. Each operation
/// takes an accessor on the classes root and may raise TRegistryError on a failed write.
class TFileTypeRegistrar {
public:
    explicit TFileTypeRegistrar(const TInstallation& installation) : FInstallation(installation) {}

    void InstallFileType(TRegistry& classes, const QString& ext) const;
    /// Repairs only the icon: an empty one, or one naming the launcher or the main program file.
    void FixFileTypeIcon(TRegistry& classes, const QString& ext) const;
    /// Removes this installation's verbs and document icon; the extension key, the identifier
    /// and its description stay, as does a "%1" icon.
    void UninstallFileType(TRegistry& classes, const QString& ext) const;
    /// Removes the verb key of earlier versions, "Browse with Orvella".
    void RemoveOldVerb(TRegistry& classes, const QString& ext) const;
    /// The three hand-off keys under a verb key (a path from the root).
    void WriteDdeExec(TRegistry& classes, const QString& verbKey) const;

private:
    /// Writes the document icon when the icon is empty or one of ours that is not the document icon.
    void RepairIcon(TRegistry& classes, const QString& iconKey, const QString& ext) const;
    bool IsReplaceableIcon(const QString& icon) const;

    TInstallation FInstallation;
};

} // namespace orv
