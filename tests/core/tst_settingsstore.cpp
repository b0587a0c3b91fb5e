/*
 * Exercises the settings store against a registry emulation kept in a temporary folder. init
 * builds a fresh folder, hive set and store before each test, so no test sees another's values.
 * The tests check defaults, parsing rules and fallbacks by kind, and StoreRaw bypasses the store
 * to plant a value of another registry kind. The last tests write arbitrary registry values by
 * kind number and check how unwritable hive folders are reported. WriteRegistryValue raises an
 * exception, whereas ordinary settings writes only leave a one-time failure text on the hive set.
 */
#include "core/settingsschema.h"
#include "core/settingsstore.h"
#include "platform/registry/registry.h"
#include "platform/registry/registryerror.h"

#include <QtTest>

#include <cstring>

using namespace orv;

// Registered so TRegValue can be a column type in the data table of
// WriteRegistryValueWritesEachKind.
Q_DECLARE_METATYPE(orv::TRegValue)

class TestSettingsStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FFolder;
    // FHives is built on FFolder's path and FStore on FHives, so init creates them in that order.
    // As members they are destroyed in reverse declaration order: the store first, then the hives,
    // then the folder.
    std::unique_ptr<TRegistryHives> FHives;
    std::unique_ptr<TSettingsStore> FStore;

    // Opens the settings key, creating it if needed, and writes the value exactly as given,
    // skipping the store's own text conversions.
    void StoreRaw(const QString& name, const TRegValue& value)
    {
        TRegistry registry(*FHives, TRegRoot::CurrentUser);
        QVERIFY(registry.OpenKey(QLatin1String(SettingsKeyPath), true));
        registry.WriteValue(name, value);
    }

private slots:
    void init()
    {
        // Recreated before every test function, so each starts with an empty registry.
        FFolder = std::make_unique<QTemporaryDir>();
        FHives = std::make_unique<TRegistryHives>(FFolder->path());
        FStore = std::make_unique<TSettingsStore>(*FHives);
    }

    void FirstReadCreatesTheKeyAndGivesDefaults()
    {
        TRegistry registry(*FHives, TRegRoot::CurrentUser);
        // The key is absent before the first read; the read below creates it, as the literal key
        // path checked next shows.
        QVERIFY(!registry.KeyExists(QLatin1String(SettingsKeyPath)));
        // Unwritten values give the indexed defaults, converted by kind: text, integer, colour as
        // a signed integer, boolean and real.
        QCOMPARE(FStore->ReadString("RenameSeparator"), QStringLiteral("-"));
        QVERIFY(registry.KeyExists("\\Software\\Kestrine\\Orvella 4"));
        QCOMPARE(FStore->ReadInt("SlideShowInterval"), 5000);
        QCOMPARE(FStore->ReadInt("BackGroundColor"), -2147483633);
        QCOMPARE(FStore->ReadBool("StopAtStart"), true);
        QCOMPARE(FStore->ReadBool("ShowAutoFitPrompt"), false);
        QCOMPARE(FStore->ReadFloat("ResizeNewValue"), 50.0);
        QCOMPARE(FStore->ReadString("LastOpenFolders"), QString());
        // ReadSetting returns only stored text, so an unwritten value gives an empty string even
        // though ReadInt gives 5000 for the same name.
        QCOMPARE(FStore->ReadSetting("SlideShowInterval"), QString());
    }

    // Walks the whole settings index. Names must be unique ignoring case, and FindSettingInfo must
    // return the index's own entry when given the name upper-cased. Every default must parse as
    // its kind.
    void EveryIndexedDefaultParsesByItsKind()
    {
        QSet<QString> names;
        for (const TSettingInfo& info : SettingsIndex()) {
            const QString name = QLatin1String(info.Name);
            QVERIFY2(!names.contains(name.toLower()), info.Name);
            names.insert(name.toLower());
            QCOMPARE(FindSettingInfo(name.toUpper()), &info);
            const QString text = QLatin1String(info.Default);
            switch (info.Kind) {
            case TSettingKind::Boolean:
                QVERIFY2(text == "True" || text == "False", info.Name);
                break;
            case TSettingKind::Integer:
            case TSettingKind::Colour:
                // Colour defaults are checked with the same integer parser as integers.
                QVERIFY2(TSettingsStore::ParseInt(text), info.Name);
                break;
            case TSettingKind::Real:
                QVERIFY2(!std::isnan(text.toDouble()), info.Name);
                break;
            case TSettingKind::Text:
                break;
            }
        }
        QVERIFY(names.contains("webproxypassword") && names.contains("fullapppath"));
        // An unknown name gives a null pointer, not a fallback entry.
        QCOMPARE(FindSettingInfo("NoSuchValue"), nullptr);
    }

    // The rows require True and False in any case, any whole number (zero false, anything else
    // true). Text such as "yes", empty or "1.5" cannot be read as a boolean.
    void BooleansReadByTheirRules_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected"); // -1: the caller's default
        QTest::newRow("True") << "True" << 1;
        QTest::newRow("true") << "true" << 1;
        QTest::newRow("TRUE") << "TRUE" << 1;
        QTest::newRow("FaLsE") << "FaLsE" << 0;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("-1") << "-1" << 1;
        QTest::newRow("42") << "42" << 1;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("yes") << "yes" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("1.5") << "1.5" << -1;
    }

    void BooleansReadByTheirRules()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        FStore->WriteSetting("AnimateGif", stored);
        // Both defaults are tried, so an unreadable value is told apart from one that happens to
        // equal the default.
        for (bool defaultValue : {false, true})
            QCOMPARE(FStore->ReadSettingBool("AnimateGif", defaultValue), expected < 0 ? defaultValue : expected == 1);
    }

    void UnreadableValuesGiveTheDefault()
    {
        // Integers must be the whole text and fit the type. "5 s" and "99999999999", which is too
        // large for 32 bits, give the default 3000, while "-250" is kept.
        FStore->WriteSetting("SlideShowInterval", "5 s");
        QCOMPARE(FStore->ReadSettingInt("SlideShowInterval", 3000), 3000);
        FStore->WriteSetting("SlideShowInterval", "-250");
        QCOMPARE(FStore->ReadSettingInt("SlideShowInterval", 3000), -250);
        FStore->WriteSetting("SlideShowInterval", "99999999999");
        QCOMPARE(FStore->ReadSettingInt("SlideShowInterval", 3000), 3000);

        // A value of another registry kind reads as absent by every reader.
        StoreRaw("FilmstripHeight", TRegValue::Int(200));
        QCOMPARE(FStore->ReadSettingInt("FilmstripHeight", 158), 158);
        QCOMPARE(FStore->ReadSettingString("FilmstripHeight", "dflt"), QStringLiteral("dflt"));
        QCOMPARE(FStore->ReadSetting("FilmstripHeight"), QString());

        // Stored empty is not absent for text, but is for numbers.
        FStore->WriteSetting("ResizePrefix", "");
        QCOMPARE(FStore->ReadSettingString("ResizePrefix", "dflt"), QString(""));
        QCOMPARE(FStore->ReadSettingFloat("ResizePrefix", 7.5), 7.5);
    }

    // Reals are written and parsed with the system locale, so the stored text for 37.25 is
    // whatever that locale prints. Unparseable text such as "thirty" falls back to the indexed
    // default 50, and booleans are stored as "True".
    void RealsUseTheUserLocale()
    {
        FStore->WriteFloat("ResizeNewValue", 37.25);
        QCOMPARE(FStore->ReadSetting("ResizeNewValue"), QLocale::system().toString(37.25));
        QCOMPARE(FStore->ReadFloat("ResizeNewValue"), 37.25);
        FStore->WriteSetting("ResizeNewValue", "thirty");
        QCOMPARE(FStore->ReadFloat("ResizeNewValue"), 50.0);
        FStore->WriteBool("RenameNumberFirst", true);
        QCOMPARE(FStore->ReadSetting("RenameNumberFirst"), QStringLiteral("True"));
    }

    // The rows show the kind numbers: 1 string, 2 expandable string, 3 integer (text "12" becomes
    // 12), 4 binary. Values go under the given root and key, outside the settings key.
    void WriteRegistryValueWritesEachKind_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<TRegValue>("stored");
        QTest::newRow("string") << QVariant("C:/wall.bmp") << 1 << TRegValue::String("C:/wall.bmp");
        QTest::newRow("expandable") << QVariant("$HOME/wall.bmp") << 2 << TRegValue::ExpandString("$HOME/wall.bmp");
        QTest::newRow("integer") << QVariant(7) << 3 << TRegValue::Int(7);
        QTest::newRow("integer from text") << QVariant("12") << 3 << TRegValue::Int(12);
        QTest::newRow("binary") << QVariant("0") << 4 << TRegValue::Binary("0");
    }

    void WriteRegistryValueWritesEachKind()
    {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(TRegValue, stored);
        FStore->WriteRegistryValue(TRegRoot::CurrentUser, "\\Control Panel\\Desktop", "Wallpaper", value, kind);
        TRegistry registry(*FHives, TRegRoot::CurrentUser);
        QVERIFY(registry.OpenKey("\\Control Panel\\Desktop", false));
        QCOMPARE(registry.ReadValue("Wallpaper"), stored);
    }

    // Kind 0 keeps the kind already stored: after 1 is written with kind 3, "0" written with kind
    // 0 reads back as the integer 0.
    void WriteRegistryValueKeepsTheStoredKindOrRaises()
    {
        const QString key = "\\Control Panel\\Desktop";
        FStore->WriteRegistryValue(TRegRoot::CurrentUser, key, "TileWallpaper", 1, 3);
        FStore->WriteRegistryValue(TRegRoot::CurrentUser, key, "TileWallpaper", "0", 0);
        TRegistry registry(*FHives, TRegRoot::CurrentUser);
        QVERIFY(registry.OpenKey(key, false));
        QCOMPARE(registry.ReadValue("TileWallpaper"), TRegValue::Int(0));

        // Returns the raised registry error's message, or a marker text when nothing raised, so
        // each attempt is checked with one comparison.
        const auto raisedText = [&](const QString& name, int kind) {
            try {
                FStore->WriteRegistryValue(TRegRoot::CurrentUser, key, name, "x", kind);
            } catch (const TRegistryError& error) {
                return error.Message();
            }
            return QStringLiteral("nothing raised");
        };
        // Kind 0 on a value that does not exist yet, and the unknown kind 5, both raise the same
        // message and leave nothing written.
        QCOMPARE(raisedText("Missing", 0), QStringLiteral("The configuration registry key could not be written."));
        QCOMPARE(raisedText("Other", 5), QStringLiteral("The configuration registry key could not be written."));
        QVERIFY(!registry.ValueExists("Missing") && !registry.ValueExists("Other"));

        // A plain file named "file" means the folder "file/config" cannot be created. Opening any
        // key there fails with ENOTDIR, and the system's text for that errno becomes the error
        // message.
        QFile blocker(FFolder->filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TRegistryHives blocked(FFolder->filePath("file/config"));
        TSettingsStore store(blocked);
        QVERIFY_THROWS_EXCEPTION(TRegistryError, store.WriteRegistryValue(TRegRoot::CurrentUser, key, "X", "1", 1));
        try {
            store.WriteRegistryValue(TRegRoot::CurrentUser, key, "X", "1", 1);
        } catch (const TRegistryError& error) {
            QCOMPARE(error.Message(), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
        }
        // Where the key cannot be opened, settings are neither written nor read, and nothing raises.
        store.WriteSetting("AnimateGif", "False");
        // The write is dropped, so the read gives the default True although False was written.
        QCOMPARE(store.ReadBool("AnimateGif"), true);
    }

    // The two rows make the hive unwritable in different ways. One puts a folder where the
    // current-user hive's lock file goes, failing with EISDIR. The other puts a file where the
    // config folder's parent should be, failing with ENOTDIR.
    void FailedWritesReportOnceAndNeverRaise_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<int>("error");
        // The hive's lock file is a folder (root may write anywhere, so no permission trick).
        QTest::newRow("lock is a folder") << "lockdir" << EISDIR;
        QTest::newRow("config is a file") << "file" << ENOTDIR;
    }

    void FailedWritesReportOnceAndNeverRaise()
    {
        QFETCH(QString, blocker);
        QFETCH(int, error);
        const QString config = FFolder->filePath("blocked");
        if (blocker == QLatin1String("lockdir")) {
            QVERIFY(QDir().mkpath(config + QLatin1Char('/') + RootName(TRegRoot::CurrentUser) + ".reg.lock"));
        } else {
            QFile file(config);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TRegistryHives hives(blocker == QLatin1String("lockdir") ? config : config + QStringLiteral("/config"));
        TSettingsStore store(hives);
        // WriteSetting reports failure through its result; WriteInt returns nothing, yet its
        // failure must not add a second report.
        QVERIFY(!store.WriteSetting("AnimateGif", "False"));
        store.WriteInt("FilmstripHeight", 120);
        // The pending text is the system message for the row's errno, e.g. the EISDIR text for the
        // lock-folder row.
        QCOMPARE(hives.TakeWriteFailure(), QString::fromLocal8Bit(std::strerror(error)));
        QCOMPARE(hives.TakeWriteFailure(), QString()); // told once

        QVERIFY(FStore->WriteSetting("AnimateGif", "False")); // a writable folder reports nothing
        QCOMPARE(FHives->TakeWriteFailure(), QString());
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
