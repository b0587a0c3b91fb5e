#pragma once

#include <QString>

namespace orv {

/// The web proxy record the main window keeps for the run and hands to every web worker.
struct TProxySettings {
    bool UseWebProxy = false;
    QString HostName;
    int Port = 80;
    bool UseAuthentication = false;
    QString UserName;
    QString Password;
};

} // namespace orv
