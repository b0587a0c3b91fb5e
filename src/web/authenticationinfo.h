#pragma once

#include <QString>

namespace orv {

/// The credentials for one host and realm, as a web worker asks for them and the credential cache
/// keeps them.
struct TAuthenticationInfo {
    QString Host;      ///< host name of the address being fetched
    QString Realm;     ///< realm of the last basic challenge; empty after a challenge of another kind
    QString UserName;
    QString Password;
    int Tries = 0;     ///< prompts made for the current realm

    /// Copies the four strings; Tries stays.
    void Assign(const TAuthenticationInfo& source)
    {
        Host = source.Host;
        Realm = source.Realm;
        UserName = source.UserName;
        Password = source.Password;
    }
};

} // namespace orv
