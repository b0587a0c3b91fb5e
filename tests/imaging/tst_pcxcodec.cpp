/*
 * Checks the PCX codec in both directions. Pictures saved with SaveToBytes in 24-bit, palette,
 * grey and long single-colour forms must load back with the same pixels and the expected bit
 * depth. Hand-made files built on PcxHeader cover the planar, monochrome and 4-bit layouts.
 * Damaged or impossible files must fail with a message and no image. A saved file's header alone
 * must give back its size and dpi.
 */
#include "imaging/codectestsupport.h"

#include <QtTest>

using namespace orv;

namespace {

// A PCX header for hand-made files.
QByteArray PcxHeader(int bits, int planes, int width, int height, int bytesPerLine, int encoding = 1,
                     const QList<QRgb>& egaColors = {})
{
    // The header is 128 bytes, zero except for the fields set below; the frame starts at 0, 0, so
    // its last column and row are width - 1 and height - 1.
    QByteArray header(128, '\0');
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = char(encoding);
    header[3] = char(bits);
    qToLittleEndian<quint16>(quint16(width - 1), header.data() + 8);
    qToLittleEndian<quint16>(quint16(height - 1), header.data() + 10);
    // Up to 16 colours go as red, green and blue triples into the 48 bytes starting at offset 16.
    for (int i = 0; i < egaColors.size(); ++i) {
        header[16 + i * 3] = char(qRed(egaColors[i]));
        header[17 + i * 3] = char(qGreen(egaColors[i]));
        header[18 + i * 3] = char(qBlue(egaColors[i]));
    }
    // Planes go at offset 65 and bytes per plane line at 66; bytesPerLine may exceed what the
    // width needs, which leaves pad bytes.
    header[65] = char(planes);
    qToLittleEndian<quint16>(quint16(bytesPerLine), header.data() + 66);
    return header;
}

QImage Indexed(const QImage& image)
{
    // The round trip compares the reload with this indexed picture itself, so any colour rounding
    // in the conversion can't fail the test.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

} // namespace

class TestPcxCodec : public QObject {
    Q_OBJECT

private slots:
    void RoundTripsKeepEveryPixel_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("bits");
        QTest::newRow("24-bit") << TestPattern(13, 7) << 24;
        QTest::newRow("24-bit, one column") << TestPattern(1, 5) << 24;
        QTest::newRow("8-bit palette") << Indexed(TestPattern(9, 6)) << 8;
        QTest::newRow("grey") << TestPattern(11, 4, QImage::Format_Grayscale8) << 8;
        QImage flat(70, 3, QImage::Format_RGB32); // runs longer than one RLE byte holds
        // A run byte counts at most 63 in its low six bits, so each row's 70 equal bytes must be
        // split, for example into 63 and 7.
        flat.fill(qRgb(200, 201, 202));
        QTest::newRow("long runs") << flat << 24;
    }

    void RoundTripsKeepEveryPixel()
    {
        QFETCH(QImage, image);
        QFETCH(int, bits);
        const QByteArray bytes = SaveToBytes(".pcx", image);
        QVERIFY(!bytes.isEmpty());
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, "round.pcx", loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(loaded.Params.Format, QStringLiteral("PCX"));
        QCOMPARE(loaded.Params.BitsPerPixel, bits);
        // Both sides are compared as RGB32, so a grey or indexed original matches however the
        // loader stores its pixels.
        QCOMPARE(Rgb32(loaded.Image), Rgb32(image));
    }

    void ReadsPlanarAndMonochromeLayouts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QRgb>>("expected");
        const QList<QRgb> ega = {qRgb(0, 0, 0), qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90),
                                 qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(11, 12, 13),
                                 qRgb(14, 15, 16), qRgb(17, 18, 19), qRgb(21, 22, 23), qRgb(24, 25, 26),
                                 qRgb(27, 28, 29), qRgb(31, 32, 33), qRgb(34, 35, 36), qRgb(255, 255, 255)};
        // 4 pixels, one line: bit planes 0..3 give the indices 1, 2, 3 and 15.
        QByteArray planar = PcxHeader(1, 4, 4, 1, 2, 0, ega);
        // Encoding 0 keeps the bytes as they are, two per plane line. 0xb0, 0x70, 0x10 and 0x10
        // start with 1011, 0111, 0001 and 0001, so pixel 2 read down the planes is 1, 1, 0, 0,
        // which is index 3; each second byte is padding.
        planar += QByteArray::fromHex("b000" "7000" "1000" "1000");
        QTest::newRow("16 colours in 4 bit planes")
            << planar << QList<QRgb>{ega[1], ega[2], ega[3], ega[15]};
        QByteArray mono = PcxHeader(1, 1, 4, 1, 2);
        mono += QByteArray::fromHex("c1a0" "00"); // RLE-escaped 0xA0, then the pad byte
        // 0xA0 is 1010 0000, so the four pixels are set, clear, set, clear, and set bits come out
        // white.
        QTest::newRow("monochrome, RLE")
            << mono << QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0)};
        QByteArray packed = PcxHeader(4, 1, 3, 1, 2, 0, ega);
        // At 4 bits per pixel the high nibble comes first: 0x12 gives indices 1 and 2, and 0xf0
        // gives 15 followed by a padding nibble.
        packed += QByteArray::fromHex("12f0");
        QTest::newRow("16 colours, 4 bits a pixel") << packed << QList<QRgb>{ega[1], ega[2], ega[15]};
    }

    void ReadsPlanarAndMonochromeLayouts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QRgb>, expected);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, "layout.pcx", loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(loaded.Image.size(), QSize(int(expected.size()), 1));
        for (int x = 0; x < expected.size(); ++x)
            QCOMPARE(loaded.Image.pixel(x, 0), expected[x]);
    }

    void BadInputIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray rgb = SaveToBytes(".pcx", TestPattern(13, 7));
        const QByteArray indexed = SaveToBytes(".pcx", Indexed(TestPattern(13, 7)));
        // The cut files are 20 bytes short of the 24-bit save, half of the 8-bit one, the bare
        // 128-byte header, and less than a header.
        QTest::newRow("truncated 24-bit") << rgb.left(rgb.size() - 20);
        QTest::newRow("truncated 8-bit") << indexed.left(indexed.size() / 2);
        QTest::newRow("header only") << rgb.left(128);
        QTest::newRow("short header") << rgb.left(60);
        QTest::newRow("zero width") << PcxHeader(8, 3, 0, 5, 2) + QByteArray(100, 0);
        QTest::newRow("absurd dimensions") << PcxHeader(8, 3, 65535, 65535, 65535) + QByteArray(100, 0);
        // 0xff is a run of 63 bytes of 7 into a 2-byte line; the 769 bytes after it fill out the
        // file so that only the run is at fault.
        QTest::newRow("RLE run past the end") << PcxHeader(8, 1, 2, 1, 2) + QByteArray::fromHex("ff07")
                                                     + QByteArray(1, 0x0C) + QByteArray(768, 0);
        // 100 pixels need 100 bytes per plane line, but the header gives only 10.
        QTest::newRow("lines shorter than the width") << PcxHeader(8, 3, 100, 1, 10) + QByteArray(300, 0);
        // Encoding 7 is neither the 0 of the raw hand-made files nor the default 1.
        QTest::newRow("unknown encoding") << PcxHeader(8, 3, 2, 2, 2, 7) + QByteArray(100, 0);
        // Two planes of 8 bits matches none of the layouts read above.
        QTest::newRow("unsupported planes") << PcxHeader(8, 2, 2, 2, 2) + QByteArray(100, 0);
    }

    void BadInputIsRefusedWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, "bad.pcx", loaded);
        QVERIFY(!status);
        QVERIFY(!status.ErrorText().isEmpty());
        QVERIFY(loaded.Image.isNull());
    }

    void HeaderGivesTheSizeAndDpi()
    {
        TIOParams params;
        // 300 dpi is saved with the picture and must come back from the header alone.
        params.DpiX = params.DpiY = 300;
        QTemporaryDir folder;
        const QString path = folder.filePath("dpi.pcx");
        QVERIFY(SavePicture(path, TPicture{TestPattern(21, 5), params}));
        TIOParams header;
        QVERIFY(ReadPictureHeader(path, header));
        QCOMPARE(QSize(header.Width, header.Height), QSize(21, 5));
        QCOMPARE(header.DpiX, 300.0);
    }
};

QTEST_GUILESS_MAIN(TestPcxCodec)
#include "tst_pcxcodec.moc"
