#include "web/weblog.h"

namespace orv {

Q_LOGGING_CATEGORY(lcWeb, "orv.web", QtWarningMsg)

} // namespace orv
