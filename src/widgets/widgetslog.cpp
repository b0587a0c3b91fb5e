#include "widgets/widgetslog.h"

namespace orv {

Q_LOGGING_CATEGORY(lcWidgets, "orvella.widgets", QtWarningMsg)

} // namespace orv
