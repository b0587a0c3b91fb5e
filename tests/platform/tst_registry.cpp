/*
 * Tests TRegistry, an accessor for keys and values opened on one root of a TRegistryHives folder.
 * The cases cover opening with and without create, relative paths, typed values and how they read
 * back, sharing between accessors, and deleting keys. All cases share FFolder, a single temporary
 * folder that lives as long as the test object, so each case works under keys of its own.
 */
#include "platform/registry/registry.h"
#include "platform/registry/registryerror.h"

#include <QtTest>

using namespace orv;

class TestRegistry : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

private slots:
    // A non-creating open of a missing key must fail without writing the hive, while a creating
    // open also makes the missing parent OrvView4.jpg.
    void OpenWithAndWithoutCreate()
    {
        TRegistryHives hives(FFolder.path());
        TRegistry registry(hives, TRegRoot::ClassesRoot);
        QVERIFY(!registry.OpenKey("\\OrvView4.jpg\\shell", false));
        QVERIFY(!QFile::exists(hives.Hive(TRegRoot::ClassesRoot).FilePath())); // nothing written by a failed open
        QVERIFY(registry.OpenKey("\\OrvView4.jpg\\shell", true));
        QVERIFY(registry.KeyExists("\\OrvView4.jpg"));
        // Relative paths continue from the open key; a leading backslash starts at the root.
        QVERIFY(registry.OpenKey("Browse\\command", true));
        // CurrentPath has no leading backslash and keeps the spelling each key was created with.
        QCOMPARE(registry.CurrentPath(), QStringLiteral("OrvView4.jpg\\shell\\Browse\\command"));
        // Key paths match without regard to case, so the differently spelled path reopens the same
        // key.
        QVERIFY(registry.OpenKey("\\orvview4.JPG", false));
        QCOMPARE(registry.GetKeyNames(), QStringList({"shell"}));
        // The other root is a file of its own.
        TRegistry user(hives, TRegRoot::CurrentUser);
        QVERIFY(!user.KeyExists("\\OrvView4.jpg"));
    }

    // Each reader returns a value only for its own kind and nullopt for any other, except that
    // expandable text can also be read with ReadString. Value names match without regard to case,
    // and GetValueNames lists the names in the order they were written.
    void TypedValuesReadBackOnlyAsTheirKind()
    {
        TRegistryHives hives(FFolder.path());
        TRegistry registry(hives, TRegRoot::CurrentUser);
        QVERIFY(registry.OpenKey("\\Control Panel\\Desktop", true));
        registry.WriteString("Wallpaper", "/home/me/wall.bmp");
        registry.WriteExpandString("Expand", "$HOME/x");
        registry.WriteInteger("TileWallpaper", 1);
        registry.WriteBinaryData("Blob", "abc");

        QCOMPARE(registry.GetDataType("wallpaper"), TRegDataType::rdString);
        QCOMPARE(registry.GetDataType("Expand"), TRegDataType::rdExpandString);
        QCOMPARE(registry.GetDataType("TileWallpaper"), TRegDataType::rdInteger);
        QCOMPARE(registry.GetDataType("Blob"), TRegDataType::rdBinary);
        QCOMPARE(registry.GetDataType("Missing"), TRegDataType::rdUnknown);
        QCOMPARE(registry.ReadString("Expand"), QStringLiteral("$HOME/x")); // expandable text reads as text
        QCOMPARE(registry.ReadString("TileWallpaper"), std::nullopt);
        QCOMPARE(registry.ReadInteger("TileWallpaper"), 1);
        QCOMPARE(registry.ReadInteger("Wallpaper"), std::nullopt);
        QCOMPARE(registry.ReadBinaryData("Blob"), QByteArray("abc"));
        QCOMPARE(registry.GetValueNames(), QStringList({"Wallpaper", "Expand", "TileWallpaper", "Blob"}));

        // A second accessor, as another call or process would make, sees the values at once.
        TRegistry other(hives, TRegRoot::CurrentUser);
        QVERIFY(other.OpenKey("\\Control Panel\\Desktop", false));
        other.WriteString("Wallpaper", "/other.bmp");
        // The first accessor sees the other's write without reopening its key.
        QCOMPARE(registry.ReadString("Wallpaper"), QStringLiteral("/other.bmp"));

        QVERIFY(registry.DeleteValue("WALLPAPER"));
        // Deleting a value that is already gone returns false and does not throw.
        QVERIFY(!registry.DeleteValue("Wallpaper"));
        QVERIFY(!registry.ValueExists("Wallpaper"));
    }

    // DeleteKey removes the whole subtree and returns false for a key that is already gone.
    void DeleteKeyRemovesTheWholeTree()
    {
        TRegistryHives hives(FFolder.path());
        TRegistry registry(hives, TRegRoot::ClassesRoot);
        QVERIFY(registry.OpenKey("\\OrvView4.png\\shell\\Browse\\ddeexec", true));
        registry.WriteString("", "[open(\"%1\")]");
        QVERIFY(registry.OpenKey("\\OrvView4.gif", true));
        QVERIFY(registry.DeleteKey("\\OrvView4.png"));
        QVERIFY(!registry.KeyExists("\\OrvView4.png\\shell"));
        QVERIFY(registry.KeyExists("\\OrvView4.gif"));
        QVERIFY(!registry.DeleteKey("\\OrvView4.png"));
        // Deleting the open key closes it: writing then fails instead of resurrecting the key.
        QVERIFY(registry.DeleteKey("\\OrvView4.gif"));
        // Deleting the key that is currently open leaves no current key, so the next write throws
        // TRegistryError and does not recreate the key.
        QVERIFY(!registry.HasCurrentKey());
        QVERIFY_THROWS_EXCEPTION(TRegistryError, registry.WriteString("x", "y"));
        QVERIFY(!registry.KeyExists("\\OrvView4.gif"));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
