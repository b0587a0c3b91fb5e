/*
 * Tests THtmlDocument, which parses raw HTML bytes and walks the picture-bearing elements in
 * document order, and also tests the TSpiderThread::QuotedPart helper. Visits turns a walk into
 * "kind:value@link" strings. The walk callback returns the link handed to the element's children,
 * so A and Area pass their HRef down and every other element passes on what it got. The cases
 * cover attribute reading, entity decoding, how far a link reaches, and the depth and tag-count
 * limits. They also feed pathological input, where the parse must end and still report what came
 * before.
 */
#include "web/htmldocument.h"
#include "web/spiderthread.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace orv;

namespace {

// "kind:attribute@link" for every visited element, in order; A and AREA hand their HRef down.
QStringList Visits(const THtmlDocument& document)
{
    QStringList visits;
    document.Walk([&](const THtmlElementInfo& element, const QString& link) {
        // Concatenating the four fields shows whichever one the element carries, such as the
        // onclick text of an A that has no href.
        const QString value = element.Src + element.Background + element.HRef + element.OnClick;
        visits << QStringLiteral("%1:%2@%3").arg(int(element.Kind)).arg(value, link);
        // The value returned becomes the link for this element's descendants.
        return element.Kind == THtmlElement::A || element.Kind == THtmlElement::Area ? element.HRef : link;
    });
    return visits;
}

} // namespace

class TestHtmlDocument : public QObject
{
    Q_OBJECT

private slots:
    void elementsInDocumentOrder();
    void linkReachesChildrenOnly();
    void entitiesInAttributesAreDecoded();
    void deepNestingIsCut();
    void tagFloodIsCut();
    void noClosingBracketScansOnce();
    void randomBytesParse();
    void textThatOpensNothingIsNotCounted_data();
    void textThatOpensNothingIsNotCounted();
    void attributesAreReadAsHtml_data();
    void attributesAreReadAsHtml();
    void quotedPart_data();
    void quotedPart();
};

void TestHtmlDocument::elementsInDocumentOrder()
{
    const THtmlDocument document(
        "<html><body background=bg.gif><table><tr><td background=td.png>x</td><th background=th.png>y</th></tr>"
        "</table><input type=image src=in.jpg><iframe src=frame.html></iframe><map><area href=area.html></map>"
        "<a onclick=\"show('pop.jpg')\">p</a><img src=last.jpg></body></html>");
    // The kinds traced here are body 1, td 2, th 3, input 4, iframe 6, a 7, area 8 and img 0.
    // Empty links show that neither the onclick A nor the area passes anything on, since neither
    // has children holding pictures.
    QCOMPARE(Visits(document),
             QStringList({"1:bg.gif@", "2:td.png@", "3:th.png@", "4:in.jpg@", "6:frame.html@", "8:area.html@",
                          "7:show('pop.jpg')@", "0:last.jpg@"}));
}

void TestHtmlDocument::linkReachesChildrenOnly()
{
    const THtmlDocument document("<p><a href=\"big.jpg\"><span><img src=thumb.jpg></span></a><img src=after.jpg></p>");
    // thumb.jpg, nested in a span inside the A, still gets big.jpg, while after.jpg past </a> gets
    // none. A body entry comes first even though the markup has none.
    QCOMPARE(Visits(document), QStringList({"1:@", "7:big.jpg@", "0:thumb.jpg@big.jpg", "0:after.jpg@"}));
}

void TestHtmlDocument::entitiesInAttributesAreDecoded()
{
    const THtmlDocument document("<a href=\"show.php?a=1&amp;b=2\">x</a>");
    // The &amp; in the href is decoded to a plain &.
    QCOMPARE(Visits(document), QStringList({"1:@", "7:show.php?a=1&b=2@"}));
}

void TestHtmlDocument::deepNestingIsCut()
{
    // A million open divs go past MaxDepth, so the parse stops there and deep.jpg is never
    // reported.
    const QByteArray html = "<img src=first.jpg>" + QByteArray("<div>").repeated(1000000) + "<img src=deep.jpg>";
    const THtmlDocument document(html);
    QCOMPARE(Visits(document), QStringList({"1:@", "0:first.jpg@"}));
}

void TestHtmlDocument::tagFloodIsCut()
{
    // MaxTags + 1000 img tags yield MaxTags reported elements plus the body.
    const THtmlDocument document(QByteArray("<img>").repeated(THtmlDocument::MaxTags + 1000));
    QCOMPARE(Visits(document).size(), THtmlDocument::MaxTags + 1);   // and the body
}

void TestHtmlDocument::noClosingBracketScansOnce()
{
    // A million unclosed "<a" fragments must end the parse without rescanning; only the element
    // before them is checked.
    const THtmlDocument document("<img src=a.jpg>" + QByteArray("<a").repeated(1000000));
    QCOMPARE(Visits(document).value(1), QStringLiteral("0:a.jpg@"));
}

void TestHtmlDocument::randomBytesParse()
{
    // A fixed seed makes every run parse the same 20 inputs.
    QRandomGenerator random(42);
    for (int round = 0; round < 20; ++round) {
        QByteArray bytes(4096, '\0');
        for (char& c : bytes)
            c = "<>/=\"' aimgsrcdivhref\n\x80\xff"[random.bounded(25)];
        // Whatever follows, the element before it is found as it stands.
        const THtmlDocument document("<img src=first.jpg>" + bytes);
        QCOMPARE(Visits(document).mid(0, 2), QStringList({"1:@", "0:first.jpg@"}));
    }
}

void TestHtmlDocument::textThatOpensNothingIsNotCounted_data()
{
    QTest::addColumn<QByteArray>("filler");
    // Each filler repeats its "<" text MaxDepth * 2 times. If it counted as opened elements, the
    // depth limit would cut the document before after.jpg. The uppercase </SCRIPT> must still end
    // the script.
    QTest::newRow("script") << "<script>" + QByteArray("if (a<b) c<d;").repeated(THtmlDocument::MaxDepth * 2)
            + "</SCRIPT>";
    QTest::newRow("style") << "<style>" + QByteArray("p<em {}").repeated(THtmlDocument::MaxDepth * 2) + "</style>";
    QTest::newRow("comment") << "<!--" + QByteArray("<div>").repeated(THtmlDocument::MaxDepth * 2) + "-->";
    QTest::newRow("textarea") << "<textarea>" + QByteArray("<b>").repeated(THtmlDocument::MaxDepth * 2)
            + "</textarea>";
}

void TestHtmlDocument::textThatOpensNothingIsNotCounted()
{
    QFETCH(QByteArray, filler);
    const THtmlDocument document("<body><img src=first.jpg>" + filler + "<img src=after.jpg></body>");
    QCOMPARE(Visits(document), QStringList({"1:@", "0:first.jpg@", "0:after.jpg@"}));
}

void TestHtmlDocument::attributesAreReadAsHtml_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QStringList>("visits");
    QTest::newRow("letter case") << QByteArray("<BODY><IMG SRC=\"A.JPG\"></BODY>") << QStringList({"1:@", "0:A.JPG@"});
    QTest::newRow("quoted >") << QByteArray("<img alt='a > b' src=x.jpg>") << QStringList({"1:@", "0:x.jpg@"});
    QTest::newRow("unquoted with slash") << QByteArray("<a href=pics/>x</a>") << QStringList({"1:@", "7:pics/@"});
    QTest::newRow("first of repeated") << QByteArray("<img src=a.jpg src=b.jpg>") << QStringList({"1:@", "0:a.jpg@"});
    // &copy followed by "=" stays literal, while &amp;, &#51; and &#x34; decode to &, 3 and 4.
    QTest::newRow("references") << QByteArray("<a href=\"s?a=1&copy=2&amp;c=&#51;&#x34;\">x</a>")
                                << QStringList({"1:@", "7:s?a=1&copy=2&c=34@"});
    // An A opened inside another ends the first. in.jpg links to two.html, and out.jpg after </a>
    // links to nothing.
    QTest::newRow("a new link ends the open one")
        << QByteArray("<a href=one.html><a href=two.html><img src=in.jpg></a><img src=out.jpg>")
        << QStringList({"1:@", "7:one.html@", "7:two.html@", "0:in.jpg@two.html", "0:out.jpg@"});
    // The cell end closes the unclosed A, so u.jpg in the next cell gets no link.
    QTest::newRow("cell end ends a link in it")
        << QByteArray("<table><tr><td><a href=big.jpg><img src=t.jpg></td><td><img src=u.jpg></td></tr></table>")
        << QStringList({"1:@", "2:@", "7:big.jpg@", "0:t.jpg@big.jpg", "2:@", "0:u.jpg@"});
    QTest::newRow("noscript holds markup") << QByteArray("<noscript><img src=lazy.jpg></noscript>")
                                           << QStringList({"1:@", "0:lazy.jpg@"});
    // "<!-->" is a complete empty comment, so the img after it is parsed.
    QTest::newRow("empty comment") << QByteArray("<!--><img src=a.jpg>-->") << QStringList({"1:@", "0:a.jpg@"});
    // A tag left open by an unterminated quote at the end of input is dropped, not reported.
    QTest::newRow("tag cut by the end") << QByteArray("<img src=a.jpg><img src=\"b.jpg") << QStringList({"1:@", "0:a.jpg@"});
}

void TestHtmlDocument::attributesAreReadAsHtml()
{
    QFETCH(QByteArray, html);
    QFETCH(QStringList, visits);
    QCOMPARE(Visits(THtmlDocument(html)), visits);
}

void TestHtmlDocument::quotedPart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::newRow("script") << "javascript:open('pics/a.jpg','w')" << "pics/a.jpg";
    // A lone quote, text with no quotes and an empty pair of quotes all give an empty result.
    QTest::newRow("one quote") << "it's" << "";
    QTest::newRow("none") << "page.html" << "";
    QTest::newRow("empty quotes") << "f('')" << "";
}

void TestHtmlDocument::quotedPart()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QCOMPARE(TSpiderThread::QuotedPart(text), part);
}

QTEST_GUILESS_MAIN(TestHtmlDocument)
#include "tst_htmldocument.moc"
