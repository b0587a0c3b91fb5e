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
    void refusesToWriteNamesThatAreNotText();
};

void TestImageIO::readsNamesThatAreNotText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plain = dir.filePath("plain.jpg");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(plain, "JPEG"));
    const QString odd = DecodeFileName(QFile::encodeName(dir.path()) + "/a\xff\xfe.jpg");
    QVERIFY(NativeRenameFile(plain, odd));

    TIOParams params;
    QVERIFY(ReadPictureHeader(odd, params));
    QCOMPARE(QSize(params.Width, params.Height), QSize(40, 30));
    TPicture picture;
    QVERIFY(LoadPicture(odd, 0, picture));
    QCOMPARE(picture.Image.size(), QSize(40, 30));
    QVERIFY(LoadReducedPicture(odd, 10, picture));
}

void TestImageIO::refusesToWriteNamesThatAreNotText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString odd = DecodeFileName(QFile::encodeName(dir.path()) + "/b\x80.png");
    TPicture picture;
    picture.Image = QImage(4, 4, QImage::Format_RGB32);
    picture.Image.fill(Qt::blue);
    const TImageStatus saved = SavePicture(odd, picture);
    QVERIFY(!saved);
    std::vector<TNativeFileInfo> files;
    QVERIFY(ListFolderFiles(dir.path(), files));
    QVERIFY(files.empty());
}

QTEST_GUILESS_MAIN(TestImageIO)
#include "tst_imageio.moc"
