/*
 * Runs the set-as-wallpaper command. The dialog picks a layout, and the current picture is
 * resampled to the size WallpaperSize gives for the desktop and saved under the wallpaper folder.
 * The layout's registry strings are then written and the file is handed to the desktop. Every
 * failure except the registry write shows an error and yields an empty path, so callers only need
 * to test the result for emptiness.
 */
#include "viewer/wallpapercontroller.h"

#include "core/fileroutines.h"
#include "core/nativefilename.h"
#include "core/prompter.h"
#include "dialogs/wallpaperdlg.h"
#include "imaging/resample.h"
#include "imaging/saveimage.h"
#include "platform/registry/registryhives.h"
#include "platform/wallpaper/desktopwallpaper.h"
#include "platform/wallpaper/wallpaper.h"
#include "widgets/busycursor.h"

namespace orv {

TWallpaperController::TWallpaperController(TRegistryHives& hives, TPrompter& prompter, TWallPaperDlg& dialog,
                                           TServices services, QObject* parent)
    : QObject(parent), FHives(hives), FPrompter(prompter), FDialog(dialog), FServices(std::move(services))
{
    // With no applier injected, the desktop's own setting is used, and the path goes through
    // EncodeFileName first.
    if (!FServices.ApplyToDesktop)
        FServices.ApplyToDesktop = [](const QString& path, int display, QString* error) {
            return TDesktopWallpaper::Apply(EncodeFileName(path), TWallpaperDisplay(display), error);
        };
}

void TWallpaperController::ShowError(const QString& text)
{
    FPrompter.ShowError({QStringLiteral("Error"), text, {}, {}, {}, false});
}

QString TWallpaperController::SetAsWallpaper()
{
    // The name is set before the loaded check, so the dialog carries the current name even when
    // the method returns at once.
    FDialog.SetPictureName(FServices.CurrentName());
    if (!FServices.IsPictureLoaded())
        return QString();
    // An injected runner stands in for the modal exec.
    const bool confirmed = FDialogRunner ? FDialogRunner(FDialog) : FDialog.exec() == QDialog::Accepted;
    if (!confirmed)
        return QString();
    const int display = FDialog.DisplayChoice();

    TBusyCursor busy;
    const QString target = WallpaperFileName(FServices.CurrentName());
    if (!ForceFolders(WallpaperFolder())) {
        ShowError(QStringLiteral("The folder %1 cannot be created.").arg(WallpaperFolder()));
        return QString();
    }
    TPicture picture{FServices.Picture(), {}};
    const QSize size = WallpaperSize(picture.Image.size(), FServices.DesktopSize());
    if (size != picture.Image.size())
        picture.Image = Resample(picture.Image, size, TResampleFilter::FastLinear);
    // The save writes a new file beside the old one and replaces it only when complete.
    const TImageStatus saved = SaveImageAs(target, picture, nullptr, true, 80, false);
    if (!saved.IsOk()) {
        ShowError(QStringLiteral("The wallpaper picture %1 cannot be written: %2").arg(target, saved.ErrorText()));
        return QString();
    }
    QString error;
    // A failed registry write is only noted on the hives; the desktop is still changed, and the
    // same error text is reused below.
    if (!WriteWallpaperStrings(FHives, TWallpaperDisplay(display), &error))
        FHives.NoteWriteFailure(error);
    if (!FServices.ApplyToDesktop(target, display, &error)) {
        ShowError(QStringLiteral("The desktop background could not be set: %1").arg(error));
        return QString();
    }
    return target;
}

} // namespace orv
