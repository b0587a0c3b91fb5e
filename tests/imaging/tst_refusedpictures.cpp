// Pictures that other decoders read and that were once refused here: small cursors, an icon
// whose directory lies about its bitmap, and a GIF whose data breaks off at its very end. Each is
// made byte by byte by the test.

#include "imaging/imageio.h"

#include "codectestsupport.h"

#include <QtTest>
#include <QtEndian>

#include <gif_lib.h>

using namespace orv;

namespace {

QByteArray Le16(int value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

QByteArray Le32(qint64 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(quint32(value), bytes.data());
    return bytes;
}

// Rows of a DIB, bottom row first, each padded to 4 bytes.
QByteArray Rows(const QList<QByteArray>& topDown)
{
    QByteArray rows;
    for (qsizetype i = topDown.size() - 1; i >= 0; --i)
        rows += topDown[i] + QByteArray((4 - topDown[i].size() % 4) % 4, '\0');
    return rows;
}

// An icon's bitmap: the 40-byte header (twice the height, for the mask), palette, colour rows
// and the 1-bit AND mask rows.
QByteArray IconBitmap(int width, int height, int bits, const QList<QRgb>& palette, const QList<QByteArray>& colour,
                      const QList<QByteArray>& mask)
{
    QByteArray dib = Le32(40) + Le32(width) + Le32(2 * height) + Le16(1) + Le16(bits) + Le32(0) + Le32(0) + Le32(0)
                   + Le32(0) + Le32(palette.size()) + Le32(0);
    for (QRgb c : palette)
        dib += char(qBlue(c)) + QByteArray(1, char(qGreen(c))) + char(qRed(c)) + '\0';
    return dib + Rows(colour) + Rows(mask);
}

// An ICO (type 1) or CUR (type 2) file of one entry, its directory stating the given size and
// bit count.
QByteArray IconFile(int type, QSize stated, int statedBits, const QByteArray& bitmap)
{
    QByteArray file = Le16(0) + Le16(type) + Le16(1);
    file += char(stated.width() & 0xff);
    file += char(stated.height() & 0xff);
    file += QByteArray(2, '\0');
    file += type == 1 ? Le16(1) + Le16(statedBits) : Le16(0) + Le16(0); // planes and bits, or the hot spot
    file += Le32(bitmap.size()) + Le32(6 + 16);
    return file + bitmap;
}

QList<QRgb> Greys()
{
    QList<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys.append(qRgb(i, i, i));
    return greys;
}

// A 1 x 4 cursor: rows white, black, grey, white (the grey one transparent by its mask).
QByteArray MonoCursor()
{
    const QList<QByteArray> colour = {"\x80", QByteArray(1, '\0'), "\x80", "\x80"};
    const QList<QByteArray> mask = {QByteArray(1, '\0'), QByteArray(1, '\0'), "\x80", QByteArray(1, '\0')};
    return IconFile(2, QSize(1, 4), 1, IconBitmap(1, 4, 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, colour, mask));
}

QByteArray GreyCursor()
{
    const QList<QByteArray> colour = {"\xff", QByteArray(1, '\0'), "\x80", "\x40"};
    const QList<QByteArray> mask = {QByteArray(1, '\0'), QByteArray(1, '\0'), "\x80", QByteArray(1, '\0')};
    return IconFile(2, QSize(1, 4), 8, IconBitmap(1, 4, 8, Greys(), colour, mask));
}

// A 2 x 2 icon of 4 bits whose directory claims 16 x 16 of 8 bits.
QByteArray LyingIcon()
{
    const QList<QByteArray> colour = {"\x12", "\x21"};
    const QList<QByteArray> mask = {QByteArray(1, '\0'), QByteArray(1, '\0')};
    QList<QRgb> palette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    while (palette.size() < 16)
        palette.append(qRgb(9, 9, 9));
    return IconFile(1, QSize(16, 16), 8, IconBitmap(2, 2, 4, palette, colour, mask));
}

int Append(GifFileType* gif, const GifByteType* data, int size)
{
    return int(static_cast<QBuffer*>(gif->UserData)->write(reinterpret_cast<const char*>(data), size));
}

// A GIF of one 3 x 3 frame: red with a blue middle row.
QByteArray SmallGif()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    int error = 0;
    GifFileType* gif = EGifOpen(&buffer, Append, &error);
    GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifPutScreenDesc(gif, 3, 3, 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, 3, 3, false, nullptr);
    GifPixelType rows[3][3] = {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}};
    for (auto& row : rows)
        EGifPutLine(gif, row, 3);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

} // namespace

class TestRefusedPictures : public QObject {
    Q_OBJECT

private slots:
    void SmallCursorsAreRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QRgb>>("column");
        QTest::newRow("1-bit") << MonoCursor() << QList<QRgb>{0xffffffff, 0xff000000, 0, 0xffffffff};
        QTest::newRow("8-bit grey") << GreyCursor() << QList<QRgb>{0xffffffff, 0xff000000, 0, 0xff404040};
        QByteArray oversized = MonoCursor();
        oversized.replace(14, 4, Le32(oversized.size() + 64));
        QTest::newRow("1-bit, stated larger than the file") << oversized << QList<QRgb>{0xffffffff, 0xff000000, 0, 0xffffffff};
        QByteArray noMask = GreyCursor();
        noMask.chop(16);
        QTest::newRow("8-bit grey without its mask") << noMask << QList<QRgb>{0xffffffff, 0xff000000, 0xff808080, 0xff404040};
    }

    void SmallCursorsAreRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<QRgb>, column);
        TPicture picture;
        const TImageStatus status = LoadFromBytes(file, QStringLiteral("small.cur"), picture);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(picture.Image.size(), QSize(1, 4));
        const QImage argb = picture.Image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y)
            QCOMPARE(qAlpha(column[y]) == 0 ? 0u : argb.pixel(0, y), column[y]);
    }

    void TheBitmapHeaderWinsOverTheDirectory()
    {
        TPicture picture;
        const TImageStatus status = LoadFromBytes(LyingIcon(), QStringLiteral("lying.ico"), picture);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(picture.Image.size(), QSize(2, 2));
        const QImage argb = picture.Image.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(argb.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(argb.pixel(1, 0), qRgb(0, 0, 255));
        QCOMPARE(argb.pixel(0, 1), qRgb(0, 0, 255));
        QCOMPARE(argb.pixel(1, 1), qRgb(255, 0, 0));
    }

    void AGifUnreadableAtItsEndShowsWhatDecoded_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray whole = SmallGif();
        // The pixels end with an empty block and the trailer; without them giflib fails the last row.
        QTest::newRow("no block end, no trailer") << whole.left(whole.size() - 2);
        QTest::newRow("no trailer") << whole.left(whole.size() - 1);
        QTest::newRow("garbage for a block end") << whole.left(whole.size() - 2) + QByteArray("\x05\x01", 2);
    }

    void AGifUnreadableAtItsEndShowsWhatDecoded()
    {
        QFETCH(QByteArray, file);
        TPicture picture;
        const TImageStatus status = LoadFromBytes(file, QStringLiteral("cut.gif"), picture);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(picture.Image.size(), QSize(3, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(picture.Image.pixel(x, y), y == 1 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    }
};

QTEST_GUILESS_MAIN(TestRefusedPictures)
#include "tst_refusedpictures.moc"
