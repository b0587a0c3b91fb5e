/*
 * Tests parsing of the browser hand-off text in three forms: one TAB-separated line, a list of
 * lines, and a check of whether the text claims to be a hand-off at all. Each data row gives the
 * input, whether a hand-off is expected, and its address and cookie list. CompareWithRow reads
 * those columns through QFETCH, so it can only be called from a data-driven test whose table has
 * all three columns.
 */
#include "core/browserhandoff.h"

#include <QtTest>

using namespace orv;

// The browser hand-off text as the command line, the execute command and the copy-data message
// bring it: fields at TAB, trimmed, empties dropped, cookies at ";".
class TestBrowserHandOff : public QObject {
    Q_OBJECT

    // The row's "parsed", "address" and "cookies".
    static void CompareWithRow(const std::optional<TBrowserHandOff>& handOff)
    {
        // QFETCH also works inside this static helper, because it reads the current row of
        // whichever test is running.
        QFETCH(bool, parsed);
        QFETCH(QString, address);
        QFETCH(QStringList, cookies);
        QCOMPARE(handOff.has_value(), parsed);
        // With no hand-off there is no address or cookie list, so the row's empty values go
        // unchecked.
        if (!handOff)
            return;
        QCOMPARE(handOff->Address, address);
        QCOMPARE(handOff->Cookies, cookies);
    }

private slots:
    void OneLineText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("cookies");
        const QStringList none;
        QTest::newRow("address and cookies") << "IE\thttp://example.org/a/\tid=1; lang=en" << true
                                             << "http://example.org/a/" << QStringList{"id=1", "lang=en"};
        QTest::newRow("address only") << "IE\thttp://example.org/" << true << "http://example.org/" << none;
        QTest::newRow("fields trimmed, empties dropped")
            << " IE \t\t  http://example.org/  \t \t ; a=1 ;; b = 2 ; " << true << "http://example.org/"
            << QStringList{"a=1", "b = 2"};
        QTest::newRow("cookie field of blanks and separators: no cookies")
            << "IE\thttp://example.org/\t ; ;" << true << "http://example.org/" << none;
        QTest::newRow("an address ending in .jpg is an address")
            << "IE\thttp://example.org/p.jpg" << true << "http://example.org/p.jpg" << none;
        QTest::newRow("IE alone") << "IE" << false << QString() << none;
        // Fields "IE", " " and "" reduce to IE alone once the empties drop, so this fails like the
        // row above.
        QTest::newRow("IE and empty fields") << "IE\t \t" << false << QString() << none;
        // Four non-empty fields are too many, since the most a hand-off holds is IE, an address
        // and cookies.
        QTest::newRow("four fields") << "IE\thttp://a/\tc=1\textra" << false << QString() << none;
        QTest::newRow("first field other than IE") << "IEX\thttp://a/\tc=1" << false << QString() << none;
        // The first field must be exactly "IE" in upper case.
        QTest::newRow("letter case counts") << "ie\thttp://a/" << false << QString() << none;
        // With no TAB the whole text is a single field, "IEsample.jpg", which is not IE.
        QTest::newRow("a file name beginning with IE") << "IEsample.jpg" << false << QString() << none;
        QTest::newRow("empty") << "" << false << QString() << none;
    }

    void OneLineText()
    {
        QFETCH(QString, text);
        CompareWithRow(ParseBrowserHandOff(text));
    }

    void ExecuteLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("cookies");
        const QStringList none;
        QTest::newRow("IE, address, cookies on three lines")
            << QStringList{"IE", " http://example.org/ ", "a=1;b=2"} << true << "http://example.org/"
            << QStringList{"a=1", "b=2"};
        QTest::newRow("IE and address: no cookies") << QStringList{"IE", "http://example.org/"} << true
                                                    << "http://example.org/" << none;
        // ParseBrowserHandOffLines reads at most three lines, so a fourth line is ignored rather
        // than failing the way a fourth TAB field does.
        QTest::newRow("lines after the third are not read")
            << QStringList{"IE", "http://a/", "c=1", "more"} << true << "http://a/" << QStringList{"c=1"};
        // Each line keeps its place: a blank second line is an empty address, and the cookie line
        // is not taken as the address.
        QTest::newRow("an empty address line is no hand-off, the cookies do not move up")
            << QStringList{"IE", " ", "c=1"} << false << QString() << none;
        QTest::newRow("IE alone") << QStringList{"IE"} << false << QString() << none;
        // A single line holding TABs is parsed like the one-line text.
        QTest::newRow("one packed line") << QStringList{"IE\thttp://a/\tc=1"} << true << "http://a/"
                                         << QStringList{"c=1"};
        QTest::newRow("a path") << QStringList{"/pictures/IE.jpg"} << false << QString() << none;
        QTest::newRow("no line") << QStringList{} << false << QString() << none;
    }

    void ExecuteLines()
    {
        QFETCH(QStringList, lines);
        CompareWithRow(ParseBrowserHandOffLines(lines));
    }

    void WhatClaimsToBeAHandOff_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("claims");
        // Claiming is looser than parsing. "IE" as the first trimmed field is enough, so "IE"
        // alone and four fields both claim here, though both fail to parse in OneLineText.
        QTest::newRow("IE alone") << "IE" << true;
        QTest::newRow("IE and an address") << "IE\thttp://a/" << true;
        QTest::newRow("IE with too many fields") << "IE\ta\tb\tc" << true;
        QTest::newRow("blanks around IE") << " IE \thttp://a/" << true;
        // Text that starts with IE but has no TAB after it is a plain name.
        QTest::newRow("a picture named IE...") << "IEsample.jpg" << false;
        QTest::newRow("a path") << "/home/IE/p.jpg" << false;
    }

    void WhatClaimsToBeAHandOff()
    {
        QFETCH(QString, text);
        QFETCH(bool, claims);
        QCOMPARE(IsBrowserHandOff(text), claims);
    }
};

QTEST_APPLESS_MAIN(TestBrowserHandOff)
#include "tst_browserhandoff.moc"
