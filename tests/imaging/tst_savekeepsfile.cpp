// A save over a user's picture keeps what the picture file carries besides its pixels (EXIF and
// IPTC data, permissions), and a save that fails keeps the old file as it was.

#include "core/filereplace.h"
#include "core/nativefilename.h"
#include "imaging/imageio.h"
#include "imaging/metadata/jpegmetadata.h"
#include "imaging/saveimage.h"
#include "support/filesizelimit.h"
#include "support/photofixture.h"
#include "support/testfiles.h"
#include "support/testpictures.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTransform>
#include <QtTest>

#include <sys/stat.h>

using namespace orv;

namespace {

// A file that cannot be opened reads as an empty array.
QByteArray ReadAll(const QString& path)
{
    QFile file;
    return OpenFileForReading(file, path) ? file.readAll() : QByteArray();
}

// Seed 7 makes the noise the same on every run, and OR-ing in 0xff000000 keeps every pixel opaque.
// Random pixels barely compress, so a 600 × 400 JPEG of them comes out far larger than the small
// fixture photos, which the size-limit tests rely on.
QImage Noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// The 07777 mask keeps the permission bits, including setuid, setgid and sticky. A failed stat
// gives 0, which never equals the 0640 the test compares against.
mode_t Mode(const QString& path)
{
    struct stat info = {};
    return ::stat(EncodeFileName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A quarter turn swaps width and height, so the 200 × 160 photo becomes 160 × 200.
QImage Rotated(const QImage& image)
{
    return image.transformed(QTransform().rotate(90));
}

} // namespace

// Every test writes into FFolder, one temporary folder shared by all of them. The folder listings
// in the full-disk tests therefore include earlier tests' files, and they only check that nothing
// was added.
class TestSaveKeepsFile : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

private slots:
    // Qt's own removal leaves the name that is not UTF-8 behind.
    void cleanupTestCase() { RemoveTreeByBytes(EncodeFileName(FFolder.path())); }

    // The second row's name holds a byte that is not valid UTF-8, so the save has to work on the
    // name's bytes.
    void SaveOverKeepsMetadataAndPermissions_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain name") << QByteArray("photo.jpg");
        QTest::newRow("name that is not text") << QByteArray("ph\xf6to.jpg");
    }

    void SaveOverKeepsMetadataAndPermissions()
    {
        QFETCH(QByteArray, name);
        // Folder and name are joined as bytes before decoding, so the stray byte is not put
        // through a text conversion of its own.
        const QString path = DecodeFileName(QFile::encodeName(FFolder.path()) + '/' + name);
        const TImageStatus made = MakePhoto(path, QSize(200, 160));
        QVERIFY2(made, qPrintable(made.ErrorText()));
        // The mode is set by hand, so the last check shows that the mode came from the old file
        // and not from a default for new files.
        QVERIFY(::chmod(EncodeFileName(path).constData(), 0640) == 0);

        TPicture picture;
        QVERIFY(LoadPicture(path, 0, picture));
        picture.Image = Rotated(picture.Image);
        // The path is both the target and the last argument, which names the file whose metadata
        // the save carries along.
        const TImageStatus saved = SaveImageAs(path, picture, nullptr, false, 80, false, {}, path);
        QVERIFY2(saved, qPrintable(saved.ErrorText()));

        TPicture reloaded;
        QVERIFY(LoadPicture(path, 0, reloaded));
        // The rotation must show both in the pixels and in the EXIF pixel dimensions, 160 × 200,
        // while the maker and capture date come through unchanged.
        QCOMPARE(reloaded.Image.size(), QSize(160, 200));
        QCOMPARE(reloaded.Params.Exif.value("Exif.Image.Make"), QStringLiteral("Kestrine Optics"));
        QCOMPARE(reloaded.Params.Exif.value("Exif.Photo.DateTimeOriginal"), QStringLiteral("2024:05:01 10:20:30"));
        QCOMPARE(reloaded.Params.Exif.value("Exif.Photo.PixelXDimension"), QStringLiteral("160"));
        QCOMPARE(reloaded.Params.Exif.value("Exif.Photo.PixelYDimension"), QStringLiteral("200"));
        // The fixture's single IPTC item, record 2 dataset 120, must survive whole.
        QCOMPARE(reloaded.Params.Iptc, (QList<TIptcItem>{{2, 120, "Harbour at dawn"}}));
        QCOMPARE(Mode(path), mode_t(0640));
    }

    void ConvertedCopyTakesTheMetadataAlong()
    {
        const QString original = FFolder.filePath("source.jpg");
        QVERIFY(MakePhoto(original, QSize(40, 30)));
        TPicture picture;
        QVERIFY(LoadPicture(original, 0, picture));
        const QString copy = FFolder.filePath("source copy.jpg");
        // The copy is a new file, so everything it carries comes from the original named as the
        // last argument.
        QVERIFY(SaveImageAs(copy, picture, nullptr, false, 80, false, {}, original));
        TPicture reloaded;
        QVERIFY(LoadPicture(copy, 0, reloaded));
        QCOMPARE(reloaded.Params.Exif.value("Exif.Image.Make"), QStringLiteral("Kestrine Optics"));
        // A format without a place for it is written without, and still written.
        const QString png = FFolder.filePath("source copy.png");
        QVERIFY(SaveImageAs(png, picture, nullptr, false, 80, false, {}, original));
        // Loading the PNG back shows that it was written whole.
        QVERIFY(LoadPicture(png, 0, reloaded));
    }

    void FullDiskKeepsTheOldFile()
    {
        const QString path = FFolder.filePath("full.jpg");
        QVERIFY(MakePhoto(path, QSize(64, 48)));
        // The old bytes and the folder's file list are taken first, so the failed save can be
        // checked against them byte for byte.
        const QByteArray before = ReadAll(path);
        const QStringList filesBefore = QDir(FFolder.path()).entryList(QDir::Files);
        // Noise at quality 95 comes out far beyond twice the 64 × 48 original, so the write must
        // hit the limit.
        TPicture picture{Noise(600, 400), {}};
        TImageStatus saved = TImageStatus::Ok();
        {
            TFileSizeLimit limit(rlim_t(before.size() * 2)); // the new picture does not fit
            saved = SaveImageAs(path, picture, nullptr, false, 95, false, {}, path);
        }
        // The limit is lifted when its scope closes above, so the checks below can read the files
        // freely.
        QVERIFY(!saved);
        // The message must start with the target path, not with the name of some other file.
        QVERIFY2(saved.ErrorText().startsWith("Cannot write " + path), qPrintable(saved.ErrorText()));
        QCOMPARE(ReadAll(path), before);
        QCOMPARE(QDir(FFolder.path()).entryList(QDir::Files), filesBefore); // nothing left behind
    }

    // The limit is met in a process that starts as the program does: a write past it must not
    // kill the save, which reports it and leaves neither a broken picture nor a stray file.
    void FileSizeLimitIsReportedLikeAFullDisk()
    {
        const QString path = FFolder.filePath("limited.jpg");
        QVERIFY(MakePhoto(path, QSize(64, 48)));
        const QByteArray before = ReadAll(path);
        const QStringList filesBefore = QDir(FFolder.path()).entryList(QDir::Files);
        // The child runs with the limit set and the file-size signal ignored. Its exit code gives
        // the outcome: 1 if the save wrongly succeeded, 2 if it failed with another message, and 0
        // if it named the path and the system's text for a file that is too large.
        const TChildEnd end = RunUnderFileSizeLimit(rlim_t(before.size() * 2), IgnoreFileSizeSignal, [&] {
            const TImageStatus saved = SaveImageAs(path, TPicture{Noise(600, 400), {}}, nullptr, false, 95, false, {}, path);
            if (saved)
                return 1;
            return saved.ErrorText().startsWith("Cannot write " + path) && saved.ErrorText().contains("File too large")
                       ? 0
                       : 2;
        });
        // A signal of 0 means the child was not killed, so the write failed with an error instead
        // of ending the process.
        QCOMPARE(end.Signal, 0);
        QVERIFY(end.Exited);
        QCOMPARE(end.ExitCode, 0);
        // The parent checks the files only after the child has ended, since only the child ran
        // under the limit.
        QCOMPARE(ReadAll(path), before);
        QCOMPARE(QDir(FFolder.path()).entryList(QDir::Files), filesBefore);
    }

    void DirectoryInTheWayIsReported()
    {
        const QString path = FFolder.filePath("taken.png");
        // A folder already sits at the target path: the save must be refused and the folder left
        // standing.
        QVERIFY(QDir().mkdir(path));
        const TImageStatus saved = SaveImageAs(path, TPicture{Ramp(8, 8), {}}, nullptr, false, 80, false);
        QVERIFY(!saved);
        QVERIFY(NativeIsFolder(path));
    }
};

QTEST_GUILESS_MAIN(TestSaveKeepsFile)
#include "tst_savekeepsfile.moc"
