#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orv {

/// A web page handed over by a web browser: its address and the cookies the browser held for it.
struct TBrowserHandOff {
    QString Address;
    QStringList Cookies; ///< one cookie text each, trimmed, none empty
};

/// The browser hand-off text of the command line, a one-line execute command and a copy-data
/// message: "IE" TAB address [TAB cookies]. Split at every TAB, each field trimmed, empty fields
/// dropped; the cookie field split at ";" the same way. nullopt unless field 1 is "IE" and there
/// are two or three fields.
std::optional<TBrowserHandOff> ParseBrowserHandOff(const QString& text);

/// The hand-off of an execute command's lines: the first line exactly "IE" carries the address on
/// line 2 and the cookies on line 3 (a missing line 3 means no cookies); a first line that is a
/// hand-off text by itself is parsed as one. nullopt for anything else, and for an empty address.
std::optional<TBrowserHandOff> ParseBrowserHandOffLines(const QStringList& lines);

/// The text claims to be a browser hand-off: its first field is "IE". A file name that merely
/// begins with "IE" ("IEsample.jpg") is none.
bool IsBrowserHandOff(const QString& text);

/// A cookie text split at ";", each entry trimmed, empty entries dropped.
QStringList SplitCookieText(const QString& text);

} // namespace orv
