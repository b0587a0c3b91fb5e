/*
 * Tests the text helpers with data tables. They cover byte counts shown as sizes, splitting and
 * joining delimited lists, the short display name of a path or web address, and the limiting of
 * animation frame delays.
 */
#include "core/textroutines.h"

#include <QLocale>
#include <QtTest>

using namespace orv;

class TestTextRoutines : public QObject
{
    Q_OBJECT

private slots:
    void sizeText_data();
    void sizeText();
    void splitList_data();
    void splitList();
    void splitListAppends();
    void joinList();
    void displayName_data();
    void displayName();
    void frameDelay_data();
    void frameDelay();
};

// Below 1024 the count is shown as plain bytes; above that it is divided by 1024 per unit,
// stopping at GB. 1048575 bytes is 1023.999 KB, which rounds to 1024.00 KB rather than becoming
// 1.00 MB. 2 TiB shows as 2048 GB, and counts past 32 bits must not wrap.
void TestTextRoutines::sizeText_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<double>("number"); // negative: plain bytes
    QTest::addColumn<QString>("unit");
    QTest::newRow("0") << quint64(0) << -1.0 << "0 bytes";
    QTest::newRow("1023") << quint64(1023) << -1.0 << "1023 bytes";
    QTest::newRow("1024") << quint64(1024) << 1.0 << "KB";
    QTest::newRow("1536") << quint64(1536) << 1.5 << "KB";
    QTest::newRow("thousands of KB") << quint64(1048575) << 1024.0 << "KB";
    QTest::newRow("1048576") << quint64(1048576) << 1.0 << "MB";
    QTest::newRow("1073741824") << quint64(1073741824) << 1.0 << "GB";
    QTest::newRow("largest of 32 bits") << quint64(4294967295u) << 4.0 << "GB";
    QTest::newRow("4 GiB") << (quint64(1) << 32) << 4.0 << "GB";
    QTest::newRow("5 GiB") << (quint64(5) << 30) << 5.0 << "GB";
    QTest::newRow("2 TiB stays in GB") << (quint64(2) << 40) << 2048.0 << "GB";
}

void TestTextRoutines::sizeText()
{
    QFETCH(quint64, bytes);
    QFETCH(double, number);
    QFETCH(QString, unit);
    // The number is formatted with the system locale to two decimals, so the expected text follows
    // the decimal separator of the machine running the test.
    const QString expected =
        number < 0 ? unit : QLocale::system().toString(number, 'f', 2) + ' ' + unit;
    QCOMPARE(SizeText(bytes), expected);
}

// With trim, pieces are trimmed and empty ones dropped. Without it, every piece, blanks included,
// is kept unchanged. An empty text yields no pieces.
void TestTextRoutines::splitList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("plain") << "a;b;c" << false << QStringList{"a", "b", "c"};
    QTest::newRow("leading, doubled and trailing separators")
        << ";a;;b ;" << true << QStringList{"a", "b"};
    QTest::newRow("blank piece trimmed away") << "a; ;b" << true << QStringList{"a", "b"};
    QTest::newRow("blanks kept without trim") << " a ; ;b" << false << QStringList{" a ", " ", "b"};
    QTest::newRow("empty") << "" << true << QStringList{};
}

void TestTextRoutines::splitList()
{
    QFETCH(QString, text);
    QFETCH(bool, trim);
    QFETCH(QStringList, pieces);
    QStringList list;
    SplitList(text, ';', list, trim);
    QCOMPARE(list, pieces);
}

// SplitList appends to the list it is given rather than clearing it first.
void TestTextRoutines::splitListAppends()
{
    QStringList list{"kept"};
    SplitList("a,b", ',', list, true);
    QCOMPARE(list, (QStringList{"kept", "a", "b"}));
}

void TestTextRoutines::joinList()
{
    QCOMPARE(JoinList({"a", "b", "c"}, ';'), QStringLiteral("a;b;c"));
    // Joining no pieces gives an empty string.
    QCOMPARE(JoinList({}, ';'), QString());
}

// A folder shows its last name, keeping any trailing delimiter, and the root stays "/". A web
// address shows only its host.
void TestTextRoutines::displayName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("folder") << "/home/pics" << "pics";
    QTest::newRow("folder with delimiter") << "/home/pics/" << "pics/";
    QTest::newRow("top folder with delimiter") << "/pics/" << "pics/";
    QTest::newRow("bare name") << "pics" << "pics";
    QTest::newRow("web address") << "http://www.example.com/gallery/index.html" << "www.example.com";
}

void TestTextRoutines::displayName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(DisplayName(text), name);
}

// Delays are in hundredths of a second, so 25 gives 250 ms. Small values such as 0 and 4 are
// raised to 50 ms, and 1001, which would be 10010 ms, comes out as 10000.
void TestTextRoutines::frameDelay_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("none") << 0 << 50;
    QTest::newRow("raised") << 4 << 50;
    QTest::newRow("kept") << 25 << 250;
    QTest::newRow("lowered") << 1001 << 10000;
}

void TestTextRoutines::frameDelay()
{
    QFETCH(int, delay);
    QFETCH(int, milliseconds);
    QCOMPARE(FrameDelayToMilliseconds(delay), milliseconds);
}

QTEST_GUILESS_MAIN(TestTextRoutines)
#include "tst_textroutines.moc"
