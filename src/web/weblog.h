#pragma once

#include <QLoggingCategory>

namespace orv {

/// The web library's messages ("orvella.web"): off unless enabled; addresses are logged without
/// their user information, passwords never.
Q_DECLARE_LOGGING_CATEGORY(lcWeb)

} // namespace orv
