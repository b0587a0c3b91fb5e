#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

namespace orv {

/// Small icons of picture files by type, from the desktop's icon theme, cached by lower-case
/// extension. An icon file shows itself; with cursorsShowThemselves a cursor file does too.
class TFileTypeIcons {
public:
    explicit TFileTypeIcons(bool cursorsShowThemselves = false) : FCursors(cursorsShowThemselves) {}

    QIcon IconFor(const QString& path);
    void Clear() { FIcons.clear(); }

private:
    bool FCursors;
    QHash<QString, QIcon> FIcons;
};

} // namespace orv
