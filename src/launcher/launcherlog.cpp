/*
 * Defines the launcher's category; messages below warning level are off by default.
 */
#include "launcher/launcherlog.h"

namespace orv {

Q_LOGGING_CATEGORY(lcLauncher, "orvella.launcher", QtWarningMsg)

} // namespace orv
