/*
 * Tests THiveFormat, which converts hives to and from registry-export text, and THiveData, the
 * in-memory tree of keys and values. Serialize writes a version header, bracketed key lines and
 * one line per value. Parse turns bytes back into THiveData for a given root, or returns an empty
 * optional with a reason if the text is damaged. The parser accepts UTF-8 or UTF-16 with a
 * byte-order mark and requires the closing comment line, which is how a truncated file is caught.
 */
#include "platform/registry/hiveformat.h"

#include <QtTest>

using namespace orv;

class TestHiveFormat : public QObject {
    Q_OBJECT

private slots:
    // Round trip over every value kind and the awkward names and texts: quotes, backslashes, line
    // breaks, a trailing NUL, non-ASCII text, the empty default name, an empty string, empty
    // binary data and a key with no values. The parsed data must compare equal to the original.
    void RoundTripKeepsEveryKindAndSpelling()
    {
        THiveData data;
        data.SetValue("Software\\Kestrine\\Orvella 4", "SlideShowInterval", TRegValue::String("5000"));
        data.SetValue("Software\\Kestrine\\Orvella 4", "Quote \"and\" \\slash", TRegValue::String("C:\\Pics \"x\""));
        data.SetValue("Software\\Kestrine\\Orvella 4", "Lines", TRegValue::String("one\ntwo\r\nthree\ttab"));
        // The trailing NUL character must survive the round trip and not be taken for a
        // terminator.
        data.SetValue("Software\\Kestrine\\Orvella 4", "EndsInZero", TRegValue::String(QString("a") + QChar(0)));
        data.SetValue("Software\\Kestrine\\Orvella 4", "Unicode", TRegValue::String(QString::fromUtf8("Grüße 写真 🌄")));
        data.SetValue("Software\\Kestrine\\Orvella 4", "", TRegValue::String("default value"));
        // A folder name whose bytes are not UTF-8 ("d\xe9j\xe0" escaped as lone surrogates).
        const QString latin1Name = QStringLiteral("/home/d") + QChar(0xDCE9) + "j" + QChar(0xDCE0);
        // This text is expected in hex(1) form and not as a quoted string, as checked below.
        data.SetValue("Software\\Kestrine\\Orvella 4\\RecentFolders", "Item1", TRegValue::String(latin1Name));
        data.SetValue("Software\\Kestrine\\Orvella 4", "Empty", TRegValue::String(""));
        data.SetValue("Control Panel\\Desktop", "Wallpaper", TRegValue::ExpandString("%HOME%/wall.bmp"));
        // -2147483633 held in 32 bits is 2^32 - 2147483633 = 2147483663 = 0x8000000f, which is the
        // dword text checked below.
        data.SetValue("Control Panel\\Desktop", "Negative", TRegValue::Int(-2147483633));
        data.SetValue("Control Panel\\Desktop", "Bytes", TRegValue::Binary(QByteArray("\x00\xff\x10", 3)));
        data.SetValue("Control Panel\\Desktop", "NoBytes", TRegValue::Binary({}));
        // Software\Empty Key itself holds no values and no explicit entry, yet it must exist after
        // parsing, and it is matched without regard to case.
        data.EnsureKey("Software\\Empty Key\\Child");

        const QByteArray bytes = THiveFormat::Serialize(data, TRegRoot::CurrentUser);
        // Serialize writes LF line ends; the next test shows that CRLF is read as well.
        QVERIFY(bytes.startsWith("Windows Registry Editor Version 5.00\n"));
        QVERIFY(bytes.contains("[HKEY_CURRENT_USER\\Software\\Kestrine\\Orvella 4]\n\"SlideShowInterval\"=\"5000\"\n"));
        QVERIFY(bytes.contains("\"Negative\"=dword:8000000f\n"));
        // The value with the empty name is written as @.
        QVERIFY(bytes.contains("@=\"default value\"\n"));
        QVERIFY(bytes.contains("\"Item1\"=hex(1):"));

        QString reason;
        const std::optional<THiveData> parsed = THiveFormat::Parse(bytes, TRegRoot::CurrentUser, &reason);
        QVERIFY2(parsed, qPrintable(reason));
        QCOMPARE(*parsed, data);
        QVERIFY(parsed->HasKey("software\\empty key"));
    }

    // An export encoded as UTF-16LE with CRLF line ends, a default value, a hex value wrapped onto
    // a second line by a trailing backslash, and typed hex(2) and hex(4) entries.
    void ReadsWindowsExportsInUtf16AndWrappedHex()
    {
        const QString text = QStringLiteral(
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CLASSES_ROOT\\OrvView4.jpg]\r\n"
            "@=\"JPEG Bitmap\"\r\n"
            "\"Big\"=hex:00,01,02,03,\\\r\n  04,05\r\n"
            "\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n"
            "\"Num\"=hex(4):0a,00,00,00\r\n"
            "\r\n; end of Orvella hive\r\n");
        // Builds UTF-16LE by hand: the byte-order mark, then each code unit with its low byte
        // first. Every character here fits in one code unit.
        QByteArray utf16("\xff\xfe");
        for (QChar c : text) {
            utf16.append(char(c.unicode() & 0xff));
            utf16.append(char(c.unicode() >> 8));
        }
        const std::optional<THiveData> parsed = THiveFormat::Parse(utf16, TRegRoot::ClassesRoot);
        QVERIFY(parsed);
        QCOMPARE(parsed->FindValue("OrvView4.jpg", "")->Text, QStringLiteral("JPEG Bitmap"));
        // The value name matches without regard to case, and the continuation line is joined so
        // the six bytes run on without a break.
        QCOMPARE(parsed->FindValue("OrvView4.jpg", "big")->Bytes, QByteArray("\x00\x01\x02\x03\x04\x05", 6));
        // A hex(2) entry is read as an expandable string, not as binary data.
        QCOMPARE(*parsed->FindValue("OrvView4.jpg", "Path"), TRegValue::ExpandString("%A%"));
        // A hex(4) entry is read as an integer.
        QCOMPARE(parsed->FindValue("OrvView4.jpg", "Num")->Integer, 10);
    }

    // A value line of "=-" removes that value, and a key line starting with "[-" removes the key
    // and everything below it. Both apply in file order, after the lines that created them.
    void DeletionLinesApply()
    {
        const QByteArray text = "Windows Registry Editor Version 5.00\n"
                                "[HKEY_CURRENT_USER\\A]\n\"Keep\"=\"1\"\n\"Gone\"=\"2\"\n\"Gone\"=-\n"
                                "[HKEY_CURRENT_USER\\A\\B]\n\"X\"=\"1\"\n"
                                "[-HKEY_CURRENT_USER\\A\\B]\n"
                                "; end of Orvella hive\n";
        const std::optional<THiveData> parsed = THiveFormat::Parse(text, TRegRoot::CurrentUser);
        QVERIFY(parsed);
        QVERIFY(parsed->FindValue("A", "Keep"));
        QVERIFY(!parsed->FindValue("A", "Gone"));
        QVERIFY(!parsed->HasKey("A\\B"));
    }

    // Each row applies one kind of damage to a known-good text. The good text and its UTF-16 copy
    // are first shown to parse, so any refusal comes from the damage alone.
    void DamagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\K]\n"
                                "\"A\"=\"1\"\n\"B\"=dword:00000002\n\n; end of Orvella hive\n";
        QVERIFY(THiveFormat::Parse(good, TRegRoot::CurrentUser));
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("cut before the end line") << good.left(good.indexOf("; end"));
        // Keeps the opening quote and the 1, which leaves the string unterminated.
        QTest::newRow("cut inside a string") << good.left(good.indexOf("\"1\"") + 2);
        QTest::newRow("no header") << good.mid(good.indexOf('\n') + 1);
        QTest::newRow("other root") << QByteArray(good).replace("HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT");
        // Inserts a value line between the header and the first key line.
        QTest::newRow("value before any key") << QByteArray(good).replace("\n\n[", "\n\"Z\"=\"0\"\n[");
        QTest::newRow("bad dword") << QByteArray(good).replace("dword:00000002", "dword:xyz");
        QTest::newRow("bad hex") << QByteArray(good).replace("dword:00000002", "hex:0g,12");
        QTest::newRow("text after the string") << QByteArray(good).replace("\"1\"", "\"1\" junk");
        QTest::newRow("not UTF-8") << QByteArray(good).replace("\"1\"", "\"\xff\xfe\xfd\"");
        QByteArray utf16("\xff\xfe");
        // Widens each byte into one UTF-16LE code unit, which is valid because the good text is
        // plain ASCII.
        for (const char c : good)
            utf16.append(c).append('\0');
        QVERIFY(THiveFormat::Parse(utf16, TRegRoot::CurrentUser));
        QTest::newRow("UTF-16 with a lone surrogate")
            << utf16.replace(QByteArray("K\0]\0", 4), QByteArray("K\0\x01\xd8]\0", 6));
        // Text after the end comment is refused, so a final end line cannot hide appended content.
        QTest::newRow("garbage after end") << good + "[HKEY_CURRENT_USER\\X]\n";
        QTest::newRow("unclosed key") << QByteArray(good).replace("\\K]", "\\K");
    }

    void DamagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QString reason;
        QVERIFY(!THiveFormat::Parse(bytes, TRegRoot::CurrentUser, &reason));
        QVERIFY(!reason.isEmpty());
    }

    // Key paths and value names in THiveData compare without regard to case but keep their first
    // spelling: the second SetValue replaces the text "a" with "b" and leaves the name as Name.
    // Leading and trailing backslashes in a key path are ignored, and SetValue creates the parent
    // Software key too.
    void KeysAndValuesCompareWithoutCase()
    {
        THiveData data;
        data.SetValue("\\Software\\Kestrine\\", "Name", TRegValue::String("a"));
        data.SetValue("SOFTWARE\\KESTRINE", "NAME", TRegValue::String("b"));
        QCOMPARE(data.Keys().size(), 2); // Software and Software\Kestrine
        QCOMPARE(data.FindKey("software\\kestrine")->Values.size(), 1);
        QCOMPARE(data.FindKey("software\\kestrine")->Values[0].Name, QStringLiteral("Name"));
        QCOMPARE(data.FindValue("Software\\Kestrine", "name")->Text, QStringLiteral("b"));
        data.EnsureKey("Software\\Kestrine\\Orvella 4\\WinState");
        data.EnsureKey("Software\\Kestrine\\Other");
        // Only direct children are listed; WinState, which sits one level deeper, is not.
        QCOMPARE(data.SubkeyNames("software\\KESTRINE"), QStringList({"Orvella 4", "Other"}));
        // DeleteKeyTree removes the key together with its subkeys and leaves its siblings alone.
        QVERIFY(data.DeleteKeyTree("Software\\Kestrine\\Orvella 4"));
        QVERIFY(!data.HasKey("Software\\Kestrine\\Orvella 4\\WinState"));
        QVERIFY(data.HasKey("Software\\Kestrine\\Other"));
    }
};

QTEST_GUILESS_MAIN(TestHiveFormat)
#include "tst_hiveformat.moc"
