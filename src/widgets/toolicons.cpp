#include "widgets/toolicons.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QStandardPaths>

#include <mutex>

namespace orv {

namespace {

constexpr char FallbackTheme[] = "Adwaita";

// Some themes draw full-colour action icons in light greys alone (Adwaita's arrows and media
// buttons): on a tool bar they look disabled when they are not.
bool LooksPale(const QIcon& icon)
{
    const QImage drawn = icon.pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0, pale = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (qAlpha(line[x]) < 128)
                continue;
            ++opaque;
            if (qGray(line[x]) > 140 && QColor(line[x]).hslSaturationF() < 0.15)
                ++pale;
        }
    }
    return opaque > 0 && pale * 10 > opaque * 7;
}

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
    // Some themes keep many action icons only in their symbolic form.
    const QString symbolic = name + QLatin1String("-symbolic");
    const bool hasSymbolic = QIcon::hasThemeIcon(symbolic);
    if (QIcon::hasThemeIcon(name)) {
        QIcon icon = QIcon::fromTheme(name);
        return hasSymbolic && LooksPale(icon) ? QIcon::fromTheme(symbolic) : icon;
    }
    return hasSymbolic ? QIcon::fromTheme(symbolic) : QIcon();
}

} // namespace orv
