/*
 * Defines the folders logging category; messages below warnings are off by default.
 */
#include "folders/folderslog.h"

namespace orv {

Q_LOGGING_CATEGORY(lcFolders, "orvella.folders", QtWarningMsg)

} // namespace orv
