/*
 * Builds EMF and WMF files byte by byte and checks what the metafile codec makes of them.
 * Bitmap-only files the codec writes must load back pixel for pixel, with alpha flattened onto
 * white. Hand-made drawing and text records must render known pixels on a 100 x 80 frame, whether
 * logical units equal pixels or are scaled. Truncated, oversized or malformed files must fail with
 * a message and no image. Fields and Words pack little-endian values, Emf and Wmf wrap records in
 * a header and an end record, and DrawnEmf and DrawnWmf describe one picture in each format.
 */
#include "imaging/codectestsupport.h"

#include <QtTest>

using namespace orv;

namespace {

// Little-endian fields of one width.
template <typename T>
QByteArray LittleEndian(std::initializer_list<T> values)
{
    // Each value is packed into a buffer of its own width, so Fields gives 4 bytes per value and
    // Words gives 2; for example, {1, 2} through Words becomes 01 00 02 00.
    QByteArray bytes;
    for (const T value : values) {
        char le[sizeof(T)];
        qToLittleEndian(value, le);
        bytes.append(le, sizeof(T));
    }
    return bytes;
}

QByteArray Fields(std::initializer_list<qint32> values)
{
    return LittleEndian(values);
}

QByteArray Words(std::initializer_list<qint16> values)
{
    return LittleEndian(values);
}

// In these records red is the lowest byte and blue the third, hence 0x0000FF for red and 0xFF0000
// for blue.
constexpr qint32 Red = 0x0000FF, Black = 0, Blue = 0xFF0000;

// An EMF of the given records on a 100 x 80 frame at 96 dpi.
QByteArray Emf(const QList<std::pair<int, QByteArray>>& records, int width = 100, int height = 80)
{
    QByteArray body;
    // Each record is its type, then its total size including these two 8 bytes, then its
    // parameters; a record with no parameters has size 8.
    for (const auto& [type, params] : records)
        body += Fields({type, qint32(8 + params.size())}) + params;
    // This is the closing 20-byte record that the "emf without its end record" case cuts off.
    body += Fields({14, 20, 0, 16, 20});
    // The 22 fields make the 88 bytes the header gives as its own size. The pixel frame ends at
    // width - 1 and height - 1, and the second frame is width * 2540 / 96 rounded, which gives
    // 2646 for 100 and 2117 for 80. The count is the records plus the header and the end record.
    QByteArray header = Fields({1, 88, 0, 0, width - 1, height - 1, 0, 0, qint32(width * 2540 / 96.0 + 0.5),
                                qint32(height * 2540 / 96.0 + 0.5), 0x464D4520, 0x10000, 0, qint32(records.size() + 2),
                                1, 0, 0, 0, 1920, 1440, 508, 381});
    // The total byte size goes into field 12, at offset 48, once the body's length is known.
    qToLittleEndian<quint32>(quint32(header.size() + body.size()), header.data() + 48);
    return header + body;
}

// A rectangle filled red with a black outline, a thick blue line, and some state changes
// around them; logical units are scale times the pixels.
QByteArray DrawnEmf(int scale)
{
    // s scales coordinates into logical units, while colours and object indices stay unscaled.
    const auto s = [scale](qint32 v) { return v * scale; };
    QList<std::pair<int, QByteArray>> records;
    // For a scale other than 1, the leading records carry s(100) x s(80) against 100 x 80, so at
    // scale 10 the 1000 x 800 logical units land on the same 100 x 80 pixels the checks expect.
    if (scale != 1) {
        records << std::pair{17, Fields({8})} << std::pair{9, Fields({s(100), s(80)})}
                << std::pair{11, Fields({100, 80})};
    }
    // Object 1 is a red brush and object 2 a black pen, and both are selected. The push,
    // NULL_BRUSH selection and pop by -1 must leave them in force for the rectangle from 10,10 to
    // 50,40. Object 3 is a blue pen s(5) wide for the line along y 70.
    records << std::pair{39, Fields({1, 0, Red, 0})} << std::pair{37, Fields({1})}
            << std::pair{38, Fields({2, 0, 1, 0, Black})} << std::pair{37, Fields({2})}
            << std::pair{33, QByteArray()} << std::pair{37, Fields({qint32(0x80000005)})} // NULL_BRUSH, then back
            << std::pair{34, Fields({-1})} << std::pair{43, Fields({s(10), s(10), s(50), s(40)})}
            << std::pair{38, Fields({3, 0, s(5), 0, Blue})} << std::pair{37, Fields({3})}
            << std::pair{27, Fields({0, s(70)})} << std::pair{54, Fields({s(99), s(70)})};
    return Emf(records);
}

QByteArray WmfRecord(int function, const QByteArray& params)
{
    // The size counts 16-bit words: two for the 32-bit size, one for the function, plus half the
    // parameter bytes, so two Words parameters give 5.
    QByteArray record = Fields({qint32(3 + params.size() / 2)}) + Words({qint16(function)});
    return record + params;
}

// A placeable WMF of the records on a frame of width x height units, unitsPerInch of them an inch.
QByteArray Wmf(const QByteArray& records, int width, int height, int unitsPerInch)
{
    // The 22-byte placeable part is one 32-bit value followed by nine 16-bit fields, which carry
    // the frame's width and height and the units per inch.
    QByteArray placeable = Fields({qint32(0x9AC6CDD7)}) + Words({0, 0, 0, qint16(width), qint16(height),
                                                                  qint16(unitsPerInch), 0, 0, 0});
    // The records end with a function-0 record of 3 words.
    const QByteArray body = records + WmfRecord(0, {});
    // An 18-byte header follows, and its 32-bit field at offset 6 receives the header and records'
    // size in words; Wmf({}, ...) gives (18 + 6) / 2 = 12.
    QByteArray header = Words({1, 9, 0x300, 0, 0, 0, 0, 0, 0});
    qToLittleEndian<quint32>(quint32((header.size() + body.size()) / 2), header.data() + 6);
    return placeable + header + body;
}

QByteArray DrawnWmf(int scale)
{
    // Coordinates are 16-bit here and come in the reverse order of DrawnEmf: the rectangle 10,10
    // to 50,40 is written 40, 50, 10, 10, and the point (0, 70) as 70, 0.
    const auto s = [scale](int v) { return qint16(v * scale); };
    const auto colour = [](qint32 c) { return Fields({c}); };
    QByteArray records = WmfRecord(0x020B, Words({0, 0})) + WmfRecord(0x020C, Words({s(80), s(100)}))
        + WmfRecord(0x02FC, Words({0}) + colour(Red) + Words({0})) + WmfRecord(0x012D, Words({0}))
        + WmfRecord(0x02FA, Words({0, 1, 0}) + colour(Black)) + WmfRecord(0x012D, Words({1}))
        + WmfRecord(0x001E, {}) + WmfRecord(0x0127, Words({-1}))
        + WmfRecord(0x041B, Words({s(40), s(50), s(10), s(10)}))
        + WmfRecord(0x01F0, Words({1}))                                       // frees slot 1 ...
        + WmfRecord(0x02FA, Words({0, s(5), 0}) + colour(Blue))               // ... which the blue pen takes
        + WmfRecord(0x012D, Words({1})) + WmfRecord(0x0214, Words({s(70), 0}))
        + WmfRecord(0x0213, Words({s(70), s(99)}));
    // With 96 * scale units to the inch, the s(100) x s(80) frame comes out as 100 x 80 pixels at
    // 96 dpi; scale 15 gives 1500 x 1200 units at 1440 to the inch.
    return Wmf(records, s(100), s(80), 96 * scale);
}

// Writes value little-endian at offset in a copy of the bytes; the bad-input cases use it to break
// one record's size field.
QByteArray PatchedU32(QByteArray bytes, int offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
    return bytes;
}

} // namespace

class TestMetafileCodec : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

private slots:
    void BitmapMetafilesRoundTripExactly_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QImage>("image");
        // The sizes include a picture one pixel wide and a long two-row one, beside an ordinary 13
        // x 7.
        QTest::newRow("emf") << ".emf" << TestPattern(13, 7);
        QTest::newRow("wmf") << ".wmf" << TestPattern(13, 7);
        QTest::newRow("emf, odd sizes") << ".emf" << TestPattern(1, 31);
        QTest::newRow("wmf, wide") << ".wmf" << TestPattern(301, 2);
    }

    void BitmapMetafilesRoundTripExactly()
    {
        QFETCH(QString, ext);
        QFETCH(QImage, image);
        const QString path = FFolder.filePath("round" + ext);
        // The header alone must report the size, and the load must name the format by the
        // extension without its dot (EMF or WMF) and match in RGB32.
        const TImageStatus saved = SavePicture(path, TPicture{image, {}});
        QVERIFY2(saved, qPrintable(saved.ErrorText()));
        TIOParams header;
        QVERIFY(ReadPictureHeader(path, header));
        QCOMPARE(QSize(header.Width, header.Height), image.size());
        TPicture loaded;
        const TImageStatus status = LoadPicture(path, 0, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(loaded.Params.Format, ext.mid(1).toUpper());
        QCOMPARE(Rgb32(loaded.Image), image);
    }

    void AlphaIsFlattenedOntoWhite()
    {
        // Pixel 0 is fully transparent black and must come back white, not black; the opaque blue
        // pixel keeps its colour.
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(0, 0, 0, 0));
        image.setPixel(1, 0, qRgba(0, 0, 255, 255));
        TPicture loaded;
        QVERIFY(LoadFromBytes(SaveToBytes(".emf", image), "alpha.emf", loaded));
        QCOMPARE(loaded.Image.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(loaded.Image.pixel(1, 0), qRgb(0, 0, 255));
    }

    void DrawingRecordsAreRendered_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("emf, pixels") << DrawnEmf(1) << "drawn.emf";
        QTest::newRow("emf, anisotropic") << DrawnEmf(10) << "drawn.emf";
        QTest::newRow("wmf, pixels") << DrawnWmf(1) << "drawn.wmf";
        QTest::newRow("wmf, 1440 units an inch") << DrawnWmf(15) << "drawn.wmf";
    }

    void DrawingRecordsAreRendered()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, name, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        // Every format and scale must give the same 100 x 80 result, and the last two points lie
        // outside both the rectangle and the line, so they stay white.
        QCOMPARE(loaded.Image.size(), QSize(100, 80));
        QCOMPARE(loaded.Image.pixel(30, 25), qRgb(255, 0, 0)); // inside the rectangle
        QCOMPARE(loaded.Image.pixel(30, 10), qRgb(0, 0, 0));   // its outline
        QCOMPARE(loaded.Image.pixel(50, 70), qRgb(0, 0, 255)); // on the line
        QCOMPARE(loaded.Image.pixel(50, 71), qRgb(0, 0, 255)); // which is thick
        QCOMPARE(loaded.Image.pixel(80, 20), qRgb(255, 255, 255));
        QCOMPARE(loaded.Image.pixel(30, 60), qRgb(255, 255, 255));
    }

    void TextIsDrawn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // The EMF selects a font built from fields holding -30 and 700 followed by 64 zero bytes,
        // then draws two UTF-16 H characters.
        const QByteArray emfFont = Fields({1, -30, 0, 0, 0, 700, 0, 0}) + QByteArray(64, 0);
        const QByteArray emfText = Fields({0, 0, 0, 0, 1, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 0})
            + QByteArray("H\0H\0", 4);
        QTest::newRow("emf") << Emf({std::pair{82, emfFont}, std::pair{37, Fields({1})}, std::pair{18, Fields({1})},
                                     std::pair{84, emfText}})
                             << "text.emf";
        // The WMF version builds its font from 16-bit fields with a 32-byte tail, selects it as
        // object 0, and draws "HH" with the count 2 before the string and two coordinates after
        // it.
        const QByteArray wmfFont = Words({-30, 0, 0, 0, 700, 0, 0, 0}) + QByteArray(32, 0);
        QTest::newRow("wmf") << Wmf(WmfRecord(0x02FB, wmfFont) + WmfRecord(0x012D, Words({0}))
                                        + WmfRecord(0x0521, Words({2}) + "HH" + Words({10, 10})),
                                    100, 80, 96)
                             << "text.wmf";
    }

    void TextIsDrawn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, name, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        int inked = 0;
        // Counts the pixels darker than mid-grey in the 50 x 35 box starting at (10, 10). More
        // than 40 means glyphs were drawn, and the corner (95, 75) must stay white so that an
        // all-dark image can't pass.
        for (int y = 10; y < 45; ++y)
            for (int x = 10; x < 60; ++x)
                inked += qGray(loaded.Image.pixel(x, y)) < 128;
        QVERIFY2(inked > 40, qPrintable(QString::number(inked)));
        QCOMPARE(loaded.Image.pixel(95, 75), qRgb(255, 255, 255));
    }

    void DeepSaveNestingIsBounded()
    {
        QList<std::pair<int, QByteArray>> records;
        // This is 5000 records of type 33 followed by 5000 of type 34 with -1, the same pair
        // DrawnEmf uses; the load only has to succeed, whatever depth the codec allows.
        for (int i = 0; i < 5000; ++i)
            records << std::pair{33, QByteArray()};
        for (int i = 0; i < 5000; ++i)
            records << std::pair{34, Fields({-1})};
        TPicture loaded;
        QVERIFY(LoadFromBytes(Emf(records), "deep.emf", loaded));
    }

    void AnAbsurdBitmapRecordIsSkipped()
    {
        // A DIB header that claims 100000 x 100000 pixels inside a small record.
        QByteArray dib = Fields({40, 100000, 100000}) + Words({1, 24}) + Fields({0, 0, 0, 0, 0, 0}) + QByteArray(12, 0);
        // The DIB is 40 header bytes plus 12 bytes of bits, far short of what 100000 x 100000 at
        // 24 bits needs; dib.size() - 40 passes those 12 as the bit count.
        const QByteArray blit = Fields({0, 0, 9, 9, 0, 0, 0, 0, 10, 10, 80, 40, 120, qint32(dib.size() - 40), 0,
                                        0x00CC0020, 10, 10}) + dib;
        TPicture loaded;
        // The file must still load, and (5, 5), inside the record's 0..9 area, must stay white
        // because the bitmap isn't drawn.
        QVERIFY(LoadFromBytes(Emf({std::pair{81, blit}}), "absurd-bitmap.emf", loaded));
        QCOMPARE(loaded.Image.pixel(5, 5), qRgb(255, 255, 255));
    }

    void BadInputIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // The rows are damaged copies of files the codec wrote itself, plus hand-made headers with
        // frames that are too large or empty.
        const QByteArray emf = SaveToBytes(".emf", TestPattern(13, 7));
        const QByteArray wmf = SaveToBytes(".wmf", TestPattern(13, 7));
        QTest::newRow("truncated emf") << emf.left(emf.size() / 2) << "bad.emf";
        QTest::newRow("emf without its end record") << emf.left(emf.size() - 20) << "bad.emf";
        // 108 + 4 is taken as the size field of the first record in the codec's own EMF; 0 and
        // 0x7FFFFFF0 are sizes that record can't have in a file this short.
        QTest::newRow("emf record of size zero") << PatchedU32(emf, 108 + 4, 0) << "bad.emf";
        QTest::newRow("emf record past the end") << PatchedU32(emf, 108 + 4, 0x7FFFFFF0) << "bad.emf";
        QTest::newRow("emf short header") << emf.left(60) << "bad.emf";
        QByteArray huge = Emf({}, 100000, 100000);
        QTest::newRow("emf absurd frame") << huge << "huge.emf";
        QTest::newRow("emf empty frame") << Emf({}, 0, 0) << "empty.emf";
        QTest::newRow("truncated wmf") << wmf.left(wmf.size() / 2) << "bad.wmf";
        // The 22 placeable bytes plus the 18-byte header put the first record's size field at
        // offset 40.
        QTest::newRow("wmf record of size zero") << PatchedU32(wmf, 40, 0) << "bad.wmf";
        QTest::newRow("wmf record past the end") << PatchedU32(wmf, 40, 0x7FFFFFF0) << "bad.wmf";
        // 30000 units at 1 unit to the inch is a frame 30000 inches on a side.
        QTest::newRow("wmf absurd frame") << Wmf({}, 30000, 30000, 1) << "huge.wmf";
        // mid(22) drops the placeable part, which leaves a WMF that carries no frame size at all.
        QTest::newRow("wmf without a size") << Wmf({}, 100, 80, 96).mid(22) << "nosize.wmf";
    }

    void BadInputIsRefusedWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, name, loaded);
        // Every bad case must fail, carry a non-empty message and leave the image null, so no
        // half-decoded picture is handed out.
        QVERIFY(!status);
        QVERIFY(!status.ErrorText().isEmpty());
        QVERIFY(loaded.Image.isNull());
    }

    void TooWideForWmfIsRefused()
    {
        // 32768 is one more than a qint16 holds, and the WMF fields built here are 16-bit; the
        // message must name WMF.
        const TImageStatus status = SavePicture(FFolder.filePath("wide.wmf"), TPicture{QImage(32768, 1, QImage::Format_RGB32), {}});
        QVERIFY(!status);
        QVERIFY(status.ErrorText().contains("WMF"));
    }
};

QTEST_MAIN(TestMetafileCodec)
#include "tst_metafilecodec.moc"
