/*
 * Checks the Targa codec through byte arrays. Pictures saved under each Targa extension must come
 * back pixel for pixel, hand-built files of each layout must decode to one 3 × 2 picture, and
 * other formats must not be sniffed as Targa. Tga wraps the 18-byte header around a colour map and
 * a body, Bgr and Rgb555 lay out the pixel bytes, and Expected builds the picture those files
 * should give. Damaged input must fail with a message naming the Targa codec, and a cursor whose
 * header looks like a Targa must still load as a cursor.
 */
#include "imaging/codectestsupport.h"

#include <QtTest>
#include <QImageWriter>

using namespace orv;

namespace {

// Fills the header at the standard Targa offsets: map type at 1, image type at 2, first map index,
// map length and map entry bits at 3, 5 and 7, width and height at 12 and 14, pixel depth at 16
// and descriptor at 17. The 16-bit fields are little-endian.
QByteArray Tga(int type, int depth, int descriptor, const QByteArray& body, int width = 3, int height = 2,
               const QByteArray& map = {}, int mapFirst = 0, int mapBits = 0)
{
    QByteArray header(18, '\0');
    header[1] = map.isEmpty() ? 0 : 1;
    header[2] = char(type);
    if (!map.isEmpty()) {
        qToLittleEndian<quint16>(quint16(mapFirst), header.data() + 3);
        // The map length counts entries, not bytes: six 24-bit colours take 18 bytes, and 18 /
        // ((24 + 7) / 8) gives 6.
        qToLittleEndian<quint16>(quint16(map.size() / ((mapBits + 7) / 8)), header.data() + 5);
        header[7] = char(mapBits);
    }
    qToLittleEndian<quint16>(quint16(width), header.data() + 12);
    qToLittleEndian<quint16>(quint16(height), header.data() + 14);
    header[16] = char(depth);
    header[17] = char(descriptor);
    return header + map + body;
}

// Targa stores colours blue first, with alpha as a fourth byte when asked for.
QByteArray Bgr(QList<QRgb> colors, bool alpha = false)
{
    QByteArray bytes;
    for (const QRgb c : colors) {
        bytes += char(qBlue(c));
        bytes += char(qGreen(c));
        bytes += char(qRed(c));
        if (alpha)
            bytes += char(qAlpha(c));
    }
    return bytes;
}

QByteArray Rgb555(QList<QRgb> colors)
{
    QByteArray bytes;
    for (const QRgb c : colors) {
        // Each channel keeps its top five bits, red at bits 10 to 14, green at 5 to 9 and blue at
        // 0 to 4, with the top bit set. Yellow gives 0x7fe0 | 0x8000 = 0xffe0, written low byte
        // first as e0 ff.
        const quint16 v = quint16(0x8000 | (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3);
        bytes += char(v & 0xFF);
        bytes += char(v >> 8);
    }
    return bytes;
}

// The picture every hand-made file shows: top row red, green, blue; bottom row white, black,
// yellow (colours that 5-bit channels hold exactly).
const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255);
const QRgb White = qRgb(255, 255, 255), Black = qRgb(0, 0, 0), Yellow = qRgb(255, 255, 0);
const QList<QRgb> Top = {Red, Green, Blue}, Bottom = {White, Black, Yellow};

// Always 3 × 2, matching the width and height Tga writes by default.
QImage Expected(const QList<QRgb>& top, const QList<QRgb>& bottom, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(3, 2, format);
    for (int x = 0; x < 3; ++x) {
        image.setPixel(x, 0, top[x]);
        image.setPixel(x, 1, bottom[x]);
    }
    return image;
}

} // namespace

class TestTgaCodec : public QObject {
    Q_OBJECT

private slots:
    void RoundTripsKeepEveryPixel_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("depth");
        // A Targa run packet holds at most 128 pixels, so 300-pixel rows need several packets. The
        // one differing pixel at (150, 1) splits a run in the middle of a row.
        QImage runs(300, 3, QImage::Format_RGB32); // runs longer than one packet holds
        runs.fill(qRgb(1, 2, 3));
        runs.setPixel(150, 1, qRgb(9, 9, 9));
        // Each of these extensions must select the Targa writer, and the result must read back.
        for (const QString ext : {".tga", ".targa", ".vda", ".icb", ".vst", ".win"})
            QTest::newRow(qPrintable("24-bit " + ext)) << ext << TestPattern(13, 7) << 24;
        QTest::newRow("32-bit with alpha") << ".tga" << TestPattern(13, 7, QImage::Format_ARGB32) << 32;
        QTest::newRow("long runs") << ".tga" << runs << 24;
    }

    void RoundTripsKeepEveryPixel()
    {
        QFETCH(QString, ext);
        QFETCH(QImage, image);
        QFETCH(int, depth);
        const QByteArray bytes = SaveToBytes(ext, image);
        // Byte 2 is the image type, where 10 means run-length encoded true colour. Byte 16 is the
        // number of bits per pixel.
        QCOMPARE(int(bytes[2]), 10); // RLE true colour
        QCOMPARE(int(bytes[16]), depth);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, "round" + ext, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(loaded.Params.Format, QStringLiteral("TGA"));
        QCOMPARE(loaded.Params.HasAlpha, depth == 32);
        // Both sides go to ARGB32, so only pixel values are compared and not storage formats.
        QCOMPARE(loaded.Image.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }

    void ReadsEveryKindOfTarga_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("expected");
        const QImage picture = Expected(Top, Bottom);
        // With descriptor 0 the origin is bottom left, so the body lists the bottom row first.
        // 0x20 moves the origin to the top, and 0x10 makes rows run right to left.
        QTest::newRow("24-bit, bottom-left origin") << Tga(2, 24, 0, Bgr(Bottom) + Bgr(Top)) << picture;
        QTest::newRow("24-bit, top-left origin") << Tga(2, 24, 0x20, Bgr(Top) + Bgr(Bottom)) << picture;
        QTest::newRow("24-bit, right to left")
            << Tga(2, 24, 0x30, Bgr({Blue, Green, Red}) + Bgr({Yellow, Black, White})) << picture;
        // Packets ignore row ends. 0x03 is a raw packet of four pixels that fills the bottom row
        // and starts the top row with red, then 0x81 repeats green twice. The last raw blue lies
        // past the six pixels and is dropped, which is why the top row ends in green.
        QTest::newRow("RLE packets across line ends")
            << Tga(10, 24, 0, "\x03" + Bgr({White, Black, Yellow, Red}) + "\x81" + Bgr({Green}) + "\x00" + Bgr({Blue}))
            << Expected({Red, Green, Green}, Bottom);
        // Five-bit channels of 31 and 0 must widen back to exactly 255 and 0.
        QTest::newRow("16-bit") << Tga(2, 16, 0x20, Rgb555(Top) + Rgb555(Bottom)) << picture;
        const QRgb clear = qRgba(10, 20, 30, 0), half = qRgba(40, 50, 60, 128);
        // Descriptor 0x28 is a top-left origin with eight alpha bits, so the zero and half alpha
        // values must come through.
        QTest::newRow("32-bit with alpha")
            << Tga(2, 32, 0x28, Bgr({clear, half, Red}, true) + Bgr(Bottom, true) /* alpha 255 */)
            << Expected({clear, half, Red}, Bottom, QImage::Format_ARGB32);
        // When every alpha byte is zero the picture is taken as opaque, so it must equal the plain
        // 24-bit picture.
        QTest::newRow("32-bit, alpha declared but all zero")
            << Tga(2, 32, 0x28, Bgr({qRgba(255, 0, 0, 0), qRgba(0, 255, 0, 0), qRgba(0, 0, 255, 0)}, true)
                                    + Bgr({qRgba(255, 255, 255, 0), qRgba(0, 0, 0, 0), qRgba(255, 255, 0, 0)}, true))
            << picture;
        // Map entries start at index 2, so the indexes 2 to 7 pick the six map colours in order.
        QTest::newRow("colour-mapped") << Tga(1, 8, 0x20, "\x02\x03\x04\x05\x06\x07", 3, 2, Bgr(Top + Bottom), 2, 24)
                                       << picture;
        // One run packet gives the top row's three whites, and one raw packet gives the bottom
        // row's three greys.
        QTest::newRow("grey, RLE") << Tga(11, 8, 0x20, QByteArray::fromHex("82ff" "0200407f")) << [] {
            return Expected({qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
                            {qRgb(0, 0, 0), qRgb(64, 64, 64), qRgb(127, 127, 127)});
        }();
    }

    void ReadsEveryKindOfTarga()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, expected);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, "kind.tga", loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(loaded.Image.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    }

    void OtherFormatsAreNotTakenForTarga_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        for (const QString ext : {".bmp", ".pcx", ".emf", ".wmf", ".ppm", ".pgm", ".jp2", ".j2k"})
            QTest::newRow(qPrintable(ext)) << SaveToBytes(ext, TestPattern(5, 4));
        QTest::newRow("text") << QByteArray("hello, world, this is not a picture");
    }

    void OtherFormatsAreNotTakenForTarga()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        // Only the first 64 bytes are passed, so recognition must work from a file's start alone.
        // Finding no codec passes as well as finding another one.
        const TImageCodec* codec = TCodecRegistry::Standard().ForContent(bytes.left(64));
        QVERIFY(!codec || codec->Name() != QStringLiteral("TGA"));
    }

    void ATargaWithAnotherNameIsFoundByItsContent()
    {
        TPicture loaded;
        // The .dat name gives no hint, so the codec must be found from the bytes.
        QVERIFY(LoadFromBytes(SaveToBytes(".tga", TestPattern(4, 4)), "picture.dat", loaded));
        QCOMPARE(loaded.Params.Format, QStringLiteral("TGA"));
    }

    void BadInputIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        const QByteArray good = SaveToBytes(".tga", TestPattern(13, 7));
        // Most rows only require the message to mention TGA. Zero size and absurd dimensions have
        // their own wording.
        QTest::newRow("truncated RLE") << good.left(good.size() / 2) << QStringLiteral("TGA");
        QTest::newRow("truncated plain") << Tga(2, 24, 0, Bgr(Top)) << QStringLiteral("TGA");
        QTest::newRow("header only") << good.left(18) << QStringLiteral("TGA");
        QTest::newRow("short header") << good.left(10) << QStringLiteral("TGA");
        QTest::newRow("zero width") << Tga(2, 24, 0, Bgr(Top), 0, 2) << QStringLiteral("no pixels");
        // 65535 × 65535 must be refused as too large, even though the body is tiny.
        QTest::newRow("absurd dimensions") << Tga(10, 24, 0, "\x7f" + Bgr(Top), 65535, 65535) << QStringLiteral("too large");
        // A run header with all count bits set asks for 128 pixels, where the picture holds 6.
        QTest::newRow("RLE packet past the end") << Tga(10, 24, 0, "\xff" + Bgr({Red}) + QByteArray(400, 0)) << QStringLiteral("TGA");
        // Type 1 needs a colour map, but none is declared.
        QTest::newRow("colour map missing") << Tga(1, 8, 0, "\x00\x00\x00\x00\x00\x00") << QStringLiteral("TGA");
        // Twelve bits per pixel is not a depth the reader knows.
        QTest::newRow("unknown depth") << Tga(2, 12, 0, QByteArray(100, 0)) << QStringLiteral("TGA");
        QTest::newRow("three bytes") << good.left(3) << QStringLiteral("TGA");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("TGA");
    }

    void BadInputIsRefusedWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, "bad.tga", loaded);
        QVERIFY(!status);
        // A damaged Targa's first bytes also start a cursor file: the error must still be ours.
        QVERIFY2(status.ErrorText().contains(says), qPrintable(status.ErrorText()));
        // A refused file must leave the output picture empty.
        QVERIFY(loaded.Image.isNull());
    }

    void ACursorNamedTargaStillLoads()
    {
        // An icon with its type changed to cursor: 00 00 02 00, as a Targa starts.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&buffer, "ico").write(TestPattern(16, 16)));
        // Byte 2 is the icon format's type field, where 2 marks a cursor.
        bytes[2] = 2;
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, "cursor.tga", loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        // The .tga name must not win over content that is a valid cursor.
        QCOMPARE(loaded.Params.Format, QStringLiteral("CUR"));
    }
};

QTEST_GUILESS_MAIN(TestTgaCodec)
#include "tst_tgacodec.moc"
