/*
 * Prepares a wallpaper in the Windows style. It gives the two registry strings for a display, the
 * size the picture is scaled down to, and the file the picture is written to under the program's
 * data folder. It also writes the strings into the current user's hive through TRegistry.
 */
#include "platform/wallpaper/wallpaper.h"

#include "platform/registry/registry.h"
#include "platform/registry/registryerror.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace orv {

// The values are returned as {WallpaperStyle, TileWallpaper}, following the struct's field order.
TWallpaperStrings WallpaperStrings(TWallpaperDisplay display)
{
    switch (display) {
    case TWallpaperDisplay::Tile:
        return {QStringLiteral("0"), QStringLiteral("1")};
    case TWallpaperDisplay::Stretch:
        return {QStringLiteral("2"), QStringLiteral("0")};
    case TWallpaperDisplay::Center:
        break;
    }
    return {QStringLiteral("0"), QStringLiteral("0")};
}

QSize WallpaperSize(QSize picture, QSize desktop)
{
    // An empty picture or desktop size comes back unchanged.
    if (picture.isEmpty() || desktop.isEmpty())
        return picture;
    double factor = 1.0;
    // Only a side that is too big gives a ratio, and the smaller ratio wins. For example,
    // 4000x3000 on 1920x1080 gives 0.36 and 0.48, so the result is 1440x1080.
    if (picture.height() > desktop.height())
        factor = double(desktop.height()) / picture.height();
    if (picture.width() > desktop.width())
        factor = std::min(factor, double(desktop.width()) / picture.width());
    if (factor >= 1.0)
        return picture;
    // A sliver of a picture still gets at least one pixel each way.
    return QSize(std::max(1, int(std::lround(picture.width() * factor))),
                 std::max(1, int(std::lround(picture.height() * factor))));
}

QString WallpaperFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Kestrine/Orvella 4/Wallpaper");
}

QString WallpaperFileName(const QString& pictureName)
{
    // Only the text after the last slash is kept, or the whole name when there is none. Because
    // dot must be above 0, a name like ".hidden" keeps its leading dot.
    QString name = pictureName.mid(pictureName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    // Our own file: bytes of the picture's name that are not text (kept as lone surrogates) would
    // not survive the desktop's setting, which is text.
    for (QChar& c : name)
        if (c.isSurrogate())
            c = QLatin1Char('_');
    if (name.isEmpty())
        name = QStringLiteral("wallpaper");
    return WallpaperFolder() + QLatin1Char('/') + name + QStringLiteral(".bmp");
}

bool WriteWallpaperStrings(TRegistryHives& hives, TWallpaperDisplay display, QString* errorText)
{
    const TWallpaperStrings strings = WallpaperStrings(display);
    TRegistry registry(hives, TRegRoot::CurrentUser);
    // The true argument creates the key when it is missing.
    if (!registry.OpenKey(QStringLiteral("\\Control Panel\\Desktop"), true)) {
        if (errorText)
            *errorText = registry.LastErrorText();
        return false;
    }
    try {
        registry.WriteString(QStringLiteral("TileWallpaper"), strings.TileWallpaper);
        registry.WriteString(QStringLiteral("WallpaperStyle"), strings.WallpaperStyle);
    } catch (const TRegistryError& error) {
        if (errorText)
            *errorText = error.Message();
        // The key is closed on both the error path and the success path.
        registry.CloseKey();
        return false;
    }
    registry.CloseKey();
    return true;
}

} // namespace orv
