#include "folders/detailsreader.h"
#include "folders/folderupdater.h"
#include "folders/folderviewfixture.h"
#include "imaging/imageio.h"
#include "imaging/metadata/exifthumbnail.h"
#include "support/camerafixture.h"
#include "widgets/thumbnailstrip.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace orv;

// The dimensions of a folder's pictures fill in behind its list.
class TestDetailsReader : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderViewFixture> F;

    QString Dimensions(const QString& name) const
    {
        const int index = F->View->Model().IndexOfName(name);
        return index < 0 ? QStringLiteral("(not listed)") : F->View->Model().Entry(index).DimensionsText;
    }

private slots:
    void init() { F = std::make_unique<TFolderViewFixture>(); }
    void cleanup()
    {
        QVERIFY(!F->Prompter.AskedUnexpectedly());
        F.reset();
    }

    void DimensionsFillInWithoutReloadingThumbnails()
    {
        QVERIFY(F->WritePicture("wide.bmp", {60, 10}));
        QVERIFY(F->WritePicture("small.bmp", {8, 8}));
        QVERIFY(F->WritePicture("tall.bmp", {20, 50}));
        QVERIFY(F->WriteBytes("broken.bmp", "BM not really"));
        // A changed entry is what makes the filmstrip make a thumbnail anew.
        QSignalSpy changed(&F->View->Model(), &TFolderModel::EntryChanged);
        QSignalSpy detailed(&F->View->Model(), &TFolderModel::EntryDetailsChanged);
        QVERIFY(F->Open("wide.bmp"));
        QTRY_COMPARE(Dimensions("tall.bmp"), QString("20 x 50"));
        QTRY_VERIFY(!F->View->Updater().Details().DetailsPending());
        QCOMPARE(Dimensions("wide.bmp"), QString("60 x 10"));
        QCOMPARE(Dimensions("small.bmp"), QString("8 x 8"));
        // A header that cannot be read leaves the cell empty and does not keep the reader busy.
        QCOMPARE(Dimensions("broken.bmp"), QString());
        QTRY_COMPARE(F->View->Updater().FolderUpdateTimer.interval(), TFolderUpdater::IdleMs);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(detailed.count(), 3);
        QTRY_COMPARE(F->View->ThumbView->PendingLoads(), 0);

        // The sort key is there, the unknown sorting as the smallest.
        F->View->Controller().SetSort(TSortKey::Dimensions, true);
        QCOMPARE(F->View->Model().Names(), (QStringList{"broken.bmp", "small.bmp", "wide.bmp", "tall.bmp"}));
        QCOMPARE(F->View->Model().Entry(3).PixelCount, qint64(1000));
        // The details list shows them.
        QCOMPARE(F->View->ImageView->model()->index(3, 4).data().toString(), QString("20 x 50"));
    }

    void TheCadenceFollowsWhatIsMissing_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("current");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("budget");
        QTest::newRow("current view, details missing") << true << true << 200 << 200;
        QTest::newRow("another view, details missing") << true << false << 500 << 40;
        QTest::newRow("current view, all read") << false << true << 15000 << 200;
        QTest::newRow("another view, all read") << false << false << 15000 << 40;
    }

    void TheCadenceFollowsWhatIsMissing()
    {
        QFETCH(bool, pending);
        QFETCH(bool, current);
        QFETCH(int, interval);
        QFETCH(int, budget);
        QCOMPARE(TFolderUpdater::NextInterval(pending, current), interval);
        QCOMPARE(TFolderUpdater::Budget(current), budget);
    }

    void NewPicturesGetTheirDimensionsSoon()
    {
        QVERIFY(F->WritePicture("0.bmp"));
        QVERIFY(F->Open("0.bmp"));
        TFolderUpdater& updater = F->View->Updater();
        QTRY_COMPARE(updater.FolderUpdateTimer.interval(), TFolderUpdater::IdleMs);
        QVERIFY(F->WritePicture("1.bmp", {5, 7}));
        // Well before the next idle tick.
        QTRY_COMPARE_WITH_TIMEOUT(Dimensions("1.bmp"), QString("5 x 7"), 5000);
    }

    void AJpegWhoseExifThumbnailHasTheWrongProportionsIsRepaired()
    {
        // A portrait picture with a landscape thumbnail, as a rotation that left it alone makes.
        const QString path = F->Dir.filePath("turned.jpg");
        QVERIFY(SavePicture(path, TPicture{Ramp(120, 160), {}}));
        QVERIFY(WriteExifThumbnail(path, Ramp(160, 120)));
        TIOParams before;
        QVERIFY(ReadPictureHeader(path, before));
        QVERIFY(!ExifThumbnailFits(before));
        // The repair changes no pixel: the photo keeps the time it was taken or last edited.
        const timespec taken[2] = {{978307200, 123456789}, {978307200, 123456789}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), taken, 0), 0);

        QVERIFY(F->Open("turned.jpg"));
        QTRY_COMPARE(Dimensions("turned.jpg"), QString("120 x 160"));
        QVERIFY(F->Host.StatusTexts.contains("Updating EXIF Thumbnail for turned.jpg..."));
        QTRY_COMPARE(F->Host.StatusText, QString());
        TIOParams after;
        QVERIFY(ReadPictureHeader(path, after));
        QVERIFY(ExifThumbnailFits(after));
        QCOMPARE(after.ExifThumbnailSize, QSize(120, 160));
        struct stat repaired {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &repaired), 0);
        QCOMPARE(repaired.st_mtim.tv_sec, taken[1].tv_sec);
        QCOMPARE(repaired.st_mtim.tv_nsec, taken[1].tv_nsec);
    }

    // A camera photo's dimensions are given as it is shown, upright, and the file is left alone:
    // its EXIF thumbnail, stored on its side like the photo, fits it.
    void TaggedPhotosShowUprightDimensions()
    {
        const QByteArray portrait = CameraJpeg(Scene(240, 320), 6);
        QVERIFY(F->WriteBytes("portrait \xE9.jpg", portrait));
        QVERIFY(F->WriteBytes("upside down.jpg", CameraJpeg(Scene(320, 240), 3)));
        QVERIFY(F->WriteBytes("left.jpg", CameraJpeg(Scene(240, 320), 8)));
        QVERIFY(F->Open("left.jpg"));
        QTRY_COMPARE(Dimensions(DecodeFileName("portrait \xE9.jpg")), QString("240 x 320"));
        QTRY_VERIFY(!F->View->Updater().Details().DetailsPending());
        QCOMPARE(Dimensions("left.jpg"), QString("240 x 320"));
        QCOMPARE(Dimensions("upside down.jpg"), QString("320 x 240"));
        QVERIFY(!F->Host.StatusTexts.contains("Updating EXIF Thumbnail for left.jpg..."));
        QCOMPARE(ReadFileBytes(DecodeFileName(F->PathBytes("portrait \xE9.jpg"))), portrait);
    }
};

QTEST_MAIN(TestDetailsReader)
#include "tst_detailsreader.moc"
