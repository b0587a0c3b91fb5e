/*
 * Moves the web proxy record between a TProxySettings value and six named entries in the settings
 * store, with the password passed through the data protector in both directions. Read fills each
 * field from its own entry. Write writes the entries in turn and folds each result into one flag.
 */
#include "web/proxyrecordstore.h"

#include "core/settingsstore.h"
#include "platform/dataprotector.h"

namespace orv {

TProxyRecordStore::TProxyRecordStore(TSettingsStore& settings, TDataProtector& protector)
    : FSettings(settings), FProtector(protector)
{
}

TProxySettings TProxyRecordStore::Read() const
{
    TProxySettings proxy;
    proxy.UseWebProxy = FSettings.ReadBool("UseWebProxy");
    proxy.HostName = FSettings.ReadString("WebProxyHostName");
    proxy.Port = FSettings.ReadInt("WebProxyPort");
    proxy.UseAuthentication = FSettings.ReadBool("WebProxyUseAuthentication");
    proxy.UserName = FSettings.ReadString("WebProxyUserName");
    // The second argument to Reveal is false here, while TSiteFile::ReadSite passes true for site
    // passwords.
    proxy.Password = FProtector.Reveal(FSettings.ReadString("WebProxyPassword"), false);
    return proxy;
}

bool TProxyRecordStore::Write(const TProxySettings& proxy)
{
    bool written = FSettings.WriteSetting(QStringLiteral("UseWebProxy"), TSettingsStore::FormatBool(proxy.UseWebProxy));
    // Each later write is put before "&& written", so it still runs after an earlier one failed,
    // and any single failure leaves written false.
    written = FSettings.WriteSetting(QStringLiteral("WebProxyHostName"), proxy.HostName) && written;
    written = FSettings.WriteSetting(QStringLiteral("WebProxyPort"), QString::number(proxy.Port)) && written;
    written = FSettings.WriteSetting(QStringLiteral("WebProxyUseAuthentication"),
                                     TSettingsStore::FormatBool(proxy.UseAuthentication))
        && written;
    written = FSettings.WriteSetting(QStringLiteral("WebProxyUserName"), proxy.UserName) && written;
    // An empty password clears the stored entry instead of protecting empty text.
    if (proxy.Password.isEmpty())
        return FSettings.WriteSetting(QStringLiteral("WebProxyPassword"), QString()) && written;
    const std::optional<QString> protectedText = FProtector.Protect(proxy.Password.toUtf8());
    // Returning here skips only the password entry, so the previously stored password stays on
    // disk. The other five entries have already been written by this point.
    if (!protectedText)
        return false;
    return FSettings.WriteSetting(QStringLiteral("WebProxyPassword"), *protectedText) && written;
}

} // namespace orv
