/*
 * Tests the JPEG 2000 codec through the shared save and load helpers, writing into a temporary
 * folder that lives as long as the test object. Quality 100 must round-trip pixel for pixel for
 * each extension row, including alpha and a single pixel. Quality 80 must give a smaller file
 * within a mean difference of 4 per channel. The header and a reduced read must report the full
 * size, and cut, tiny or malformed input must fail with a message and no image.
 */
#include "imaging/codectestsupport.h"

#include <QtTest>

#include <cmath>

using namespace orv;

namespace {

// A smooth picture, the kind lossy compression keeps well.
QImage Gradient(int width, int height, bool alpha = false)
{
    // Red rises across, green down, and blue from 64 to about 190 along the diagonal. With alpha,
    // opacity falls across each row: at the last column of a 96-wide picture it is 255 - 95 * 200
    // / 96 = 58.
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, (x + y) * 127 / (width + height) + 64,
                                       alpha ? 255 - x * 200 / width : 255));
    return image;
}

// Mean absolute difference per colour channel on the 0 to 255 scale, alpha ignored; b must be at
// least as large as a, since it is read at a's coordinates.
double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

TIOParams Quality(int quality)
{
    TIOParams params;
    params.JpegQuality = quality;
    return params;
}

} // namespace

class TestJpeg2000Codec : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

private slots:
    void QualityHundredIsLossless_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QImage>("image");
        QTest::newRow("jp2") << ".jp2" << TestPattern(37, 23);
        QTest::newRow("j2k") << ".j2k" << TestPattern(37, 23);
        QTest::newRow("jp2 with alpha") << ".jp2" << TestPattern(16, 9, QImage::Format_ARGB32);
        QTest::newRow("one pixel") << ".j2k" << TestPattern(1, 1);
    }

    void QualityHundredIsLossless()
    {
        QFETCH(QString, ext);
        QFETCH(QImage, image);
        const QString path = FFolder.filePath("lossless" + ext);
        const TImageStatus saved = SavePicture(path, TPicture{image, Quality(100)});
        QVERIFY2(saved, qPrintable(saved.ErrorText()));
        TPicture loaded;
        const TImageStatus status = LoadPicture(path, 0, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(loaded.Params.Format, QStringLiteral("JPEG2000"));
        // Both sides go to ARGB32 first, so only the pixels are compared, not the format the
        // decoder chose.
        QCOMPARE(loaded.Image.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }

    void LowerQualityIsCloseAndSmaller_data()
    {
        QTest::addColumn<QString>("ext");
        for (const QString ext : {".jp2", ".j2k", ".jpc", ".j2c"})
            QTest::newRow(qPrintable(ext)) << ext;
    }

    void LowerQualityIsCloseAndSmaller()
    {
        QFETCH(QString, ext);
        const QImage image = Gradient(96, 64);
        const QByteArray lossless = SaveToBytes(ext, image, Quality(100));
        const QByteArray lossy = SaveToBytes(ext, image, Quality(80));
        QVERIFY(!lossy.isEmpty());
        // Compression at 80 must beat the lossless file of the same picture, so the quality
        // setting has to reach the encoder.
        QVERIFY(lossy.size() < lossless.size());
        TPicture loaded;
        QVERIFY(LoadFromBytes(lossy, "lossy" + ext, loaded));
        QCOMPARE(loaded.Image.size(), image.size());
        QVERIFY2(MeanDifference(Rgb32(loaded.Image), image) < 4, qPrintable(QString::number(MeanDifference(Rgb32(loaded.Image), image))));
    }

    void HeaderAndReducedReads()
    {
        const QString path = FFolder.filePath("reduced.jp2");
        QVERIFY(SavePicture(path, TPicture{Gradient(200, 120), Quality(90)}));
        TIOParams header;
        QVERIFY(ReadPictureHeader(path, header));
        QCOMPARE(QSize(header.Width, header.Height), QSize(200, 120));
        QCOMPARE(header.BitsPerPixel, 24);
        TPicture reduced;
        const TImageStatus status = LoadReducedPicture(path, 50, reduced);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        // A minimum side of 50 is met at half resolution: 100 x 60 for 200 x 120, while the
        // parameters still give the full size.
        QCOMPARE(reduced.Image.size(), QSize(100, 60));
        QCOMPARE(QSize(reduced.Params.Width, reduced.Params.Height), QSize(200, 120));
    }

    void BadInputIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        const QByteArray jp2 = SaveToBytes(".jp2", Gradient(40, 30), Quality(100));
        const QByteArray j2k = SaveToBytes(".j2k", Gradient(40, 30), Quality(100));
        QTest::newRow("truncated jp2") << jp2.left(jp2.size() / 2) << "bad.jp2";
        QTest::newRow("truncated code stream") << j2k.left(j2k.size() / 2) << "bad.j2k";
        QTest::newRow("signature only") << j2k.left(4) << "bad.j2k";
        QByteArray huge = j2k; // the SIZ marker: image and tile sides
        for (const int offset : {8, 12, 24, 28})
            qToBigEndian<quint32>(100000, huge.data() + offset);
        QTest::newRow("absurd dimensions") << huge << "huge.j2k";
        // A valid signature followed by 200 repeated bytes, named with yet another code-stream
        // extension.
        QTest::newRow("garbage after the signature") << j2k.left(4) + QByteArray(200, '\x5a') << "bad.j2c";
    }

    void BadInputIsRefusedWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        TPicture loaded;
        const TImageStatus status = LoadFromBytes(bytes, name, loaded);
        // Every bad input must fail, give a reason, and leave the picture without an image.
        QVERIFY(!status);
        QVERIFY(!status.ErrorText().isEmpty());
        QVERIFY(loaded.Image.isNull());
    }
};

QTEST_GUILESS_MAIN(TestJpeg2000Codec)
#include "tst_jpeg2000codec.moc"
