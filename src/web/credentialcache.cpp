/*
 * Keeps credentials per host (letter case ignored) and realm, in a list searched in order.
 * RequestCredentials counts a try and first offers a cached pair different from the one just used.
 * Only then does it fall back to the prompt, whose answer it stores.
 */
#include "web/credentialcache.h"

namespace orv {

namespace {

bool SameHostAndRealm(const TAuthenticationInfo& a, const TAuthenticationInfo& b)
{
    return a.Host.compare(b.Host, Qt::CaseInsensitive) == 0 && a.Realm == b.Realm;
}

} // namespace

TCredentialCache::TCredentialCache(TPrompt prompt)
    : FPrompt(std::move(prompt))
{
}

bool TCredentialCache::Lookup(TAuthenticationInfo& record) const
{
    for (const TAuthenticationInfo& entry : FEntries)
        if (SameHostAndRealm(entry, record)
            && !(entry.UserName == record.UserName && entry.Password == record.Password)) {
            record.Assign(entry);
            return true;
        }
    return false;
}

void TCredentialCache::Store(const TAuthenticationInfo& record)
{
    for (TAuthenticationInfo& entry : FEntries)
        if (SameHostAndRealm(entry, record)) {
            entry.Assign(record);
            return;
        }
    TAuthenticationInfo entry;
    entry.Assign(record);
    FEntries.append(entry);
}

bool TCredentialCache::RequestCredentials(TAuthenticationInfo& record)
{
    ++record.Tries;
    if (Lookup(record))
        return true;
    if (!FPrompt || !FPrompt(record))
        return false;
    Store(record);
    return true;
}

} // namespace orv
