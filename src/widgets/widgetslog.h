#pragma once

#include <QLoggingCategory>

namespace orv {

/// The widgets library's messages ("orvella.widgets"): debug and info are off unless enabled with
/// QT_LOGGING_RULES; never a password.
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)

} // namespace orv
