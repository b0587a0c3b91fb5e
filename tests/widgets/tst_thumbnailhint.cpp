#include "widgets/thumbnailhint.h"

#include <QtTest>

using namespace orv;

class TestThumbnailHint : public QObject {
    Q_OBJECT

private slots:
    void HintNamesThePicture_data()
    {
        QTest::addColumn<bool>("web");
        QTest::addColumn<QString>("dimensions");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("hint");
        QTest::newRow("local") << false << "640 x 480" << ""
                               << "a.jpg\r\n500 bytes (640 x 480)\r\n(3 of 10)|a.jpg (640 x 480)";
        QTest::newRow("local, dimensions not read") << false << "" << ""
                                                    << "a.jpg\r\n500 bytes\r\n(3 of 10)|a.jpg";
        QTest::newRow("web with a link") << true << "1 x 2" << "http://h.test/big.html"
                                         << "http://h.test/i/a.jpg\r\n500 bytes (1 x 2)\r\nRef: http://h.test/p.html"
                                            "\r\nLink: http://h.test/big.html\r\n(3 of 10)|a.jpg (1 x 2)";
        QTest::newRow("web without a link") << true << "" << ""
                                            << "http://h.test/i/a.jpg\r\n500 bytes\r\nRef: http://h.test/p.html\r\n(3 of 10)|a.jpg";
    }
    void HintNamesThePicture()
    {
        QFETCH(bool, web);
        QFETCH(QString, dimensions);
        QFETCH(QString, link);
        TThumbnailHintInfo info;
        info.Caption = QStringLiteral("a.jpg");
        info.FileSize = 500;
        info.DimensionsText = dimensions;
        info.Web = web;
        // Only a web folder's hint shows where the picture came from.
        info.SourceAddress = QStringLiteral("http://h.test/i/a.jpg");
        info.PageUrl = QStringLiteral("http://h.test/p.html");
        info.LinkUrl = link;
        QTEST(ThumbnailHint(info, 2, 10), "hint");
    }

    void HintSplitsAtTheFirstBar()
    {
        QCOMPARE(ShortHintOf(QStringLiteral("tip|long|more")), QStringLiteral("tip"));
        QCOMPARE(LongHintOf(QStringLiteral("tip|long|more")), QStringLiteral("long|more"));
        QCOMPARE(ShortHintOf(QStringLiteral("both")), QStringLiteral("both"));
        QCOMPARE(LongHintOf(QStringLiteral("both")), QStringLiteral("both"));
    }
};

QTEST_MAIN(TestThumbnailHint)
#include "tst_thumbnailhint.moc"
