#pragma once

#include <QLoggingCategory>

namespace orv {

/// The folders library's messages ("orvella.folders"): debug and info are off unless enabled
/// with QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcFolders)

} // namespace orv
