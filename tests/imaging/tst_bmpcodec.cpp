#include "imaging/codectestsupport.h"

#include <QtTest>

using namespace orv;

namespace {

const QList<QRgb> Palette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

// A BMP file with a four-colour table around RLE data (compression 1 = RLE8, 2 = RLE4).
QByteArray RleBmp(int width, int height, int compression, const QByteArray& data)
{
    QByteArray info(40, '\0');
    qToLittleEndian<quint32>(40, info.data());
    qToLittleEndian<qint32>(width, info.data() + 4);
    qToLittleEndian<qint32>(height, info.data() + 8);
    qToLittleEndian<quint16>(1, info.data() + 12);
    qToLittleEndian<quint16>(compression == 1 ? 8 : 4, info.data() + 14);
    qToLittleEndian<quint32>(quint32(compression), info.data() + 16);
    qToLittleEndian<quint32>(quint32(data.size()), info.data() + 20);
    qToLittleEndian<quint32>(quint32(Palette.size()), info.data() + 32);
    QByteArray colors;
    for (const QRgb c : Palette)
        colors += QByteArray(1, char(qBlue(c))) + char(qGreen(c)) + char(qRed(c)) + char(0);
    QByteArray file("BM");
    file += QByteArray(12, '\0');
    qToLittleEndian<quint32>(quint32(14 + 40 + colors.size() + data.size()), file.data() + 2);
    qToLittleEndian<quint32>(quint32(14 + 40 + colors.size()), file.data() + 10);
    return file + info + colors + data;
}

QByteArray PlainBmp()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TestPattern(13, 7).save(&buffer, "bmp");
    return bytes;
}

} // namespace

class TestBmpCodec : public QObject {
    Q_OBJECT

private slots:
    void ReadsRleCompressedBitmaps_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QRgb>>("top");
        QTest::addColumn<QList<QRgb>>("bottom");
        const QRgb r = Palette[0], g = Palette[1], b = Palette[2], w = Palette[3];
        // Bottom row first: a run of red, end of line, an absolute run, end of bitmap.
        QTest::newRow("RLE8") << RleBmp(4, 2, 1, QByteArray::fromHex("0400" "0000" "000401020301" "0001"))
                              << QList<QRgb>{g, b, w, g} << QList<QRgb>{r, r, r, r};
        QTest::newRow("RLE4") << RleBmp(4, 2, 2, QByteArray::fromHex("0412" "0000" "00043210" "0001"))
                              << QList<QRgb>{w, b, g, r} << QList<QRgb>{g, b, g, b};
    }

    void ReadsRleCompressedBitmaps()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QRgb>, top);
        QFETCH(QList<QRgb>, bottom);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, "picture.rle", loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(loaded.Image.size(), QSize(4, 2));
        for (int x = 0; x < 4; ++x) {
            QCOMPARE(loaded.Image.pixel(x, 0), top[x]);
            QCOMPARE(loaded.Image.pixel(x, 1), bottom[x]);
        }
    }

    void RoundTripKeepsEveryPixel()
    {
        const QImage image = TestPattern(13, 7);
        TPicture loaded;
        QVERIFY(LoadFromBytes(SaveToBytes(".bmp", image), "round.bmp", loaded));
        QCOMPARE(Rgb32(loaded.Image), image);
    }

    void BadInputIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray plain = PlainBmp();
        QByteArray huge = plain;
        qToLittleEndian<qint32>(100000, huge.data() + 18);
        qToLittleEndian<qint32>(100000, huge.data() + 22);
        QByteArray zero = plain;
        qToLittleEndian<qint32>(0, zero.data() + 18);
        QByteArray farOffset = plain;
        qToLittleEndian<quint32>(quint32(plain.size() + 10), farOffset.data() + 10);
        QTest::newRow("truncated bmp") << plain.left(plain.size() - 20);
        QTest::newRow("headers only") << plain.left(54);
        QTest::newRow("short header") << plain.left(20);
        QTest::newRow("absurd dimensions") << huge;
        QTest::newRow("zero width") << zero;
        QTest::newRow("pixel data past the end") << farOffset;
        QTest::newRow("truncated RLE") << RleBmp(4, 2, 1, QByteArray::fromHex("0400" "0000" "0004010203"));
        QTest::newRow("RLE without its end mark") << RleBmp(4, 2, 1, QByteArray::fromHex("0400" "0000" "0400"));
        QTest::newRow("RLE run past the line end") << RleBmp(4, 2, 1, QByteArray::fromHex("0900" "0001"));
        QTest::newRow("RLE past the last line") << RleBmp(4, 1, 1, QByteArray::fromHex("0000" "0000" "0400" "0001"));
        QTest::newRow("RLE move past the end") << RleBmp(4, 2, 1, QByteArray::fromHex("0002ff00" "0001"));
    }

    void BadInputIsRefusedWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, "bad.bmp", loaded);
        QVERIFY(!status);
        QVERIFY(!status.ErrorText().isEmpty());
        QVERIFY(loaded.Image.isNull());
    }
};

QTEST_GUILESS_MAIN(TestBmpCodec)
#include "tst_bmpcodec.moc"
