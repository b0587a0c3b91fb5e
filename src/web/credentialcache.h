#pragma once

#include "web/authenticationinfo.h"

#include <QList>

#include <functional>

namespace orv {

/// The web credentials given during the run, per host and realm; never stored. Lives in the main
/// thread: the web workers reach it only through their synchronised calls.
class TCredentialCache {
public:
    /// Shows the authentication prompt with the record's host, user name and password filled in;
    /// on OK writes the two fields back and answers true.
    using TPrompt = std::function<bool(TAuthenticationInfo& record)>;

    explicit TCredentialCache(TPrompt prompt);

    /// Fills the record from the first entry of its host (letter case ignored) and realm whose
    /// user name and password are not both the record's own, which have just failed.
    bool Lookup(TAuthenticationInfo& record) const;
    /// Keeps the record's four values under its host and realm.
    void Store(const TAuthenticationInfo& record);

    /// Counts a try on the record, then answers from the cache or, failing that, from the prompt,
    /// keeping what the prompt gave.
    bool RequestCredentials(TAuthenticationInfo& record);

private:
    TPrompt FPrompt;
    QList<TAuthenticationInfo> FEntries;
};

} // namespace orv
