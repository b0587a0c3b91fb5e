#pragma once

#include <QLoggingCategory>

namespace orv {

/// The launcher library's messages ("orvella.launcher"): the launcher shows nothing, so a failed
/// registration write is told here; warnings are on, debug and info only with QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcLauncher)

} // namespace orv
