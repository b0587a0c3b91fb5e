#pragma once

#include <QLoggingCategory>

namespace orv {

/// The viewer library's messages ("orvella.viewer"): debug and info are off unless enabled with
/// QT_LOGGING_RULES; never a password or a cookie.
Q_DECLARE_LOGGING_CATEGORY(lcViewer)

} // namespace orv
