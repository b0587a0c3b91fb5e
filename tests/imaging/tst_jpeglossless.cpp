/*
 * Checks that SaveJpegTurned saves a turned or flipped camera JPEG by transforming its compressed
 * blocks rather than encoding it again. Each case writes a CameraJpeg fixture into a temporary
 * folder and saves it in place with an orientation edit. The decoded result is then compared pixel
 * for pixel with what the jpegtran tool makes of the same input, and the metadata left behind is
 * checked. When the block path is declined (partial edge blocks, another target format, a missing
 * or truncated source), SaveJpegTurned returns an empty optional and the file must stay
 * byte-identical. The last test covers the fallback through LoadPicture and SaveImageAs.
 */
#include "core/filereplace.h"
#include "core/nativefilename.h"
#include "imaging/codecs/jpeglossless.h"
#include "imaging/imageio.h"
#include "imaging/saveimage.h"
#include "support/camerafixture.h"

#include <QtTest>

using namespace orv;

// A camera photo turned and flipped by the user is saved by turning its compressed blocks: the
// pixels are jpegtran's, the tag is 1, and everything else the camera wrote is still there.
class TestJpegLossless : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // Joins the folder and the raw name as bytes before decoding, so a name whose bytes are not
    // valid UTF-8 still maps to exactly those bytes on disk.
    QString Path(const QByteArray& name) const { return DecodeFileName(EncodeFileName(FDir.path()) + '/' + name); }

    // The metadata of a saved camera photo of scene: upright, and the rest as the camera wrote it.
    static void CheckUprightMetadata(const QByteArray& saved, const QImage& scene)
    {
        const TCameraMetadata metadata = ReadCameraMetadata(saved);
        QCOMPARE(metadata.Orientation, 1);
        // The size must be that of the turned scene: a 320 x 240 fixture turned a quarter must
        // report 240 x 320.
        QCOMPARE(metadata.PixelDimensions, scene.size());
        QCOMPARE(metadata.Make, QStringLiteral("Kestrine Optics"));
        QVERIFY2(metadata.Xmp.contains("tiff:Orientation='1'") && metadata.Xmp.contains("Harbour at dawn"),
                 metadata.Xmp.constData());
        // The profile must keep its split into two chunks as well as its bytes.
        QCOMPARE(metadata.IccChunks, 2);
        QVERIFY(metadata.Icc == CameraIcc());
        QCOMPARE(metadata.Comment, CameraComment());
        const TPicture thumbnail = DecodeJpeg(metadata.Thumbnail);
        // The thumbnail must share the scene's landscape or portrait shape; the LikeScene check
        // below then catches a thumbnail of the right shape but the wrong way round.
        QCOMPARE(thumbnail.Image.width() > thumbnail.Image.height(), scene.width() > scene.height());
        QVERIFY2(LikeScene(scene, thumbnail.Image) > 22, "the EXIF thumbnail is upright");
    }

private slots:
    void initTestCase()
    {
        // Fails every test when jpegtran is absent, since the expected pixels come from running
        // it.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("jpegtran")).isEmpty(),
                 "jpegtran (libjpeg-turbo-progs) checks the turns");
    }

    void TurnsMatchJpegtran_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("edits"); // as an EXIF orientation number
        // The jpegtran arguments that take the camera's stored pixels to the same upright result;
        // an empty list asks for no transform.
        QTest::addColumn<QStringList>("jpegtran");
        const int clockwise = TOrientation::Turn(1).Exif();
        QTest::newRow("upright, turned clockwise") << QByteArray("a.jpg") << 1 << clockwise << QStringList{"-rotate", "90"};
        // Even with no edit, a tag of 6 needs a 90 degree turn, because the save makes the stored
        // pixels upright and writes tag 1.
        QTest::newRow("tagged 6, not edited") << QByteArray("b.jpg") << 6 << 1 << QStringList{"-rotate", "90"};
        QTest::newRow("tagged 6, turned clockwise, name not UTF-8")
            << QByteArray("caf\xE9 \xFF.jpg") << 6 << clockwise << QStringList{"-rotate", "180"};
        // A tag of 8 and a clockwise turn cancel out, so the blocks are expected unchanged.
        QTest::newRow("tagged 8, turned clockwise") << QByteArray("c.jpg") << 8 << clockwise << QStringList{};
        // A 180 degree tag followed by a left-to-right flip amounts to a top-to-bottom flip.
        QTest::newRow("tagged 3, flipped left to right")
            << QByteArray("d.jpg") << 3 << TOrientation::Mirror(false).Exif() << QStringList{"-flip", "vertical"};
        QTest::newRow("tagged 6, flipped left to right")
            << QByteArray("e.jpg") << 6 << TOrientation::Mirror(false).Exif() << QStringList{"-transpose"};
    }

    void TurnsMatchJpegtran()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, orientation);
        QFETCH(int, edits);
        QFETCH(QStringList, jpegtran);
        const QImage scene = Scene(320, 240);
        const QByteArray camera = CameraJpeg(scene, orientation);
        const QString path = Path(name);
        QVERIFY(ReplaceFileContents(path, camera));

        // Source and target are the same path, so the file is replaced in place.
        const std::optional<TImageStatus> saved = SaveJpegTurned(path, TOrientation::FromExif(edits), path);
        // A value means the block path was taken; the status inside says whether it succeeded.
        QVERIFY(saved);
        QVERIFY2(*saved, qPrintable(saved->ErrorText()));

        const QByteArray bytes = ReadFileBytes(path);
        // Jpegtran runs on the untouched camera bytes; an empty result means the tool failed.
        const QByteArray expected = Jpegtran(jpegtran, camera);
        QVERIFY(!expected.isEmpty());
        const TPicture ours = DecodeJpeg(bytes), theirs = DecodeJpeg(expected);
        QVERIFY(!ours.Image.isNull());
        QCOMPARE(ours.Params.Orientation, 1);
        // Exact equality: both sides come from the same block transform, so no tolerance is
        // needed.
        QCOMPARE(ours.Image, theirs.Image);
        // The expected view is the scene with only the user's edits applied; the PSNR check
        // confirms the direction, which matching jpegtran alone would not if a table row were
        // wrong.
        const QImage upright = TOrientation::FromExif(edits).Apply(scene);
        QVERIFY2(Psnr(upright, ours.Image) > 30, "the turn is the one asked for");
        CheckUprightMetadata(bytes, upright);
        // The size may move by less than a twentieth: a 100000-byte source must give between 95001
        // and 104999 bytes.
        QVERIFY2(std::abs(bytes.size() - camera.size()) < camera.size() / 20,
                 qPrintable(QStringLiteral("%1 bytes from %2").arg(bytes.size()).arg(camera.size())));
    }

    void EdgesOfPartBlocksAreNotTurned_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("edits");
        QTest::addColumn<bool>("lossless");
        // 203 x 150 leaves partial blocks on the right and bottom edges, which a quarter turn or a
        // top-to-bottom flip would move, so the save declines.
        QTest::newRow("203 x 150, turned") << QSize(203, 150) << TOrientation::Turn(1).Exif() << false;
        QTest::newRow("203 x 150, flipped top to bottom") << QSize(203, 150) << TOrientation::Mirror(true).Exif() << false;
        // Edits of 1 ask for nothing, so the block path succeeds.
        QTest::newRow("203 x 150, turned back and forth") << QSize(203, 150) << 1 << true;
        // 320 columns are a multiple of 16, so they fill whole blocks; the partial bottom row is
        // not moved by a left-to-right flip.
        QTest::newRow("320 x 150, flipped left to right") << QSize(320, 150) << TOrientation::Mirror(false).Exif() << true;
    }

    void EdgesOfPartBlocksAreNotTurned()
    {
        QFETCH(QSize, size);
        QFETCH(int, edits);
        QFETCH(bool, lossless);
        const QByteArray camera = CameraJpeg(Scene(size.width(), size.height()), 1);
        const QString path = Path("odd.jpg");
        QVERIFY(ReplaceFileContents(path, camera));
        const std::optional<TImageStatus> saved = SaveJpegTurned(path, TOrientation::FromExif(edits), path);
        QCOMPARE(saved.has_value(), lossless);
        // When declined, the file must be exactly what was written.
        if (!lossless)
            QVERIFY(ReadFileBytes(path) == camera);
    }

    void OtherTargetsAndFilesAreLeftToTheEncoder()
    {
        const QString path = Path("f.jpg");
        QVERIFY(ReplaceFileContents(path, CameraJpeg(Scene(64, 48), 6)));
        // A PNG target is declined and no file is created.
        QVERIFY(!SaveJpegTurned(path, TOrientation::Turn(1), Path("f.png")));
        QVERIFY(!QFile::exists(Path("f.png")));
        QVERIFY(!SaveJpegTurned(Path("missing.jpg"), TOrientation::Turn(1), Path("g.jpg")));
        // Cut short: a transform would pass the damage on as if the file were whole.
        const QByteArray camera = CameraJpeg(Scene(320, 240), 6);
        // Keeps the first three quarters, cutting into the compressed data.
        QVERIFY(ReplaceFileContents(path, camera.left(camera.size() * 3 / 4)));
        QVERIFY(!SaveJpegTurned(path, TOrientation::Turn(1), path));
    }

    // A picture that cannot be turned losslessly (or was edited otherwise) is encoded anew at its
    // own quality, upright, with everything the camera wrote but the orientation.
    void ReencodedPhotosKeepTheirQualityAndMetadata()
    {
        const QImage scene = Scene(203, 150);
        // Encoded at quality 92, which the fallback must carry over.
        const QByteArray camera = CameraJpeg(scene, 6, 92);
        const QString path = Path("caf\xE9-odd.jpg");
        QVERIFY(ReplaceFileContents(path, camera));
        TPicture picture;
        QVERIFY(LoadPicture(path, 0, picture));
        // The loader returns the displayed view, which has the scene's 203 x 150 size despite tag
        // 6.
        QCOMPARE(picture.Image.size(), QSize(203, 150));
        const QImage edited = TOrientation::Turn(1).Apply(picture.Image);
        picture.Image = edited;
        // A quality of 80 is passed, yet the saved file carries the source's 92.
        QVERIFY(SaveImageAs(path, picture, nullptr, true, 80, false, {}, path));

        const QByteArray bytes = ReadFileBytes(path);
        const TPicture saved = DecodeJpeg(bytes);
        QCOMPARE(saved.Params.JpegQuality, 92);
        QCOMPARE(saved.Params.Orientation, 1);
        QVERIFY2(Psnr(edited, saved.Image) > 34, "encoded at the source's quality");
        CheckUprightMetadata(bytes, TOrientation::Turn(1).Apply(scene));
        // A quality the user chose wins; the default does not.
        TPicture chosen = picture;
        chosen.Params.JpegQuality = 50;
        // With true the picture's own 50 is used; with false the result is 92, the source's
        // quality, not 50 or the default 80.
        QCOMPARE(PictureToSave(chosen, 80, true).Params.JpegQuality, 50);
        QCOMPARE(PictureToSave(chosen, 80, false).Params.JpegQuality, 92);
    }
};

QTEST_GUILESS_MAIN(TestJpegLossless)
#include "tst_jpeglossless.moc"
