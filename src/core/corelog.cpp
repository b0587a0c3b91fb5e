/*
 * Defines the core library's logging category, showing warnings and above by default.
 */
#include "core/corelog.h"

namespace orv {

Q_LOGGING_CATEGORY(lcCore, "orvella.core", QtWarningMsg)

} // namespace orv
