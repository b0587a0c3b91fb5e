/*
 * Defines the web log category, showing warnings and worse by default.
 */
#include "web/weblog.h"

namespace orv {

Q_LOGGING_CATEGORY(lcWeb, "orvella.web", QtWarningMsg)

} // namespace orv
