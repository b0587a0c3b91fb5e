/*
 * Checks that the image I/O functions handle file names whose bytes do not decode as text. One
 * test renames a saved JPEG to such a name and then reads its header, the full picture and a
 * reduced picture by that name. The other saves a PNG under such a name, lists the folder to see
 * the exact bytes on disk and loads it back.
 */
#include "core/nativefilename.h"
#include "imaging/imageio.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <QtTest>

using namespace orv;

class TestImageIO : public QObject {
    Q_OBJECT

private slots:
    void readsNamesThatAreNotText();
    void writesNamesThatAreNotTextByTheirBytes();
};

void TestImageIO::readsNamesThatAreNotText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plain = dir.filePath("plain.jpg");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(plain, "JPEG"));
    // The name is built as bytes and turned into a QString by DecodeFileName; the native functions
    // below are then expected to reach the file by those same bytes.
    const QString odd = DecodeFileName(QFile::encodeName(dir.path()) + "/a\xff\xfe.jpg");
    QVERIFY(NativeRenameFile(plain, odd));

    TIOParams params;
    QVERIFY(ReadPictureHeader(odd, params));
    QCOMPARE(QSize(params.Width, params.Height), QSize(40, 30));
    TPicture picture;
    QVERIFY(LoadPicture(odd, 0, picture));
    QCOMPARE(picture.Image.size(), QSize(40, 30));
    // Only success is checked here; the size of the reduced image is left to the codec tests.
    QVERIFY(LoadReducedPicture(odd, 10, picture));
    QVERIFY(NativeRemoveFile(odd)); // Qt's own removal of the folder would leave it
}

// Written by the name's own bytes: Qt's file classes would write another name, so the save goes
// around them.
void TestImageIO::writesNamesThatAreNotTextByTheirBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString odd = DecodeFileName(QFile::encodeName(dir.path()) + "/b\x80.png");
    TPicture picture;
    picture.Image = QImage(4, 4, QImage::Format_RGB32);
    picture.Image.fill(Qt::blue);
    const TImageStatus saved = SavePicture(odd, picture);
    QVERIFY2(saved, qPrintable(saved.ErrorText()));
    std::vector<TNativeFileInfo> files;
    QVERIFY(ListFolderFiles(dir.path(), files));
    // Exactly one entry, so the save made no second file under a differently encoded name.
    QCOMPARE(files.size(), size_t(1));
    QCOMPARE(EncodeFileName(files.front().Name), QByteArray("b\x80.png"));
    TPicture loaded;
    QVERIFY(LoadPicture(odd, 0, loaded));
    // PNG keeps the pixels exactly, so after a format conversion the images must be equal.
    QCOMPARE(loaded.Image.convertToFormat(QImage::Format_RGB32), picture.Image);
    QVERIFY(NativeRemoveFile(odd));
}

QTEST_GUILESS_MAIN(TestImageIO)
#include "tst_imageio.moc"
