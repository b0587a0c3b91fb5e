#pragma once

#include <QLoggingCategory>

namespace orv {

/// The platform library's messages ("orvella.platform"): debug and info are off unless enabled with
/// QT_LOGGING_RULES; never a password.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

} // namespace orv
