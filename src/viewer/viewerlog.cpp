/*
 * Defines the viewer's logging category, which shows warnings and above unless rules change it.
 */
#include "viewer/viewerlog.h"

namespace orv {

Q_LOGGING_CATEGORY(lcViewer, "orvella.viewer", QtWarningMsg)

} // namespace orv
