#pragma once

#include <QString>

class QFile;

namespace orv {

// Address routines of the web workers and dialogs. Pure functions of their arguments, safe in any
// thread, apart from TempFolder() whose value is made once.

/// The operating system's name for the user agent, e.g. "Debian GNU/Linux 12 (bookworm)".
QString OSName();

/// The file-name part of an address: the query cut off, one trailing "/" dropped, then what
/// follows the last "/", "\" or ":". Never holds a separator or a colon.
QString URLFileName(const QString& address);

/// The address without its last path part; "http://host/" gives "http://host", "http://host"
/// gives "http://". Backslashes come back as slashes.
QString URLDirectory(const QString& address);

/// The host as written in a web address (letter case kept); empty for anything else.
QString HostOf(const QString& address);

/// An IPv4 or IPv6 address rather than a name ("[::1]" too).
bool IsAddressLiteral(const QString& host);

/// The site a host belongs to, in lower case: its registrable domain by the public-suffix list
/// ("www.bbc.co.uk" gives "bbc.co.uk"); an address literal, a public suffix itself or a name
/// without a registrable part stands for itself.
QString SiteKey(const QString& host);

/// The two addresses have the same SiteKey (host names ignore letter case). Two addresses
/// without a host count as the same site.
bool SameSite(const QString& a, const QString& b);

/// "scheme://host:port" in lower case with the port written out: what credentials are given
/// for. Empty for an address without a host.
QString OriginOf(const QString& address);

/// Takes "user:password@" out of a web address; true when there was any. The two parts come
/// back percent-decoded.
bool TakeUserInfo(QString& address, QString& userName, QString& password);

/// A link made absolute against the address of its page (RFC 3986); an absolute link is
/// returned as it is.
QString ResolveLink(const QString& base, const QString& link);

/// Blanks as "%20", then "&amp;" as "&".
QString CleanLink(const QString& address);

/// The address a link on a page leads to: resolved, cleaned, and without its fragment, which
/// names a place in the same document.
QString LinkAddress(const QString& base, const QString& link);

/// The URL parser accepts the text as an absolute address with a host.
bool IsValidURL(const QString& text);

/// Normalises a typed address ("http://" in front, "/" after a bare host) and tests it.
bool CheckURL(const QString& text);
/// CheckURL(), writing the normalised text back when it is valid.
bool FixURL(QString& text);

/// Duplicate slashes after the scheme collapsed, a bare host given its "/".
QString CleanStartURL(const QString& address);

/// The page mask that keeps a crawl inside the directory of the given page; "*" for an address
/// that is not valid.
QString AutoMask(const QString& address);

/// The file name with the extension its content type calls for ("show.php" served as
/// "image/jpeg" gives "show.php.jpg"); unchanged when the extension already fits.
QString MimeFixedName(const QString& fileName, const QString& contentType);

/// A name that is safe to create inside a download folder, made from a name taken from an
/// address or a header: no separators, no control characters, no leading dot (so never "." or
/// ".."), never empty, and at most 200 bytes in UTF-8, the extension kept.
QString SafeFileName(const QString& name);

/// folder + SafeFileName(name); always a direct child of folder.
QString LocalFilePath(const QString& folder, const QString& name);

/// Creates a new file for writing at path, or at the next free numbered name beside it
/// (UniqueFileName), never opening a file that exists or appears meanwhile. False when no file
/// could be made.
bool CreateUniqueFile(QFile& file, const QString& path);

/// The program's private folder for temporary files (mode 0700, owned by the user), under the
/// user's cache folder. Made on the first call and the same for the rest of the run. Raises
/// TWebError "Cannot create <folder>" when it cannot be had.
QString TempFolder();

/// A folder under TempFolder() named after the address, at most 100 characters in all, made
/// with its parents. With makeUnique, the end of the name is overwritten with random digits
/// until no folder of that name exists. Raises TWebError when it cannot be made.
QString WebFolderPath(const QString& address, bool makeUnique);

} // namespace orv
