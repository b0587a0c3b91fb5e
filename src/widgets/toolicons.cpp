#include "widgets/toolicons.h"

#include <QStandardPaths>

#include <mutex>

namespace orv {

namespace {

constexpr char FallbackTheme[] = "Adwaita";

} // namespace

void SetUpToolIcons()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Off a desktop session (the off-screen platform among them) Qt searches no system icon
        // folder at all.
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList system =
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        for (const QString& path : system)
            if (!paths.contains(path))
                paths << path;
        if (paths != QIcon::themeSearchPaths())
            QIcon::setThemeSearchPaths(paths);
        // "hicolor" holds no action icons, and Qt reads a theme's fallback only once, at the first
        // icon looked up; so a desktop that names no theme or only "hicolor" gets the fallback as
        // its theme outright.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QLatin1String(FallbackTheme));
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QLatin1String(FallbackTheme));
    });
}

QIcon ToolIcon(const char* freedesktopName)
{
    SetUpToolIcons();
    const QString name = QLatin1String(freedesktopName);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    // Some themes keep many action icons only in their symbolic form.
    const QString symbolic = name + QLatin1String("-symbolic");
    return QIcon::hasThemeIcon(symbolic) ? QIcon::fromTheme(symbolic) : QIcon();
}

} // namespace orv
