/*
 * Builds BMP and DIB files byte by byte and passes them through LoadFromBytes, which picks a codec
 * by the file name as LoadPicture does. The hand-made files cover RLE8 and RLE4 streams, info
 * headers of 12 to 56 bytes, top-down rows, bare DIBs and 32-bit pixels with an alpha mask. Each
 * must report its 4 x 2 or 3 x 2 size and give back the exact pixels. A round trip through the
 * registry's writer must keep every pixel. Damaged or impossible files, most of them cut or
 * patched from a picture Qt saved, must fail with a message and leave no picture.
 */
#include "imaging/codectestsupport.h"
#include "imaging/codecregistry.h"

#include <QtTest>

using namespace orv;

namespace {

// Four colours at indexes 0 to 3; the pixel data refers to them by index.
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
    // The colours-used count tells the reader the table has four entries, not the full 256 or 16.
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

// How a hand-made 3 x 2 bitmap of the variants below is stored.
struct TBmpVariant {
    int InfoSize = 40;
    int Bits = 8;
    bool TopDown = false;
    bool FileHeader = true;
    int EntrySize = 4;        ///< bytes a colour table entry
    bool AlphaMasks = false;  ///< 32-bit BI_BITFIELDS with an alpha mask in the header
};

// Palette indexes of the top row then the bottom row; in the 32-bit variant the pixels themselves.
const QList<QRgb> VariantTop = {Palette[0], Palette[1], Palette[2]};
// The index 4 in the bottom row lies past the four colours, in the zero-filled part of the 8-bit
// table, so it reads as black.
const QList<QRgb> VariantBottom = {Palette[3], Palette[0], qRgb(0, 0, 0)};
// The fully transparent blue pixel still expects its blue, so the colour under alpha 0 must be
// kept.
const QList<QRgb> AlphaTop = {qRgba(255, 0, 0, 128), qRgba(0, 255, 0, 255), qRgba(0, 0, 255, 0)};
const QList<QRgb> AlphaBottom = {qRgba(255, 255, 255, 255), qRgba(10, 20, 30, 200), qRgba(0, 0, 0, 255)};

// Writes the 3 x 2 bitmap in the layout the variant names; for the 40-byte, 8-bit default, 14 + 40
// + 1024 + 8 gives a file of 1086 bytes with the pixels at 1078.
QByteArray VariantBmp(const TBmpVariant& variant)
{
    QByteArray info(variant.InfoSize, '\0');
    qToLittleEndian<quint32>(quint32(variant.InfoSize), info.data());
    // The 12-byte OS/2 1.x header holds a 16-bit width and height; every larger header holds
    // 32-bit ones at other offsets.
    if (variant.InfoSize == 12) {
        qToLittleEndian<quint16>(3, info.data() + 4);
        // A negative height marks rows stored top row first.
        qToLittleEndian<qint16>(variant.TopDown ? -2 : 2, info.data() + 6);
        qToLittleEndian<quint16>(1, info.data() + 8);
        qToLittleEndian<quint16>(quint16(variant.Bits), info.data() + 10);
    } else {
        qToLittleEndian<qint32>(3, info.data() + 4);
        qToLittleEndian<qint32>(variant.TopDown ? -2 : 2, info.data() + 8);
        qToLittleEndian<quint16>(1, info.data() + 12);
        qToLittleEndian<quint16>(quint16(variant.Bits), info.data() + 14);
    }
    // The four masks go at bytes 40 to 55, so this needs a header of at least 56 bytes; each
    // variant using it passes 56.
    if (variant.AlphaMasks) {
        qToLittleEndian<quint32>(3, info.data() + 16); // BI_BITFIELDS
        const quint32 masks[] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        for (int i = 0; i < 4; ++i)
            qToLittleEndian<quint32>(masks[i], info.data() + 40 + 4 * i);
    }
    // The whole colour table of 8 bits: the headers of 12 and 16 bytes cannot say it is shorter.
    QByteArray colors;
    if (variant.Bits == 8)
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < Palette.size() ? Palette[i] : qRgb(0, 0, 0);
            colors += QByteArray(1, char(qBlue(c))) + char(qGreen(c)) + char(qRed(c));
            if (variant.EntrySize == 4)
                colors += char(0);
        }
    QList<QByteArray> rows; // top row first
    if (variant.Bits == 8) {
        // Each row is three indexes padded with one zero byte to a multiple of four; the top row
        // is red, green, blue.
        rows = {QByteArray::fromHex("00010200"), QByteArray::fromHex("03000400")};
    } else {
        for (const QList<QRgb>& line : {AlphaTop, AlphaBottom}) {
            QByteArray row;
            for (const QRgb c : line)
                row += QByteArray(1, char(qBlue(c))) + char(qGreen(c)) + char(qRed(c)) + char(qAlpha(c));
            rows.append(row);
        }
    }
    // A bottom-up file stores the bottom row first.
    const QByteArray pixels = variant.TopDown ? rows[0] + rows[1] : rows[1] + rows[0];
    // A bare DIB as on the clipboard: the info header starts at byte 0, and no offset says where
    // the pixels begin.
    if (!variant.FileHeader)
        return info + colors + pixels;
    QByteArray file("BM");
    file += QByteArray(12, '\0');
    qToLittleEndian<quint32>(quint32(14 + info.size() + colors.size() + pixels.size()), file.data() + 2);
    qToLittleEndian<quint32>(quint32(14 + info.size() + colors.size()), file.data() + 10);
    return file + info + colors + pixels;
}

// A 13 x 7 picture saved by Qt's own BMP writer, the well-formed file that the bad inputs are cut
// or patched from.
QByteArray PlainBmp()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TestPattern(13, 7).save(&buffer, "bmp");
    return bytes;
}

TImageStatus ReadHeaderFromBytes(const QByteArray& bytes, const QString& name, TIOParams& params)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The extension is taken with its dot, as ".bmp" or ".dib"; a name with no dot passes the
    // whole name.
    const TImageCodec* codec = TCodecRegistry::Standard().ForExtension(name.mid(name.lastIndexOf('.')));
    return codec ? codec->ReadHeader(buffer, params) : TImageStatus::Failed(QStringLiteral("no codec"));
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
        // An RLE4 run alternates its two nibbles, so 04 12 gives 1, 2, 1, 2; the absolute run 00
        // 04 32 10 gives 3, 2, 1, 0.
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
            // Row 0 is the top row, although the stream stored it last.
            QCOMPARE(loaded.Image.pixel(x, 0), top[x]);
            QCOMPARE(loaded.Image.pixel(x, 1), bottom[x]);
        }
    }

    void ReadsTheVariantsOfOtherWriters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QRgb>>("top");
        QTest::addColumn<QList<QRgb>>("bottom");
        // The fields follow TBmpVariant's order: header size, bits, top-down, file header, entry
        // size, alpha masks; {12, 8, true, true, 3} is an OS/2 1.x header with three-byte table
        // entries.
        const QList<std::tuple<const char*, TBmpVariant, QString>> variants = {
            {"top-down 8-bit palette", {40, 8, true}, "picture.bmp"},
            {"52-byte header", {52, 8}, "picture.bmp"},
            {"56-byte header", {56, 8}, "picture.bmp"},
            {"OS/2 2.x header of 16 bytes", {16, 8}, "picture.bmp"},
            {"OS/2 1.x header, top-down", {12, 8, true, true, 3}, "picture.bmp"},
            {"DIB without the file header", {40, 8, false, false}, "clipboard.dib"},
            {"top-down DIB without the file header", {40, 8, true, false}, "clipboard.dib"},
        };
        // All the 8-bit variants store the same picture, so each expects the same pair of rows.
        for (const auto& [title, variant, name] : variants)
            QTest::newRow(title) << VariantBmp(variant) << name << VariantTop << VariantBottom;
        QTest::newRow("56-byte header with an alpha mask")
            << VariantBmp({56, 32, false, true, 4, true}) << "picture.bmp" << AlphaTop << AlphaBottom;
        QTest::newRow("top-down, 56 bytes, alpha mask, no file header")
            << VariantBmp({56, 32, true, false, 4, true}) << "picture.dib" << AlphaTop << AlphaBottom;
    }

    void ReadsTheVariantsOfOtherWriters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QList<QRgb>, top);
        QFETCH(QList<QRgb>, bottom);
        TIOParams header;
        // The header alone must already give the size, before any pixels are read.
        QVERIFY(ReadHeaderFromBytes(bytes, name, header));
        QCOMPARE(QSize(header.Width, header.Height), QSize(3, 2));
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, name, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(loaded.Image.size(), QSize(3, 2));
        // Converted so pixels compare alike whatever format the codec loads into.
        const QImage pixels = loaded.Image.convertToFormat(QImage::Format_ARGB32);
        for (int x = 0; x < 3; ++x) {
            QCOMPARE(pixels.pixel(x, 0), top[x]);
            QCOMPARE(pixels.pixel(x, 1), bottom[x]);
        }
    }

    void RoundTripKeepsEveryPixel()
    {
        const QImage image = TestPattern(13, 7);
        TPicture loaded;
        QVERIFY(LoadFromBytes(SaveToBytes(".bmp", image), "round.bmp", loaded));
        // Compared as RGB32 whatever format the loaded picture has; the pattern itself is RGB32.
        QCOMPARE(Rgb32(loaded.Image), image);
    }

    void BadInputIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray plain = PlainBmp();
        QByteArray huge = plain;
        // After the 14-byte file header, bytes 18 and 22 are the width and height of the info
        // header; both become 100000.
        qToLittleEndian<qint32>(100000, huge.data() + 18);
        qToLittleEndian<qint32>(100000, huge.data() + 22);
        QByteArray zero = plain;
        qToLittleEndian<qint32>(0, zero.data() + 18);
        QByteArray farOffset = plain;
        // The pixel offset points 10 bytes past the end of the file.
        qToLittleEndian<quint32>(quint32(plain.size() + 10), farOffset.data() + 10);
        QTest::newRow("truncated bmp") << plain.left(plain.size() - 20);
        // 54 bytes are the two headers, 14 + 40, with no pixels after them.
        QTest::newRow("headers only") << plain.left(54);
        QTest::newRow("short header") << plain.left(20);
        QTest::newRow("absurd dimensions") << huge;
        QTest::newRow("zero width") << zero;
        QTest::newRow("pixel data past the end") << farOffset;
        // The absolute run promises four indexes, but only three follow.
        QTest::newRow("truncated RLE") << RleBmp(4, 2, 1, QByteArray::fromHex("0400" "0000" "0004010203"));
        // After the end of line a run fills the top row, then the stream stops without 00 01.
        QTest::newRow("RLE without its end mark") << RleBmp(4, 2, 1, QByteArray::fromHex("0400" "0000" "0400"));
        // A run of 9 pixels on a line only 4 wide.
        QTest::newRow("RLE run past the line end") << RleBmp(4, 2, 1, QByteArray::fromHex("0900" "0001"));
        // With a height of 1, the end of line moves to a line that does not exist.
        QTest::newRow("RLE past the last line") << RleBmp(4, 1, 1, QByteArray::fromHex("0000" "0000" "0400" "0001"));
        // 00 02 is a move of ff = 255 pixels to the right, far past a width of 4.
        QTest::newRow("RLE move past the end") << RleBmp(4, 2, 1, QByteArray::fromHex("0002ff00" "0001"));
        const QByteArray bare = VariantBmp({40, 8, false, false});
        // Dropping 3 bytes cuts into the last stored row of a bare DIB.
        QTest::newRow("DIB without the file header, cut short") << bare.left(bare.size() - 3);
        // 20 is none of the header sizes the variants above read.
        QTest::newRow("unknown header size") << VariantBmp({20, 8});
        QTest::newRow("top-down RLE") << [] {
            QByteArray rle = RleBmp(4, 2, 1, QByteArray::fromHex("0400" "0000" "0400" "0001"));
            // A height of -2 at byte 22 makes the RLE file top-down, and that must be refused.
            qToLittleEndian<qint32>(-2, rle.data() + 22);
            return rle;
        }();
    }

    void BadInputIsRefusedWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, "bad.bmp", loaded);
        QVERIFY(!status);
        QVERIFY(!status.ErrorText().isEmpty());
        // A refused file leaves the picture null rather than half read.
        QVERIFY(loaded.Image.isNull());
    }
};

QTEST_GUILESS_MAIN(TestBmpCodec)
#include "tst_bmpcodec.moc"
