/*
 * Tests a controller that shows the wallpaper dialog through a replaceable runner, writes the
 * in-memory picture as a BMP into the wallpaper folder, records the style in an in-memory registry
 * hive and passes the file's path to the desktop through a service callback. Each test sets
 * FPicture and FName before Make builds the controller, because the service lambdas read those
 * fields each time they are called. Before every test, init clears the wallpaper folder and the
 * call counter, so one test's files and calls never show up in another.
 */
#include "dialogs/wallpaperdlg.h"
#include "imaging/imageio.h"
#include "platform/registry/registry.h"
#include "platform/wallpaper/desktopwallpaper.h"
#include "platform/wallpaper/wallpaper.h"
#include "support/gnomesetting.h"
#include "support/scriptedprompter.h"
#include "support/testpictures.h"
#include "viewer/wallpapercontroller.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

// The controller over a picture in memory, a desktop of a fixed size and the GNOME setting kept
// in memory.
class TestWallpaperController : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;
    // Registry hives stored under FConfig's temporary folder, created once in initTestCase and
    // shared by every test.
    std::unique_ptr<TRegistryHives> FHives;
    TScriptedPrompter FPrompter;
    std::unique_ptr<TWallPaperDlg> FDialog;
    QImage FPicture;
    QString FName;
    // Counts ApplyToDesktop calls, so tests can check the desktop is never touched after a cancel
    // or a failed write.
    int FDesktopCalls = 0;

    // With toGnome false, ApplyToDesktop still counts the call but returns true without writing
    // the GNOME setting.
    std::unique_ptr<TWallpaperController> Make(bool toGnome = true)
    {
        // The service lambdas capture this, so the controller must not outlive the test object.
        auto controller = std::make_unique<TWallpaperController>(
            *FHives, FPrompter, *FDialog,
            TWallpaperController::TServices{
                .IsPictureLoaded = [this] { return !FPicture.isNull(); },
                .Picture = [this] { return FPicture; },
                .CurrentName = [this] { return FName; },
                .DesktopSize = [] { return QSize(1024, 768); },
                .ApplyToDesktop = [this, toGnome](const QString& path, int display, QString* error) {
                    ++FDesktopCalls;
                    return !toGnome
                        || TDesktopWallpaper::Apply(TDesktopWallpaper::TMethod::Gnome, QFile::encodeName(path),
                                                    TWallpaperDisplay(display), error);
                }});
        return controller;
    }

    // Returns distinct markers for a missing key or value, so a failed comparison shows which one
    // was absent.
    QString RegistryString(const QString& name)
    {
        TRegistry registry(*FHives, TRegRoot::CurrentUser);
        if (!registry.OpenKey(QStringLiteral("\\Control Panel\\Desktop"), false))
            return QStringLiteral("(no key)");
        return registry.ReadString(name).value_or(QStringLiteral("(no value)"));
    }

private slots:
    void initTestCase()
    {
        // Set before any GSettings use, so GNOME values stay in process memory and
        // GnomeBackgroundValue can read them back.
        qputenv("GSETTINGS_BACKEND", "memory");
        FHives = std::make_unique<TRegistryHives>(FConfig.path());
        FDialog = std::make_unique<TWallPaperDlg>();
    }

    void init()
    {
        FDesktopCalls = 0;
        // Clears leftovers, including the folder that failedWriteKeepsWhatWasThere creates in
        // place of the target file.
        QDir(WallpaperFolder()).removeRecursively();
    }

    void largePictureIsScaledToTheDesktop()
    {
        FPicture = Ramp(3000, 1500);
        FName = QStringLiteral("panorama.jpg");
        auto controller = Make();
        controller->SetDialogRunner([](TWallPaperDlg& dialog) {
            // The test expects display index 2 to give WallpaperStyle "2", TileWallpaper "0" and
            // GNOME "stretched".
            dialog.CmbDisplay->setCurrentIndex(2);
            return true;
        });
        const QString written = controller->SetAsWallpaper();
        // The file keeps FName's base name with a .bmp extension.
        QCOMPARE(written, WallpaperFolder() + QStringLiteral("/panorama.bmp"));
        QCOMPARE(FDialog->LblName->text(), FName);
        TPicture bmp;
        QVERIFY(LoadPicture(written, 0, bmp).IsOk());
        // The 3000x1500 ramp is scaled to fit the 1024x768 desktop: 1024 / 3000 * 1500 = 512, so
        // 1024x512 keeps the 2:1 ratio.
        QCOMPARE(bmp.Image.size(), QSize(1024, 512));
        QCOMPARE(bmp.Params.Format, QStringLiteral("BMP"));
        QCOMPARE(RegistryString(QStringLiteral("WallpaperStyle")), QStringLiteral("2"));
        QCOMPARE(RegistryString(QStringLiteral("TileWallpaper")), QStringLiteral("0"));
        QCOMPARE(GnomeBackgroundValue("picture-uri"), QUrl::fromLocalFile(written).toString(QUrl::FullyEncoded));
        QCOMPARE(GnomeBackgroundValue("picture-options"), QStringLiteral("stretched"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(WallpaperFolder()).entryList(QDir::Files), QStringList{QStringLiteral("panorama.bmp")});
    }

    void pictureThatFitsIsWrittenUnscaled()
    {
        // At 800x600 the picture already fits 1024x768, so the size and the centre pixel must come
        // through unchanged.
        FPicture = Flat(800, 600, qRgb(10, 200, 30));
        FName = QStringLiteral("meadow.png");
        auto controller = Make();
        controller->SetDialogRunner([](TWallPaperDlg& dialog) {
            // The test expects index 1 to give TileWallpaper "1" and GNOME "wallpaper".
            dialog.CmbDisplay->setCurrentIndex(1);
            return true;
        });
        TPicture bmp;
        QVERIFY(LoadPicture(controller->SetAsWallpaper(), 0, bmp).IsOk());
        QCOMPARE(bmp.Image.size(), QSize(800, 600));
        QCOMPARE(bmp.Image.pixel(400, 300), qRgb(10, 200, 30));
        QCOMPARE(RegistryString(QStringLiteral("TileWallpaper")), QStringLiteral("1"));
        QCOMPARE(GnomeBackgroundValue("picture-options"), QStringLiteral("wallpaper"));
    }

    void cancelChangesNothing()
    {
        FPicture = Flat(10, 10, qRgb(0, 0, 0));
        FName = QStringLiteral("cancelled.png");
        auto controller = Make(false);
        // A runner returning false stands for the user cancelling the dialog.
        controller->SetDialogRunner([](TWallPaperDlg&) { return false; });
        QVERIFY(controller->SetAsWallpaper().isEmpty());
        QCOMPARE(FDesktopCalls, 0);
        QVERIFY(!QFile::exists(WallpaperFileName(FName)));
    }

    void failedWriteKeepsWhatWasThere()
    {
        FPicture = Flat(10, 10, qRgb(0, 0, 0));
        FName = QStringLiteral("blocked.png");
        // A folder stands where the picture would go.
        const QString target = WallpaperFileName(FName);
        // A non-empty directory at the target path makes the write fail; the test then checks the
        // directory is left intact.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        auto controller = Make(false);
        controller->SetDialogRunner([](TWallPaperDlg&) { return true; });
        // The queued Ok answers the error prompt; asked is taken because FPrompter keeps questions
        // from earlier tests.
        FPrompter.QueueAnswer(TModalResult::Ok);
        const qsizetype asked = FPrompter.Questions().size();
        QVERIFY(controller->SetAsWallpaper().isEmpty());
        QCOMPARE(FPrompter.Questions().size(), asked + 1);
        QCOMPARE(FPrompter.Questions().last().Kind, TScriptedPrompter::TKind::Error);
        QCOMPARE(FDesktopCalls, 0);
        QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
    }

    void desktopRefusalIsReported()
    {
        FPicture = Flat(10, 10, qRgb(0, 0, 0));
        FName = QStringLiteral("refused.png");
        // Built by hand so ApplyToDesktop always fails with its own error text, which must reach
        // the error prompt.
        auto controller = std::make_unique<TWallpaperController>(
            *FHives, FPrompter, *FDialog,
            TWallpaperController::TServices{.IsPictureLoaded = [] { return true; },
                                            .Picture = [this] { return FPicture; },
                                            .CurrentName = [this] { return FName; },
                                            .DesktopSize = [] { return QSize(1024, 768); },
                                            .ApplyToDesktop = [](const QString&, int, QString* error) {
                                                *error = QStringLiteral("no desktop");
                                                return false;
                                            }});
        controller->SetDialogRunner([](TWallPaperDlg&) { return true; });
        FPrompter.QueueAnswer(TModalResult::Ok);
        QVERIFY(controller->SetAsWallpaper().isEmpty());
        QVERIFY(FPrompter.Questions().last().Error.Text.contains(QLatin1String("no desktop")));
    }
};

QTEST_MAIN(TestWallpaperController)
#include "tst_wallpapercontroller.moc"
