/*
 * Keeps saved web-site settings in an INI file through TIniFile, with one "SITE_<name>" section
 * per site and a comma-joined name list under MAIN_SECTION. Every read loads the whole file afresh
 * through LoadedFile. Every change runs LoadedForChange, then the edit, then SaveFile, so each
 * call is a complete read-modify-write. TSiteReader turns one section's text into strings,
 * booleans and integers with per-key defaults. FindSiteForURL walks the name list and reads each
 * site in turn to pick and merge a match.
 */
#include "web/sitefile.h"

#include "core/filetypes.h"
#include "core/fileroutines.h"
#include "core/settingsstore.h"
#include "core/textroutines.h"
#include "platform/configfolder.h"
#include "platform/dataprotector.h"
#include "web/inifile.h"
#include "web/weberror.h"
#include "web/webaddress.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace orv {

namespace {

const QString MainSection = QStringLiteral("MAIN_SECTION");
const QString SiteListKey = QStringLiteral("SITE_LIST");

// The name is used as given; TIniFile compares section names case-insensitively, so "Foo" and
// "foo" share one section.
QString SiteSection(const QString& name)
{
    return QStringLiteral("SITE_") + name;
}

class TSiteReader {
public:
    TSiteReader(const TIniFile& file, const QString& section)
        : FFile(file), FSection(section) {}

    QString String(const char* key, const QString& defaultValue) const
    {
        return FFile.ReadString(FSection, QLatin1String(key), defaultValue);
    }

    // A missing or empty value gives the default. Any other text that ParseBool rejects aborts the
    // whole read with TWebError instead of guessing.
    bool Bool(const char* key, bool defaultValue) const
    {
        const QString text = String(key, QString());
        if (text.isEmpty())
            return defaultValue;
        const std::optional<bool> value = TSettingsStore::ParseBool(text);
        if (!value)
            throw TWebError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
        return *value;
    }

    // Unlike Bool, an unparsable number falls back quietly to the default.
    int Int(const char* key, int defaultValue) const
    {
        return TSettingsStore::ParseInt(String(key, QString())).value_or(defaultValue);
    }

private:
    const TIniFile& FFile;
    QString FSection;
};

} // namespace

TSiteFile::TSiteFile(const QString& path, TDataProtector& protector)
    : FPath(path), FProtector(protector)
{
}

QString TSiteFile::DefaultPath()
{
    return AppendToPath(ConfigFolder(), QStringLiteral("orvella-www.ini"));
}

// Uses the running program's own folder when the main program's path yields no folder.
QString TSiteFile::LegacyPath()
{
    QString folder = FolderOf(GetMainAppPath());
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return AppendToPath(folder, QStringLiteral("www.ini"));
}

// Comparing absolute paths stops a transfer when both names lead to the same file.
bool TSiteFile::NeedsTransfer(const QString& legacyPath, const QString& userPath)
{
    const QFileInfo legacy(legacyPath);
    return legacy.exists() && !QFileInfo::exists(userPath)
        && legacy.absoluteFilePath() != QFileInfo(userPath).absoluteFilePath();
}

bool TSiteFile::Transfer(TIniTransferAction action, const QString& legacyPath, const QString& userPath)
{
    // Delete touches only the old file and ignores userPath.
    if (action == TIniTransferAction::Delete)
        return QFile::remove(legacyPath);
    ForceFolders(FolderOf(userPath));
    // QFile::copy does not overwrite an existing file, so a user file created since NeedsTransfer
    // makes this return false.
    if (!QFile::copy(legacyPath, userPath))
        return false;
    // Leaves the copy readable and writable by its owner only; the result of setPermissions is not
    // checked.
    QFile::setPermissions(userPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // For Move, the old file is removed only after the copy succeeded. A failed removal reports
    // false even though the copy stays in place.
    return action == TIniTransferAction::Copy || QFile::remove(legacyPath);
}

// The result of Load is ignored: an unreadable file reads as empty, so readers see no sites
// instead of an error.
TIniFile TSiteFile::LoadedFile() const
{
    TIniFile file(FPath);
    file.Load();
    return file;
}

TIniFile TSiteFile::LoadedForChange() const
{
    TIniFile file(FPath);
    if (file.Load())
        return file;
    // Load failed on a file that exists, since a missing file loads as empty, so the file is
    // renamed aside. A second failure within the same second tries the suffix "-2", then "-3", and
    // so on up to "-999". If all of these are taken, the check below throws.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = FPath + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) && n < 1000; ++n)
        aside = FPath + QStringLiteral(".damaged-") + stamp + QStringLiteral("-%1").arg(n);
    // Throwing here leaves the unreadable file where it is, so no save replaces it.
    if (QFileInfo::exists(aside) || !QFile::rename(FPath, aside))
        throw TWebError(QStringLiteral("Unable to read ") + FPath);
    qWarning("%s could not be read and was moved to %s", qPrintable(FPath), qPrintable(aside));
    // A fresh empty file at the same path; the next SaveFile writes it from scratch.
    return TIniFile(FPath);
}

void TSiteFile::SaveFile(const TIniFile& file) const
{
    // The folder may not exist yet, and Save needs it in order to replace the file.
    ForceFolders(FolderOf(FPath));
    if (!file.Save())
        throw TWebError(QStringLiteral("Unable to write to ") + FPath);
}

void TSiteFile::ReadSite(const QString& name, TWWWSettings& settings) const
{
    // Uses LoadedFile, so an unreadable file gives every field its default instead of throwing.
    const TIniFile file = LoadedFile();
    const TSiteReader read(file, SiteSection(name));
    const TWWWSettings defaults;
    settings.Name = name;
    settings.StartURL = read.String("START_URL", defaults.StartURL);
    settings.UseWebLogin = read.Bool("USE_WEB_LOGIN", defaults.UseWebLogin);
    settings.UseBasicAuth = read.Bool("USE_BASIC_AUTH", defaults.UseBasicAuth);
    settings.UserName = read.String("USER_NAME", defaults.UserName);
    settings.RememberPassword = read.Bool("REMEMBER_PASSWORD", defaults.RememberPassword);
    // The stored password is read only when REMEMBER_PASSWORD is true. Otherwise Password is
    // cleared even if a value is on disk.
    settings.Password = settings.RememberPassword ? FProtector.Reveal(read.String("PASSWORD", QString()), true)
                                                  : QString();
    settings.CheckEntireWebSite = read.Bool("CHECK_ENTIRE_WEB_SITE", defaults.CheckEntireWebSite);
    settings.MaxHopCount = read.Int("MAX_HOP_COUNT", defaults.MaxHopCount);
    settings.SameWebSite = read.Bool("SAME_WEB_SITE", defaults.SameWebSite);
    settings.MinImgSize = read.Int("MIN_IMG_SIZE", defaults.MinImgSize);
    settings.FileTypeFilter = read.Int("FILE_TYPE_FILTER", defaults.FileTypeFilter);
    settings.PageMask = read.String("PAGE_MASK", defaults.PageMask);
    settings.ImageMask = read.String("IMAGE_MASK", defaults.ImageMask);
    // Negative stored delays are clamped to 0 before the cast to unsigned, so -5 becomes 0 and not
    // a huge value.
    settings.DownloadDelay = uint(qMax(0, read.Int("DOWNLOAD_DELAY", int(defaults.DownloadDelay))));
    settings.DeleteBadImageTypes = read.Bool("DELETE_BAD_IMAGE_TYPES", defaults.DeleteBadImageTypes);
}

void TSiteFile::WriteSite(const TWWWSettings& settings)
{
    // Only the keys listed below are written; any other key already in the section stays.
    TIniFile file = LoadedForChange();
    const QString section = SiteSection(settings.Name);
    const auto writeBool = [&](const char* key, bool value) {
        file.WriteString(section, QLatin1String(key), TSettingsStore::FormatBool(value));
    };
    const auto writeString = [&](const char* key, const QString& value) {
        file.WriteString(section, QLatin1String(key), value);
    };
    writeString("START_URL", settings.StartURL);
    writeBool("USE_WEB_LOGIN", settings.UseWebLogin);
    writeBool("USE_BASIC_AUTH", settings.UseBasicAuth);
    writeString("USER_NAME", settings.UserName);
    // A password that cannot be protected is not written at all rather than in the clear.
    const QString stored = settings.RememberPassword && !settings.Password.isEmpty()
        ? FProtector.Protect(settings.Password.toUtf8()).value_or(QString())
        : QString();
    // When the password is not to be remembered, the empty string written here replaces any
    // password stored earlier.
    writeString("PASSWORD", stored);
    writeBool("REMEMBER_PASSWORD", settings.RememberPassword);
    writeBool("CHECK_ENTIRE_WEB_SITE", settings.CheckEntireWebSite);
    writeString("MAX_HOP_COUNT", QString::number(settings.MaxHopCount));
    writeBool("SAME_WEB_SITE", settings.SameWebSite);
    writeString("MIN_IMG_SIZE", QString::number(settings.MinImgSize));
    writeString("FILE_TYPE_FILTER", QString::number(settings.FileTypeFilter));
    writeString("PAGE_MASK", settings.PageMask);
    writeString("IMAGE_MASK", settings.ImageMask);
    writeString("DOWNLOAD_DELAY", QString::number(settings.DownloadDelay));
    writeBool("DELETE_BAD_IMAGE_TYPES", settings.DeleteBadImageTypes);
    SaveFile(file);
}

void TSiteFile::EraseSite(const QString& name)
{
    TIniFile file = LoadedForChange();
    // Only the section is removed; the name stays in SITE_LIST until RemoveSiteName is called.
    file.EraseSection(SiteSection(name));
    SaveFile(file);
}

void TSiteFile::ReadSiteList(QStringList& list) const
{
    // The whole list is a single comma-joined value, so a comma always separates names on reading.
    SplitList(LoadedFile().ReadString(MainSection, SiteListKey, QString()), QLatin1Char(','), list, true);
}

QStringList TSiteFile::ReadSiteList() const
{
    QStringList list;
    ReadSiteList(list);
    return list;
}

void TSiteFile::WriteSiteList(const QStringList& list)
{
    TIniFile file = LoadedForChange();
    file.WriteString(MainSection, SiteListKey, JoinList(list, QLatin1Char(',')));
    SaveFile(file);
}

void TSiteFile::AddSiteName(const QString& name)
{
    // The file is left untouched when the name is already listed in any letter case, for example
    // "MySite" when "mysite" is there.
    QStringList list = ReadSiteList();
    if (!list.contains(name, Qt::CaseInsensitive)) {
        list.append(name);
        WriteSiteList(list);
    }
}

void TSiteFile::RemoveSiteName(const QString& name)
{
    QStringList list = ReadSiteList();
    // Every case-insensitive match is dropped. The file is written only when removeIf reports at
    // least one match.
    if (list.removeIf([&](const QString& listed) { return listed.compare(name, Qt::CaseInsensitive) == 0; }) > 0)
        WriteSiteList(list);
}

// The first site whose start URL is on the same site as url is copied whole. Later matches are
// merged in only when their StartURL equals url exactly.
bool TSiteFile::FindSiteForURL(const QString& url, TWWWSettings& settings) const
{
    bool found = false;
    TWWWSettings site;
    for (const QString& name : ReadSiteList()) {
        // ReadSite throws TWebError on a bad yes/no value, which ends the whole search.
        ReadSite(name, site);
        if (!SameSite(site.StartURL, url))
            continue;
        if (!found) {
            settings.Assign(site);
            found = true;
            continue;
        }
        if (site.StartURL != url)
            continue;
        // A later exact match turns options on but never off. Basic auth and its user name are
        // taken only when the first match lacked them. The password is taken only inside that
        // case, and only when the later site remembers one.
        settings.UseWebLogin = settings.UseWebLogin || site.UseWebLogin;
        if (site.UseBasicAuth && !settings.UseBasicAuth) {
            settings.UseBasicAuth = true;
            settings.UserName = site.UserName;
            if (site.RememberPassword && !settings.RememberPassword) {
                settings.RememberPassword = true;
                settings.UserName = site.UserName;
                settings.Password = site.Password;
            }
        }
        // Each exact later match also widens the crawl: the whole site, no minimum picture size,
        // filter 0 and deletion of bad picture types.
        settings.CheckEntireWebSite = true;
        settings.MinImgSize = 0;
        settings.FileTypeFilter = 0;
        settings.DeleteBadImageTypes = true;
    }
    return found;
}

} // namespace orv
