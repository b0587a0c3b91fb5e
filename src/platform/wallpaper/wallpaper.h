#pragma once

#include <QSize>
#include <QString>

namespace orv {

class TRegistryHives;

/// How the picture is laid on the desktop: the positions of the wallpaper dialog's list.
enum class TWallpaperDisplay { Center = 0, Tile = 1, Stretch = 2 };

/// The two strings stored under HKCU "\Control Panel\Desktop" for a display.
struct TWallpaperStrings {
    QString WallpaperStyle;
    QString TileWallpaper;
};
TWallpaperStrings WallpaperStrings(TWallpaperDisplay display);

/// The size the wallpaper file gets: the picture scaled down by one factor, just enough to fit
/// the desktop in both directions; a picture that fits keeps its size.
QSize WallpaperSize(QSize picture, QSize desktop);

/// The folder the wallpaper files are written to: ours under the user's data folder.
QString WallpaperFolder();

/// The wallpaper file for a picture name: the name in WallpaperFolder() with ".bmp" in place of
/// its extension.
QString WallpaperFileName(const QString& pictureName);

/// Writes "TileWallpaper" and "WallpaperStyle" as string values; false with the reason when the
/// hive could not be written.
bool WriteWallpaperStrings(TRegistryHives& hives, TWallpaperDisplay display, QString* errorText = nullptr);

} // namespace orv
