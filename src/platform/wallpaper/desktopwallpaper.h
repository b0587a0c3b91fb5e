#pragma once

#include "platform/wallpaper/wallpaper.h"

#include <QByteArray>
#include <QString>

namespace orv {

/// Makes a picture file the desktop's wallpaper through the desktop's own setting: GNOME's
/// org.gnome.desktop.background (the light and the dark picture), Xfce's xfce4-desktop channel,
/// else feh for a bare window manager.
class TDesktopWallpaper {
public:
    enum class TMethod { None, Gnome, Xfce, Feh };

    /// The method for the running desktop: Xfce when it runs, GNOME's setting when its schema is
    /// installed, feh when it is on the path.
    static TMethod Detect();

    /// path is the file's exact bytes. False with the reason when the desktop refused or no
    /// method is available; the desktop's previous wallpaper then stays.
    static bool Apply(const QByteArray& path, TWallpaperDisplay display, QString* errorText = nullptr);
    static bool Apply(TMethod method, const QByteArray& path, TWallpaperDisplay display, QString* errorText = nullptr);

    /// GNOME's picture-options value for a display ("centered", "wallpaper", "stretched").
    static QString GnomePictureOption(TWallpaperDisplay display);
};

} // namespace orv
