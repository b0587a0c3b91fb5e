#pragma once

#include <QString>

namespace orv {

/// The class name that the running main window answers with on the hand-off channel.
inline constexpr const char* MainWindowClassName = "TMainOWForm";

/// Whether a main window of this installation is running: something answers on the channel
/// named from mainAppPath with the main window's class and exactly (byte for byte) that path,
/// so installations in other folders never find each other. Gives up after timeoutMs, which
/// bounds the whole look: a stopped program accepts the connection but never answers.
bool FindMainWindow(const QString& mainAppPath, int timeoutMs = 1000);

} // namespace orv
