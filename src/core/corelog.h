#pragma once

#include <QLoggingCategory>

namespace orv {

/// The core library's messages ("orvella.core"): debug and info are off unless enabled with
/// QT_LOGGING_RULES; never a password.
Q_DECLARE_LOGGING_CATEGORY(lcCore)

} // namespace orv
