#pragma once

#include <QString>
#include <QStringList>

namespace orv {

/// One site's settings: where a crawl starts, how it logs in, how far it goes and which pages and
/// pictures it takes. Every web worker works on its own copy.
struct TWWWSettings {
    QString Name;                     ///< the saved site's name; empty for unsaved settings
    QString StartURL;
    QStringList Cookies;              ///< one cookie text per line, sent with every request; never stored
    bool UseWebLogin = false;
    bool UseBasicAuth = false;
    QString UserName;
    QString Password;
    bool RememberPassword = false;
    bool CheckEntireWebSite = true;   ///< no hop limit; implies SameWebSite
    int MaxHopCount = 0;              ///< links followed when CheckEntireWebSite is off; 0 = start page only
    bool SameWebSite = true;
    int MinImgSize = 0;               ///< kilobytes of 1024 bytes
    int FileTypeFilter = 0;           ///< position in WebFileMasks()
    QString PageMask = QStringLiteral("*");
    QString ImageMask = QStringLiteral("*");
    uint DownloadDelay = 0;           ///< tenths of a second between the starts of two work items
    bool DeleteBadImageTypes = true;
    int MaxPages = 0;                 ///< pages a crawl fetches at most, so an endless site ends; 0 = no limit; never stored

    /// Copies every field, the cookie list line by line.
    void Assign(const TWWWSettings& source) { *this = source; }
};

} // namespace orv
