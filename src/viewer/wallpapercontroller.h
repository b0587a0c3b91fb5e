#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>

namespace orv {

class TPrompter;
class TRegistryHives;
class TWallPaperDlg;

/// "Set as Desktop Wallpaper...": asks how to lay the picture out, writes it as a BMP no larger
/// than the desktop under our data folder, stores the layout's two registry strings and hands
/// the file to the desktop's own background setting.
class TWallpaperController : public QObject {
    Q_OBJECT

public:
    struct TServices {
        std::function<bool()> IsPictureLoaded;
        std::function<QImage()> Picture;
        std::function<QString()> CurrentName;
        /// The desktop's size in pixels (the screen the window is on).
        std::function<QSize()> DesktopSize;
        /// Makes the file the desktop's wallpaper; false with the reason. The desktop's own
        /// setting unless a test puts something else here.
        std::function<bool(const QString& path, int display, QString* error)> ApplyToDesktop;
    };

    TWallpaperController(TRegistryHives& hives, TPrompter& prompter, TWallPaperDlg& dialog, TServices services,
                         QObject* parent = nullptr);

    /// Returns the file written, or an empty text when the dialog was cancelled or it failed
    /// (the failure is shown).
    QString SetAsWallpaper();
    /// Runs the dialog; true on OK. Tests answer it themselves.
    void SetDialogRunner(std::function<bool(TWallPaperDlg&)> runner) { FDialogRunner = std::move(runner); }

private:
    void ShowError(const QString& text);

    TRegistryHives& FHives;
    TPrompter& FPrompter;
    TWallPaperDlg& FDialog;
    TServices FServices;
    std::function<bool(TWallPaperDlg&)> FDialogRunner;
};

} // namespace orv
