#pragma once

#include <QString>

namespace orv {

/// The per-user folder that holds the registry hives, the site file and the key file:
/// $ORVELLA_CONFIG_DIR when set (tests), else $XDG_CONFIG_HOME/Kestrine/Orvella 4.
QString ConfigFolder();

} // namespace orv
