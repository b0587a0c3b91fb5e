/*
 * Provides string-level helpers for web addresses and for the local files and folders that hold
 * fetched content. The address helpers split, resolve, normalise and compare URLs, partly by
 * direct character scanning and partly with QUrl, and use libpsl for registrable domains. The file
 * helpers make names that can be created under a folder. Every per-site folder lives under one
 * private temporary folder, created on first use and cached behind a mutex. Failure to create a
 * folder is reported by throwing TWebError.
 */
#include "web/webaddress.h"

#include "core/filetypes.h"
#include "core/fileroutines.h"
#include "web/weberror.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

#include <functional>

#include <arpa/inet.h>
#include <libpsl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// Slash, backslash and colon all end a segment, so local paths and web addresses split alike.
bool IsAddressSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':');
}

// Only the part before the first "?" is used for names and folders.
QString WithoutQuery(const QString& address)
{
    const qsizetype query = address.indexOf(QLatin1Char('?'));
    return query < 0 ? address : address.left(query);
}

// Returns -1 when there is no separator, so adding one gives the start of the last segment in both
// cases.
qsizetype LastSeparator(const QString& text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (IsAddressSeparator(text[i]))
            return i;
    return -1;
}

// The host as the address writes it, without user information or port.
QString RawHost(const QString& address)
{
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
    // A "://" at index 0 or missing means there is no scheme.
    if (schemeEnd <= 0)
        return {};
    for (qsizetype i = 0; i < schemeEnd; ++i) {
        const QChar c = address[i];
        const bool schemeChar = c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-')
            || c == QLatin1Char('.');
        if (!schemeChar || (i == 0 && !c.isLetter()))
            return {};
    }
    QString authority = address.mid(schemeEnd + 3);
    for (qsizetype i = 0; i < authority.size(); ++i) {
        const QChar c = authority[i];
        // The authority ends at the first "/", "?", "#" or backslash.
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('\\')) {
            authority.truncate(i);
            break;
        }
    }
    // Everything up to the last "@" is user information; with no "@" the index is -1 and mid(0)
    // keeps it all.
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    // A bracketed IPv6 literal keeps its brackets and loses a port after them: "[::1]:8080" gives
    // "[::1]".
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        return close < 0 ? authority : authority.left(close + 1);
    }
    // "user@host:8080" gives "host".
    const qsizetype port = authority.lastIndexOf(QLatin1Char(':'));
    return port < 0 ? authority : authority.left(port);
}

QString NormalisedURL(const QString& text)
{
    QString url = text.trimmed();
    url.replace(QLatin1Char(' '), QStringLiteral("%20"));
    if (!IsUrl(url))
        url.prepend(QStringLiteral("http://"));
    if (url.count(QLatin1Char('/')) <= 2 && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// A folder that is the user's alone: not a link, owned by the user, mode 0700.
bool MakePrivateFolder(const QString& folder)
{
    if (!ForceFolders(folder))
        return false;
    struct stat info {};
    const QByteArray native = QFile::encodeName(folder);
    // lstat does not follow links, so a link fails the folder test; a folder owned by another user
    // is refused too.
    if (lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    // The mode is changed only when it differs, e.g. 0755 becomes 0700, and the chmod result
    // decides.
    return (info.st_mode & 0777) == 0700 || chmod(native.constData(), 0700) == 0;
}

QString MakeTempFolder()
{
    // The runtime folder is asked only when the cache folder fails: it may not be set up.
    const std::function<QString()> candidates[] = {
        [] {
            const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
            return cache.isEmpty() ? QString() : cache + QStringLiteral("/Kestrine/Orvella 4/owtemp");
        },
        [] {
            const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
            return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/orvella-owtemp");
        },
    };
    // Holds the last candidate tried, for the error message; it stays empty when neither location
    // is known.
    QString tried;
    for (const auto& candidate : candidates) {
        const QString folder = candidate();
        if (folder.isEmpty())
            continue;
        tried = QDir::cleanPath(folder);
        if (MakePrivateFolder(tried))
            return tried;
    }
    throw TWebError(QStringLiteral("Cannot create ") + tried);
}

// Leading dots would make a hidden file, or "." and "..".
QString WithoutLeadingDot(const QString& name)
{
    // ".htaccess" becomes "_.htaccess".
    return name.startsWith(QLatin1Char('.')) ? QLatin1Char('_') + name : name;
}

} // namespace

QString OSName()
{
    return QSysInfo::prettyProductName();
}

QString URLFileName(const QString& address)
{
    QString text = WithoutQuery(address);
    if (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text.mid(LastSeparator(text) + 1);
}

QString URLDirectory(const QString& address)
{
    const QString text = WithoutQuery(address);
    const qsizetype last = LastSeparator(text);
    if (last < 0)
        return {};
    QString result = text.left(last);
    // A slash right after another separator belongs to the scheme's "//": keep it.
    if (text[last] != QLatin1Char(':') && last > 0 && IsAddressSeparator(text[last - 1]))
        result = text.left(last + 1);
    // Backslashes come out as slashes.
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

QString HostOf(const QString& address)
{
    // Empty unless IsUrl accepts the address.
    return IsUrl(address) ? RawHost(address) : QString();
}

bool IsAddressLiteral(const QString& host)
{
    // A bracketed host counts as IPv6 without parsing; the others are tried as IPv4 and as plain
    // IPv6.
    if (host.startsWith(QLatin1Char('[')))
        return true;
    const QByteArray bytes = host.toLatin1();
    unsigned char buffer[16];
    return inet_pton(AF_INET, bytes.constData(), buffer) == 1 || inet_pton(AF_INET6, bytes.constData(), buffer) == 1;
}

QString SiteKey(const QString& host)
{
    QString name = host.trimmed().toLower();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty() || IsAddressLiteral(name))
        return name;
    // The system's list, falling back to the copy built into the library.
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    const QByteArray bytes = name.toUtf8();
    // If both lookups failed the list is null, and the lowered name itself is the key.
    const char* domain = list ? psl_registrable_domain(list, bytes.constData()) : nullptr;
    return domain ? QString::fromUtf8(domain) : name;
}

bool SameSite(const QString& a, const QString& b)
{
    return SiteKey(RawHost(a)) == SiteKey(RawHost(b));
}

QString OriginOf(const QString& address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(port);
}

bool TakeUserInfo(QString& address, QString& userName, QString& password)
{
    QUrl url(address);
    if (!url.isValid() || url.userInfo().isEmpty())
        return false;
    userName = url.userName(QUrl::FullyDecoded);
    password = url.password(QUrl::FullyDecoded);
    url.setUserInfo(QString());
    address = url.toString(QUrl::FullyEncoded);
    return true;
}

QString ResolveLink(const QString& base, const QString& link)
{
    const QUrl linkUrl(link);
    if (!linkUrl.scheme().isEmpty())
        return link;
    return QUrl(base).resolved(linkUrl).toString(QUrl::FullyEncoded);
}

QString CleanLink(const QString& address)
{
    QString result = address;
    result.replace(QLatin1Char(' '), QStringLiteral("%20"));
    // Undoes the HTML escaping of "&" that links taken from page source carry.
    result.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return result;
}

QString LinkAddress(const QString& base, const QString& link)
{
    QString address = CleanLink(ResolveLink(base, link));
    const qsizetype fragment = address.indexOf(QLatin1Char('#'));
    // Dropping the fragment makes "page#top" and "page" the same address.
    if (fragment >= 0)
        address.truncate(fragment);
    return address;
}

bool IsValidURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.isRelative() && !url.host().isEmpty();
}

bool CheckURL(const QString& text)
{
    return IsValidURL(NormalisedURL(text));
}

// The text changes only on success.
bool FixURL(QString& text)
{
    const QString url = NormalisedURL(text);
    if (!IsValidURL(url))
        return false;
    text = url;
    return true;
}

QString CleanStartURL(const QString& address)
{
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
    const qsizetype start = schemeEnd < 0 ? 0 : schemeEnd + 3;
    QString rest = address.mid(start);
    // Looped because one pass turns "///" into "//".
    while (rest.contains(QStringLiteral("//")))
        rest.replace(QStringLiteral("//"), QStringLiteral("/"));
    QString result = address.left(start) + rest;
    const QUrl url(result);
    if (!url.host().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/")) && !url.hasQuery()
        && !url.hasFragment() && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QString AutoMask(const QString& address)
{
    if (!CheckURL(address))
        return QStringLiteral("*");
    QString fixed = CleanStartURL(address);
    FixURL(fixed);
    const QString folder = URLDirectory(fixed);
    return folder.endsWith(QLatin1Char('/')) ? folder + QLatin1Char('*') : folder + QStringLiteral("/*");
}

// Adds the extension for a listed image type when the name's lowered extension is not among those
// that fit it, e.g. "photo" served as image/jpeg becomes "photo.jpg". Unlisted types leave the
// name alone.
QString MimeFixedName(const QString& fileName, const QString& contentType)
{
    struct TMimeExt {
        const char* Type;
        QStringList Fitting;
        const char* Added;
    };
    static const TMimeExt table[] = {
        {"image/gif", {QStringLiteral(".gif")}, ".gif"},
        {"image/jpeg", {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".jpe")}, ".jpg"},
        {"image/x-png", {QStringLiteral(".png")}, ".png"},
        {"image/x-ms-bmp", {QStringLiteral(".bmp")}, ".bmp"},
    };
    const QString ext = ExtractFileExtLower(fileName);
    for (const TMimeExt& entry : table)
        if (contentType == QLatin1String(entry.Type))
            return entry.Fitting.contains(ext) ? fileName : fileName + QLatin1String(entry.Added);
    return fileName;
}

// Control characters, DEL and both slashes become "_", an empty name becomes "unnamed", and the
// result is cut to at most 200 UTF-8 bytes.
QString SafeFileName(const QString& name)
{
    constexpr qsizetype MaxBytes = 200;
    constexpr qsizetype MaxExtChars = 16;
    QString result = name;
    for (QChar& c : result)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            c = QLatin1Char('_');
    if (result.isEmpty())
        result = QStringLiteral("unnamed");
    result = WithoutLeadingDot(result);
    if (result.toUtf8().size() <= MaxBytes)
        return result;
    const qsizetype extSize = ExtractFileExtLower(result).size();
    // An extension of up to 16 characters is kept whole while the stem shrinks; a longer one is
    // cut along with the rest.
    const QString ext = extSize <= MaxExtChars ? result.right(extSize) : QString();
    QString stem = result.left(result.size() - ext.size());
    const qsizetype extBytes = ext.toUtf8().size();
    // The length is measured in UTF-8 bytes, so a name of multi-byte characters loses more
    // characters than its byte excess suggests.
    while (!stem.isEmpty() && stem.toUtf8().size() + extBytes > MaxBytes) {
        stem.chop(1);
        // Chopping one unit can leave a lone high surrogate at the end; it goes too, so no half
        // character remains.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + ext;
}

QString LocalFilePath(const QString& folder, const QString& name)
{
    return AppendToPath(folder, SafeFileName(name));
}

bool CreateUniqueFile(QFile& file, const QString& path)
{
    // Another worker may take a free name between the look and the open: then look again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.setFileName(UniqueFileName(path));
        // NewOnly refuses a file that already exists, so a name taken meanwhile fails here instead
        // of being overwritten.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // A failure with no file present is some other error, such as permissions, which retrying
        // would not change.
        if (!file.exists())
            return false;
    }
    return false;
}

// A throw from MakeTempFolder leaves the cache empty, so a later call tries again.
QString TempFolder()
{
    static QMutex mutex;
    static QString cached;
    QMutexLocker locker(&mutex);
    if (cached.isEmpty())
        cached = MakeTempFolder();
    return cached;
}

QString WebFolderPath(const QString& address, bool makeUnique)
{
    constexpr qsizetype MaxPath = 100;
    QString name = address;
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    for (const char* scheme : {"http://", "https://", "ftp://"})
        if (name.startsWith(QLatin1String(scheme))) {
            name.remove(0, qsizetype(qstrlen(scheme)));
            break;
        }
    for (QChar& c : name) {
        const ushort u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
            || u == '.' || u == '_';
        if (!kept)
            c = QLatin1Char('_');
    }
    name = WithoutLeadingDot(name.isEmpty() ? QStringLiteral("_") : name);

    const QString temp = TempFolder();
    QString path = temp;
    // A temporary path of 200 characters or more leaves no room, and the temporary folder itself
    // is used.
    if (temp.size() < 200) {
        // The name is cut so that folder, slash and name fit in 100 characters, keeping at least
        // one: with a 60-character folder the name gets 39.
        if (temp.size() + 1 + name.size() > MaxPath)
            name.truncate(qMax<qsizetype>(1, MaxPath - 1 - temp.size()));
        path = AppendToPath(temp, name);
        if (makeUnique) {
            // While the path exists its tail is overwritten by a random number from 1 to 10000,
            // e.g. ".../h.org" becomes ".../h.o42", until a free path turns up or 100000 tries
            // have failed.
            for (int attempt = 0; QFileInfo::exists(path); ++attempt) {
                if (attempt == 100000)
                    throw TWebError(QStringLiteral("Cannot create ") + path);
                const QString number = QString::number(QRandomGenerator::global()->bounded(1, 10001));
                // Never reach back into the temporary folder's own name.
                const qsizetype keep = qMax(path.size() - number.size(), temp.size() + 1);
                path = path.left(keep) + number;
            }
        }
    }
    if (!ForceFolders(path))
        throw TWebError(QStringLiteral("Cannot create ") + path);
    return path;
}

} // namespace orv
