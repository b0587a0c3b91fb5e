/*
 * Checks how ThumbnailHint builds a thumbnail's tooltip and long hint from a filled
 * TThumbnailHintInfo, the cell's zero-based index and the count. The tooltip joins CR LF lines:
 * the name, the size with any dimensions in parentheses, then for web folders the page and
 * optional link, then the position. The long hint is the caption with any dimensions.
 */
#include "widgets/thumbnailhint.h"

#include <QLocale>
#include <QtTest>

using namespace orv;

class TestThumbnailHint : public QObject {
    Q_OBJECT

private slots:
    void HintNamesThePicture_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("web");
        QTest::addColumn<QString>("dimensions");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("longHint");
        QTest::newRow("local") << "a.jpg" << false << "640 x 480" << ""
                               << "a.jpg\r\n500 bytes (640 x 480)\r\n(3 of 10)" << "a.jpg (640 x 480)";
        QTest::newRow("local, dimensions not read") << "a.jpg" << false << "" << ""
                                                    << "a.jpg\r\n500 bytes\r\n(3 of 10)" << "a.jpg";
        // A bar in the name passes unchanged into both texts.
        QTest::newRow("a bar in the name") << "x|y.png" << false << "" << ""
                                           << "x|y.png\r\n500 bytes\r\n(3 of 10)" << "x|y.png";
        // A web picture's tooltip starts with its source address instead of the caption and adds
        // the Ref line, plus the Link line when one is set. The long hint still uses the caption.
        QTest::newRow("web with a link") << "a.jpg" << true << "1 x 2" << "http://h.test/big.html"
                                         << "http://h.test/i/a.jpg\r\n500 bytes (1 x 2)\r\nRef: http://h.test/p.html"
                                            "\r\nLink: http://h.test/big.html\r\n(3 of 10)"
                                         << "a.jpg (1 x 2)";
        QTest::newRow("web without a link") << "a.jpg" << true << "" << ""
                                            << "http://h.test/i/a.jpg\r\n500 bytes\r\nRef: http://h.test/p.html\r\n(3 of 10)"
                                            << "a.jpg";
    }
    void HintNamesThePicture()
    {
        QFETCH(QString, caption);
        QFETCH(bool, web);
        QFETCH(QString, dimensions);
        QFETCH(QString, link);
        TThumbnailHintInfo info;
        info.Caption = caption;
        info.FileSize = 500;
        info.DimensionsText = dimensions;
        info.Web = web;
        // Only a web folder's hint shows where the picture came from.
        info.SourceAddress = QStringLiteral("http://h.test/i/a.jpg");
        info.PageUrl = QStringLiteral("http://h.test/p.html");
        info.LinkUrl = link;
        const TThumbnailHint hint = ThumbnailHint(info, 2, 10);
        QTEST(hint.Tooltip, "tooltip");
        QTEST(hint.LongHint, "longHint");
    }

    void SizesBeyondFourGiB()
    {
        TThumbnailHintInfo info;
        info.Caption = QStringLiteral("big.tif");
        // 5 GiB does not fit 32 bits, so the size is a qint64; it is expected as 5.00 GB in the
        // system locale's number format.
        info.FileSize = qint64(5) << 30;
        QCOMPARE(ThumbnailHint(info, 0, 1).Tooltip,
                 QStringLiteral("big.tif\r\n%1 GB\r\n(1 of 1)").arg(QLocale::system().toString(5.0, 'f', 2)));
    }
};

QTEST_MAIN(TestThumbnailHint)
#include "tst_thumbnailhint.moc"
