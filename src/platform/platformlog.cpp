/*
 * Defines the platform category, showing only warnings and above by default.
 */
#include "platform/platformlog.h"

namespace orv {

Q_LOGGING_CATEGORY(lcPlatform, "orvella.platform", QtWarningMsg)

} // namespace orv
