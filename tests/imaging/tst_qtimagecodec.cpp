/*
 * Checks the picture input and output calls of imaging/imageio.h with Qt Test. It covers round
 * trips through lossless formats, format detection by content, icons that can be read but not
 * saved, plain PBM parsing, icons that mix unreadable and readable entries, rejection of damaged
 * input, and a failed save that leaves the old file intact. Each test writes into the FFolder
 * temporary folder or a QBuffer, reads back with ReadPictureHeader and LoadPicture, and compares
 * sizes, pixels or error texts. Each data-driven slot is paired with a _data slot whose rows
 * QFETCH reads by column name.
 */
#include "imaging/imageio.h"

#include <QtTest>
#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

using namespace orv;

namespace {

// Builds a 13 x 7 picture with a distinct colour at nearly every pixel, then converts it to the
// requested format. Red x*19 peaks at 228 and green y*36 at 216, so neither wraps, while blue is
// taken mod 256; for example 12*6*7 = 504 gives 248.
QImage TestPattern(QImage::Format format)
{
    QImage image(13, 7, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 19, y * 36, (x * y * 7) % 256));
    return image.convertToFormat(format);
}

} // namespace

class TestQtImageCodec : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

private slots:
    void LosslessRoundTrips_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QImage>("image");
        // Each row pairs an extension with a picture already in a format that extension stores
        // exactly (grey for .pgm, 1-bit for .pbm), so the round trip must reproduce every pixel.
        QTest::newRow("bmp") << ".bmp" << TestPattern(QImage::Format_RGB32);
        QTest::newRow("dib") << ".dib" << TestPattern(QImage::Format_RGB32);
        QTest::newRow("pxm") << ".pxm" << TestPattern(QImage::Format_RGB32);
        QTest::newRow("ppm") << ".ppm" << TestPattern(QImage::Format_RGB32);
        QTest::newRow("pgm") << ".pgm" << TestPattern(QImage::Format_Grayscale8);
        QTest::newRow("pbm") << ".pbm" << TestPattern(QImage::Format_Mono);
    }

    void LosslessRoundTrips()
    {
        QFETCH(QString, ext);
        QFETCH(QImage, image);
        const QString path = FFolder.filePath("round" + ext);
        // The picture is saved with default-constructed parameters; on failure the assertion
        // message carries the save's error text.
        TPicture picture{image, {}};
        QVERIFY2(SavePicture(path, picture).IsOk(), qPrintable(SavePicture(path, picture).ErrorText()));

        TIOParams header;
        // The header alone must already report the full size, before any pixels are loaded.
        QVERIFY(ReadPictureHeader(path, header));
        QCOMPARE(QSize(header.Width, header.Height), image.size());
        TPicture loaded;
        QVERIFY(LoadPicture(path, 0, loaded));
        // Both sides are converted to RGB32 first, because the loader may return another format,
        // such as grey or mono, holding the same pixels.
        QCOMPARE(loaded.Image.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
    }

    void ContentWinsOverALyingExtension()
    {
        // The file holds BMP bytes under a .ppm name, so LoadPicture must detect the format from
        // the content and report BMP in Params.Format.
        const QString path = FFolder.filePath("really-a-bitmap.ppm");
        QVERIFY(TestPattern(QImage::Format_RGB32).save(path, "bmp"));
        TPicture loaded;
        QVERIFY(LoadPicture(path, 0, loaded));
        QCOMPARE(loaded.Params.Format, QStringLiteral("BMP"));
    }

    void IconsReadEveryImageButCannotBeSaved()
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        // The icon is written to memory and read back through the buffer overload of LoadPicture,
        // which also takes a file name.
        QImageWriter writer(&buffer, "ico");
        QVERIFY(writer.write(TestPattern(QImage::Format_ARGB32)));
        buffer.seek(0);
        TPicture loaded;
        QVERIFY(LoadPicture(buffer, "favicon.ico", 0, loaded));
        QCOMPARE(loaded.Image.size(), QSize(13, 7));
        // The icon holds one image, so index 1 must fail; saving under .ico must fail as well.
        QVERIFY(!LoadPicture(buffer, "favicon.ico", 1, loaded));
        QVERIFY(!SavePicture(FFolder.filePath("x.ico"), loaded));
    }

    void PlainBitmapsNeedNoSpaceBetweenDigits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // In plain PBM, 1 is black and 0 is white. Every row spells the same 4 x 2 picture, 0110
        // over 1001, with different spacing, comments and line ends; the last row has no final
        // newline.
        QTest::newRow("digits run together") << QByteArray("P1\n4 2\n01101001\n");
        QTest::newRow("digits apart, comments") << QByteArray("P1 # plain\n4 2\n0 1 1 0\n# next row\n1 0 0 1\n");
        QTest::newRow("rows of mixed spacing") << QByteArray("P1\n4\t2\r\n0110\r\n1 001");
    }

    void PlainBitmapsNeedNoSpaceBetweenDigits()
    {
        QFETCH(QByteArray, bytes);
        const QString path = FFolder.filePath("plain.pbm");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        TIOParams header;
        QVERIFY(ReadPictureHeader(path, header));
        QCOMPARE(QSize(header.Width, header.Height), QSize(4, 2));
        TPicture loaded;
        const TImageStatus status = LoadPicture(path, 0, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        // Row-major expectation for 0110 then 1001: index i maps to x = i % 4 and y = i / 4, so i
        // = 5 is (1, 1), which is white.
        const QList<QRgb> expected = {white, black, black, white, black, white, white, black};
        QCOMPARE(loaded.Image.size(), QSize(4, 2));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(loaded.Image.pixel(i % 4, i / 4), expected[i]);
    }

    void IconsShowTheEntriesTheyCanRead()
    {
        // An icon of two entries: the first of a kind no reader knows, the second a real one.
        QByteArray single;
        {
            QBuffer buffer(&single);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(QImageWriter(&buffer, "ico").write(TestPattern(QImage::Format_ARGB32)));
        }
        const QByteArray unknown = QByteArray("\x89XYZ not a bitmap, not a PNG either.....", 40);
        // Keeps the 4-byte reserved and type fields of a real one-entry icon, and sets the entry
        // count to 2 as a little-endian 16-bit value.
        QByteArray icon = single.left(4);
        icon += char(2);
        icon += char(0);
        // Both entries start as copies of the real 16-byte directory entry; bytes 8 and 12 of an
        // entry hold its data size and data offset.
        QByteArray first = single.mid(6, 16), second = single.mid(6, 16);
        qToLittleEndian<quint32>(quint32(unknown.size()), first.data() + 8);
        // Data begins after the 6-byte header and two 16-byte entries, at 38. The first entry
        // covers the 40 unknown bytes, and the second starts after them at 78 while keeping the
        // real size.
        qToLittleEndian<quint32>(6 + 32, first.data() + 12);
        qToLittleEndian<quint32>(quint32(6 + 32 + unknown.size()), second.data() + 12);
        // The file is the directory, then the unknown data, then the real bitmap taken from just
        // past the single icon's own directory.
        icon += first + second + unknown + single.mid(6 + 16);

        const QString path = FFolder.filePath("mixed.ico");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(icon), icon.size());
        file.close();
        TIOParams header;
        QVERIFY(ReadPictureHeader(path, header));
        QCOMPARE(QSize(header.Width, header.Height), QSize(13, 7));
        // Only the readable entry counts, so the header reports its 13 x 7 size and one image, and
        // index 0 loads that entry.
        QCOMPARE(header.ImageCount, 1);
        TPicture loaded;
        const TImageStatus status = LoadPicture(path, 0, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(loaded.Image.convertToFormat(QImage::Format_ARGB32), TestPattern(QImage::Format_ARGB32));
        QVERIFY(!LoadPicture(path, 1, loaded));
    }

    void BadInputIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QByteArray bmp;
        {
            QBuffer buffer(&bmp);
            buffer.open(QIODevice::WriteOnly);
            TestPattern(QImage::Format_RGB32).save(&buffer, "bmp");
        }
        QByteArray huge = bmp;
        // Offsets 18 and 22 of a BMP hold the info header's width and height; setting both to
        // 100000 makes the header claim far more than its 13 x 7 pixel data.
        qToLittleEndian<qint32>(100000, huge.data() + 18);
        qToLittleEndian<qint32>(100000, huge.data() + 22);
        QTest::newRow("absurd bmp header") << huge << "huge.bmp";
        QTest::newRow("zero-size ppm") << QByteArray("P6\n0 0\n255\n") << "zero.ppm";
        QTest::newRow("absurd ppm header") << QByteArray("P6\n100000 100000\n255\n") << "huge.ppm";
        QTest::newRow("unknown content") << QByteArray("hello, world") << "notes.txt";
        QTest::newRow("empty file") << QByteArray() << "empty.bmp";
        QTest::newRow("plain bitmap cut short") << QByteArray("P1\n4 2\n0110100") << "cut.pbm";
        QTest::newRow("plain bitmap with a stray sign") << QByteArray("P1\n4 2\n01102001") << "stray.pbm";
        // An icon whose only entry points at data that no reader accepts.
        QTest::newRow("icon of no readable entry") << QByteArray("\0\0\1\0\1\0" "\x10\x10\0\0\1\0\x20\0" "\x04\0\0\0\x16\0\0\0" "junk", 26)
                                                 << "junk.ico";
    }

    void BadInputIsRefusedWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TPicture loaded;
        // Every row must fail with a non-empty message and leave the picture null, whichever stage
        // refuses the input.
        const TImageStatus status = LoadPicture(buffer, name, 0, loaded);
        QVERIFY(!status);
        QVERIFY(!status.ErrorText().isEmpty());
        QVERIFY(loaded.Image.isNull());
    }

    void FailedSaveKeepsTheOldFile()
    {
        const QString path = FFolder.filePath("keep.bmp");
        QVERIFY(SavePicture(path, TPicture{TestPattern(QImage::Format_RGB32), {}}));
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        // Saving a null picture must fail, and the earlier file must keep its exact bytes, so a
        // failed save may neither truncate nor replace it.
        QVERIFY(!SavePicture(path, TPicture{QImage(), {}}));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }
};

QTEST_GUILESS_MAIN(TestQtImageCodec)
#include "tst_qtimagecodec.moc"
