/*
 * Tests the wallpaper helpers: the size a picture is shrunk to, the strings written to a registry
 * hive, the file name a copied wallpaper gets, and the GNOME background settings that Apply
 * writes. initTestCase switches GSettings to its in-memory backend before any GIO call, so every
 * later read and write stays inside the process. Data functions feed rows of a table to each
 * check.
 */
#include "platform/registry/registry.h"
#include "platform/registry/registryhives.h"
#include "platform/wallpaper/desktopwallpaper.h"
#include "platform/wallpaper/wallpaper.h"

#include "support/gnomesetting.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

class TestWallpaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scaling_data();
    void scaling();
    void registryStrings_data();
    void registryStrings();
    void fileName_data();
    void fileName();
    void gnomeSettingTakesThePicture_data();
    void gnomeSettingTakesThePicture();
    void unreachableDesktopReportsWhy();
};

void TestWallpaper::initTestCase()
{
    // Before GIO's first call: the desktop's real settings stay untouched.
    qputenv("GSETTINGS_BACKEND", "memory");
    // Fails the run early when the GNOME background schema is absent, since
    // gnomeSettingTakesThePicture needs its keys; TRUE searches parent sources as well.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.background", TRUE)
                                     : nullptr;
    QVERIFY2(schema, "the GNOME desktop schema (gsettings-desktop-schemas) is not installed");
    // The lookup returned a reference; it is released here.
    g_settings_schema_unref(schema);
}

void TestWallpaper::scaling_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QSize>("expected");
    // Shrinks to fit and keeps the aspect: 3000x1500 into 1024x768 gives factors of about 0.341
    // for width and 0.512 for height; the smaller one wins, so the result is 1024x512.
    QTest::newRow("wider than the desktop") << QSize(3000, 1500) << QSize(1024, 768) << QSize(1024, 512);
    QTest::newRow("taller than the desktop") << QSize(1000, 2000) << QSize(1024, 768) << QSize(384, 768);
    // For 2048x3072 the width factor is 0.5 and the height factor 0.25, so the height decides and
    // the result is 512x768.
    QTest::newRow("both, height decides") << QSize(2048, 3072) << QSize(1024, 768) << QSize(512, 768);
    // A picture that already fits is never enlarged.
    QTest::newRow("fits") << QSize(800, 600) << QSize(1024, 768) << QSize(800, 600);
    QTest::newRow("exactly the desktop") << QSize(1024, 768) << QSize(1024, 768) << QSize(1024, 768);
    // A factor of 0.01024 would round the height to 0; the result keeps at least one pixel.
    QTest::newRow("a sliver keeps a pixel") << QSize(100000, 1) << QSize(1024, 768) << QSize(1024, 1);
}

void TestWallpaper::scaling()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, desktop);
    QFETCH(QSize, expected);
    QCOMPARE(WallpaperSize(picture, desktop), expected);
}

void TestWallpaper::registryStrings_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("tile");
    // Center and Tile share style "0" and differ only in TileWallpaper; Stretch uses style "2".
    QTest::newRow("Center") << 0 << "0" << "0";
    QTest::newRow("Tile") << 1 << "0" << "1";
    QTest::newRow("Stretch") << 2 << "2" << "0";
}

void TestWallpaper::registryStrings()
{
    QFETCH(int, display);
    QFETCH(QString, style);
    QFETCH(QString, tile);
    QTemporaryDir folder;
    // The hives live in a temporary folder, so nothing outside the test is written.
    TRegistryHives hives(folder.path());
    QString error;
    QVERIFY2(WriteWallpaperStrings(hives, TWallpaperDisplay(display), &error), qPrintable(error));
    TRegistry registry(hives, TRegRoot::CurrentUser);
    QVERIFY(registry.OpenKey(QStringLiteral("\\Control Panel\\Desktop"), false));
    // Both values must be stored with the string type, not as numbers.
    QCOMPARE(registry.GetDataType(QStringLiteral("WallpaperStyle")), TRegDataType::rdString);
    QCOMPARE(registry.ReadString(QStringLiteral("WallpaperStyle")), style);
    QCOMPARE(registry.ReadString(QStringLiteral("TileWallpaper")), tile);
}

void TestWallpaper::fileName_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");
    // Only the last extension is replaced with .bmp, earlier dots stay and folders are dropped.
    QTest::newRow("extension replaced") << "/pictures/Sea.JPG" << "Sea.bmp";
    QTest::newRow("dots in the name") << "/pictures/a.b.c.png" << "a.b.c.bmp";
    QTest::newRow("no extension") << "/pictures/raw" << "raw.bmp";
    QTest::newRow("a new picture") << "new_image3.jpg" << "new_image3.bmp";
    QTest::newRow("dot folder") << "/pictures/.hidden/x.gif" << "x.bmp";
    // A lone surrogate such as 0xDCE9 is not valid text and becomes an underscore.
    QTest::newRow("bytes that are not text") << QString::fromUtf16(u"/p/caf\xdce9.jpg") << "caf_.bmp";
}

void TestWallpaper::fileName()
{
    QFETCH(QString, picture);
    QFETCH(QString, expected);
    QCOMPARE(WallpaperFileName(picture), WallpaperFolder() + QLatin1Char('/') + expected);
    // WallpaperFolder must lie under the path given in XDG_DATA_HOME.
    QVERIFY(WallpaperFolder().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
}

void TestWallpaper::gnomeSettingTakesThePicture_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<QString>("option");
    // Each display mode maps to one GNOME picture-options value.
    QTest::newRow("Center") << 0 << "centered";
    QTest::newRow("Tile") << 1 << "wallpaper";
    QTest::newRow("Stretch") << 2 << "stretched";
}

void TestWallpaper::gnomeSettingTakesThePicture()
{
    QFETCH(int, display);
    QFETCH(QString, option);
    // A name that is not UTF-8 travels as its bytes, escaped in the address.
    const QByteArray path = "/tmp/orv wall\xe9.bmp";
    QString error;
    QVERIFY2(TDesktopWallpaper::Apply(TDesktopWallpaper::TMethod::Gnome, path, TWallpaperDisplay(display), &error),
             qPrintable(error));
    QCOMPARE(GnomeBackgroundValue("picture-uri"), QStringLiteral("file:///tmp/orv%20wall%E9.bmp"));
    QCOMPARE(GnomeBackgroundValue("picture-options"), option);
    // picture-uri-dark is checked only when the schema has it; reading the schema property adds a
    // reference that is released below.
    GSettings* settings = g_settings_new("org.gnome.desktop.background");
    GSettingsSchema* schema = nullptr;
    g_object_get(settings, "settings-schema", &schema, nullptr);
    if (g_settings_schema_has_key(schema, "picture-uri-dark"))
        QCOMPARE(GnomeBackgroundValue("picture-uri-dark"), QStringLiteral("file:///tmp/orv%20wall%E9.bmp"));
    g_settings_schema_unref(schema);
    g_object_unref(settings);
}

void TestWallpaper::unreachableDesktopReportsWhy()
{
    QString error;
    // Method None reaches no desktop, so Apply must fail, and its error must name GNOME.
    QVERIFY(!TDesktopWallpaper::Apply(TDesktopWallpaper::TMethod::None, "/tmp/x.bmp", TWallpaperDisplay::Center,
                                      &error));
    QVERIFY(error.contains(QLatin1String("GNOME")));
}

QTEST_GUILESS_MAIN(TestWallpaper)
#include "tst_wallpaper.moc"
