/*
 * Checks, through the folder view fixture, the dimensions the folder model gives for three tagged
 * camera JPEGs and that reading them leaves the file unchanged. Each test gets a fresh fixture
 * from init; cleanup fails it when the prompter was asked something unexpectedly.
 */
#include "core/nativefilename.h"
#include "folders/detailsreader.h"
#include "folders/folderupdater.h"
#include "folders/folderviewfixture.h"
#include "support/camerafixture.h"

#include <QtTest>

using namespace orv;

// The Details column gives a camera photo's dimensions as it is shown, upright, and leaves the
// file alone: its EXIF thumbnail, stored on its side like the photo, fits it.
class TestDetailsOrientation : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderViewFixture> F;

    QString Dimensions(const QString& name) const
    {
        // An unlisted name gives a marker text, not an empty string, so a failure tells a missing
        // entry from one whose dimensions were never read.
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

    void TaggedPhotosShowUprightDimensions()
    {
        const QByteArray portrait = CameraJpeg(Scene(240, 320), 6);
        QVERIFY(F->WriteBytes("portrait \xE9.jpg", portrait));
        QVERIFY(F->WriteBytes("upside down.jpg", CameraJpeg(Scene(320, 240), 3)));
        QVERIFY(F->WriteBytes("left.jpg", CameraJpeg(Scene(240, 320), 8)));
        QVERIFY(F->Open("left.jpg"));
        QTRY_COMPARE(Dimensions(DecodeFileName("portrait \xE9.jpg")), QString("240 x 320"));
        // Waiting until no details are pending lets the plain comparisons below see final values.
        QTRY_VERIFY(!F->View->Updater().Details().DetailsPending());
        QCOMPARE(Dimensions("left.jpg"), QString("240 x 320"));
        QCOMPARE(Dimensions("upside down.jpg"), QString("320 x 240"));
        QVERIFY(!F->Host.StatusTexts.contains("Updating EXIF Thumbnail for left.jpg..."));
        QFile file;
        // Going through EncodeFileName and DecodeFileName opens the file by its exact bytes on
        // disk; comparing every byte shows the read did not rewrite it.
        QVERIFY(OpenFileForReading(file, DecodeFileName(EncodeFileName(F->Folder) + "/portrait \xE9.jpg")));
        QVERIFY(file.readAll() == portrait);
    }
};

QTEST_MAIN(TestDetailsOrientation)
#include "tst_detailsorientation.moc"
