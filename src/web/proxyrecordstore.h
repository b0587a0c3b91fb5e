#pragma once

#include "web/proxysettings.h"

namespace orv {

class TDataProtector;
class TSettingsStore;

/// Keeps the proxy record in the program's settings between runs. The password is written
/// protected with the user's data protector; a value found in the clear is still read.
class TProxyRecordStore {
public:
    TProxyRecordStore(TSettingsStore& settings, TDataProtector& protector);

    /// The stored record, each value that is missing or unreadable giving its default.
    TProxySettings Read() const;
    /// Writes the six values. False when one could not be written (the store keeps the reason)
    /// or the password could not be protected; an unprotectable password is not written at all,
    /// so the stored one stays as it was rather than going to disk in the clear.
    bool Write(const TProxySettings& proxy);

private:
    TSettingsStore& FSettings;
    TDataProtector& FProtector;
};

} // namespace orv
