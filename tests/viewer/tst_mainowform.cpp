/*
 * Tests the main form on its own, without real folder tabs. Each test gets a fresh form, shown at
 * 800x600 and built on a settings hive and a scripted prompter. Pictures are written into one
 * temporary folder shared by the whole run and handed to the form through a fake folder view that
 * lists the names it should know. The prompter answers dialogs from a queue filled beforehand and
 * records every question, so a test checks both the choices taken and the words shown.
 */
#include "core/nativefilename.h"
#include "core/settingsstore.h"
#include "imaging/imageio.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"
#include "viewer/fakefolderview.h"
#include "viewer/mainowform.h"
#include "widgets/imageview.h"

#include <QtTest>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>
#include <cstring>

using namespace orv;

class TestMainOWForm : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    // Members are destroyed in reverse order of declaration, so the form goes before the prompter
    // and settings it is built from, and the settings before their hives.
    std::unique_ptr<TRegistryHives> FHives;
    std::unique_ptr<TSettingsStore> FSettings;
    std::unique_ptr<TScriptedPrompter> FPrompter;
    std::unique_ptr<TMainOWForm> FForm;

    // Fills the whole picture with one colour. On a failed save it only warns and still returns
    // the path, so the failure shows later, where the form tries to load the file.
    QString MakePicture(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(qRgb(10, 120, 200));
        const QString path = FFolder.filePath(name);
        const TImageStatus saved = SavePicture(path, TPicture{image, {}});
        if (!saved)
            qWarning() << saved.ErrorText();
        return path;
    }

private slots:
    // The temporary folder lives as long as the test object, so the config folder made here is the
    // same for every test in the run.
    void init()
    {
        FHives = std::make_unique<TRegistryHives>(FFolder.filePath("config"));
        FSettings = std::make_unique<TSettingsStore>(*FHives);
        FPrompter = std::make_unique<TScriptedPrompter>();
        FForm = std::make_unique<TMainOWForm>(*FSettings, *FPrompter, "/opt/orvella/OrvView4");
        FForm->resize(800, 600);
        FForm->show();
        // ShowPicture loads nothing while the hold is set (see HeldOrClosingWindowsShowNothing),
        // so the form is released before any test shows a picture.
        FForm->SetHoldPicture(false);
    }

    // Only the form is reset here; the next init replaces the prompter, settings and hives after
    // the old form that used them is gone.
    void cleanup() { FForm.reset(); }

    void StartsEmpty()
    {
        QCOMPARE(FForm->windowTitle(), QStringLiteral("Orvella by Kestrine"));
        QVERIFY(FForm->LblToOpen->isVisible());
        QCOMPARE(FForm->LblToOpen->text(), QStringLiteral("Press [Ctrl+O] or Click the Open Folder Button to Open an Image Folder"));
        QCOMPARE(FForm->OWDDEHelper->text(), QStringLiteral("/opt/orvella/OrvView4"));
    }

    void ShowsEveryWritablePictureAutoFitted_data()
    {
        QTest::addColumn<QString>("name");
        // One row per extension, each saving the same picture as "big" plus that extension, so
        // every format passes through SavePicture and back through the viewer.
        for (const char* ext : {".jpg", ".jpeg", ".png", ".bmp", ".ppm", ".pgm", ".pxm", ".gif", ".tif", ".tiff", ".pcx",
                                ".tga", ".targa", ".jp2", ".j2k", ".emf", ".wmf"})
            QTest::newRow(ext) << QStringLiteral("big") + QLatin1String(ext);
    }

    void ShowsEveryWritablePictureAutoFitted()
    {
        QFETCH(QString, name);
        // At 3000x1000 the picture is far larger than the 800x600 window, so fitting must zoom
        // below 100. It is the first of the fake view's two names, hence "(1 of 2)".
        const QString path = MakePicture(name, QSize(3000, 1000));
        TFakeFolderView folder(FFolder.path(), {name, "other.bmp"});
        FForm->ShowPicture(&folder, name);
        QVERIFY(FForm->IsPictureLoaded());
        QVERIFY(!FForm->LblToOpen->isVisible());
        QCOMPARE(FForm->windowTitle(), "Orvella - " + path);
        QVERIFY(FForm->ImageEnView1->Zoom() < 100); // shrunk to the viewer
        QCOMPARE(FForm->StatusPanel1->text(), name + " (3000x1000) (1 of 2) (1 Image Selected)");
    }

    void AnimatedGifAnimatesOrPages()
    {
        TFrameList frames;
        for (const QColor color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(color);
            TPicture frame{image, {}};
            frame.Params.FrameDelay = 0; // the fastest the timer goes: 50 ms
            frames << frame;
        }
        QVERIFY(SaveFrames(FFolder.filePath("anim.gif"), frames));
        TFakeFolderView folder(FFolder.path(), {"anim.gif"});

        // With animation off the frames are pages: the status gives the page and ShowNextPage
        // steps to the second, green frame.
        FForm->SetAnimateGif(false);
        FForm->ShowPicture(&folder, "anim.gif");
        QCOMPARE(FForm->Frames().Frames().size(), 3);
        QVERIFY(FForm->StatusPanel1->text().contains(" (Page 1 of 3)"));
        QVERIFY(FForm->Display().ShowNextPage());
        QVERIFY(FForm->StatusPanel1->text().contains(" (Page 2 of 3)"));
        QCOMPARE(QColor(FForm->ImageEnView1->Image().pixel(5, 5)), QColor(Qt::green));

        FForm->SetAnimateGif(true);
        FForm->ShowPicture(&folder, "anim.gif");
        QVERIFY(FForm->Frames().TimerActive());
        QCOMPARE(FForm->Frames().GifAniTimer.interval(), 50);
        QVERIFY(!FForm->Display().ShowNextPage()); // page steps wait while it animates
        QTRY_VERIFY(FForm->Frames().Animating());
        QVERIFY(FForm->StatusPanel1->text().contains(" (Animated)"));
    }

    void HeldOrClosingWindowsShowNothing()
    {
        MakePicture("a.bmp", QSize(10, 10));
        TFakeFolderView folder(FFolder.path(), {"a.bmp"});
        FForm->SetHoldPicture(true);
        FForm->ShowPicture(&folder, "a.bmp");
        QVERIFY(!FForm->IsPictureLoaded());
    }

    void EmptyFolderClearsTheViewer()
    {
        TFakeFolderView folder(FFolder.path(), {});
        // An empty listing with nothing selected. The title falls back to the folder path and the
        // status counts zero images.
        folder.Selected = 0;
        FForm->ShowPicture(&folder, QString());
        QVERIFY(!FForm->IsPictureLoaded());
        QCOMPARE(FForm->StatusPanel1->text(), QStringLiteral("0 Images in Current Folder (0 Images Selected)"));
        QCOMPARE(FForm->windowTitle(), "Orvella - " + FFolder.path());
    }

    void MissingFileOffersDeleteAfterAConfirmation_data()
    {
        QTest::addColumn<bool>("web");
        QTest::addColumn<int>("confirm");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("deleted");
        const QString toTrash = "Move \"gone.bmp\" to the trash?";
        // The rows differ in the second answer, to the confirmation. A web folder asks for
        // permanent deletion instead of the trash. A DeleteError makes the fake view fail the
        // delete, which adds an error message.
        QTest::newRow("to the trash") << false << int(TModalResult::Yes) << "" << toTrash << true;
        QTest::newRow("changed mind") << false << int(TModalResult::No) << "" << toTrash << false;
        QTest::newRow("web download") << true << int(TModalResult::Yes) << "" << "Delete \"gone.bmp\" permanently?" << true;
        QTest::newRow("cannot delete") << false << int(TModalResult::Yes) << "Read-only file system" << toTrash << false;
    }

    void MissingFileOffersDeleteAfterAConfirmation()
    {
        QFETCH(bool, web);
        QFETCH(int, confirm);
        QFETCH(QString, failure);
        QFETCH(QString, question);
        QFETCH(bool, deleted);
        MakePicture("keep.bmp", QSize(10, 10));
        TFakeFolderView folder(FFolder.path(), {"gone.bmp", "keep.bmp"});
        folder.Web = web;
        folder.DeleteError = failure;
        // Answers are taken in order: the first goes to the error report, the second to the
        // confirmation, and the optional third dismisses the failure message, so two or three
        // questions are expected.
        FPrompter->QueueAnswer(TModalResult::Ok); // "Delete"
        FPrompter->QueueAnswer(TModalResult(confirm));
        if (!failure.isEmpty())
            FPrompter->QueueAnswer(TModalResult::Ok);
        FForm->ShowPicture(&folder, "gone.bmp");
        QCOMPARE(FPrompter->Questions().size(), failure.isEmpty() ? 2 : 3);
        const TErrorReport report = FPrompter->Questions()[0].Error;
        QCOMPARE(report.Title, QStringLiteral("File Error"));
        QCOMPARE(report.Text, QStringLiteral("The following error occured while attempting to open \"gone.bmp\":"));
        QCOMPARE(report.Detail, "File \"" + FFolder.filePath("gone.bmp") + "\" Does Not Exist");
        QCOMPARE(report.OkCaption, QStringLiteral("Delete"));
        QCOMPARE(report.CancelCaption, QStringLiteral("Ignore"));
        QVERIFY(report.CancelIsDefault); // Enter keeps the file
        QCOMPARE(FPrompter->Questions()[1].Message, question);
        QCOMPARE(FPrompter->Questions()[1].DialogType, TMsgDlgType::Confirmation);
        if (!failure.isEmpty())
            QCOMPARE(FPrompter->Questions()[2].Message, "\"gone.bmp\" could not be deleted: " + failure);
        QCOMPARE(folder.Deleted, deleted ? QStringList({"gone.bmp"}) : QStringList());
        QVERIFY(!FForm->IsPictureLoaded());
        QVERIFY(FForm->LblToOpen->isVisible());
    }

    void PictureNamedInBytesThatAreNotUtf8Opens()
    {
        // The byte 0xFF is not valid UTF-8. The file is renamed by raw bytes through the C
        // library, and the form receives the name as DecodeFileName maps those bytes.
        const QByteArray raw = QFile::encodeName(FFolder.path()) + "/a\xff.bmp";
        QVERIFY(::rename(QFile::encodeName(MakePicture("plain.bmp", QSize(12, 9))).constData(), raw.constData()) == 0);
        const QString name = DecodeFileName("a\xff.bmp");
        TFakeFolderView folder(FFolder.path(), {name});
        FForm->ShowPicture(&folder, name);
        QVERIFY(FPrompter->Questions().isEmpty());
        QVERIFY(FForm->IsPictureLoaded());
        QCOMPARE(FForm->ImageEnView1->Image().size(), QSize(12, 9));
        // Reloading opens the file again by the same name, so it must succeed a second time
        // without a question.
        FForm->ReloadPicture();
        QVERIFY(FPrompter->Questions().isEmpty());
        QVERIFY(FForm->IsPictureLoaded());
        // Removed by the same bytes it was created with.
        QVERIFY(std::remove(raw.constData()) == 0);
    }

    void UnreadableFileIsKeptOnIgnore()
    {
        const QString path = FFolder.filePath("broken.bmp");
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // It begins like a bitmap, so it is read as one and decoding fails. The queued "Ignore"
        // then must leave both the file and the fake view's deleted list untouched.
        broken.write("BM this is no bitmap");
        broken.close();
        TFakeFolderView folder(FFolder.path(), {"broken.bmp"});
        FPrompter->QueueAnswer(TModalResult::Cancel); // "Ignore"
        FForm->ShowPicture(&folder, "broken.bmp");
        QVERIFY(!FPrompter->Questions()[0].Error.Detail.isEmpty());
        QVERIFY(folder.Deleted.isEmpty());
        QVERIFY(QFile::exists(path));
        QVERIFY(!FForm->IsPictureLoaded());
    }

    void VanishedFolderOffersToCloseIt()
    {
        // The folder itself does not exist, so the form reports a vanished folder rather than a
        // missing file. The queued Ok chooses "Close Folder", which the fake view records in
        // Closed.
        TFakeFolderView folder(FFolder.filePath("no-such-folder"), {"a.bmp"});
        FPrompter->QueueAnswer(TModalResult::Ok); // "Close Folder"
        FForm->ShowPicture(&folder, "a.bmp");
        const TErrorReport report = FPrompter->Questions()[0].Error;
        QCOMPARE(report.Title, QStringLiteral("Error"));
        QCOMPARE(report.Text, QStringLiteral("The Image Folder you have open has either been deleted, moved, or renamed."));
        QCOMPARE(report.OkCaption, QStringLiteral("Close Folder"));
        QVERIFY(folder.Closed);
    }

    void PointerCoordinatesStayInsideThePicture()
    {
        MakePicture("p.bmp", QSize(40, 30));
        TFakeFolderView folder(FFolder.path(), {"p.bmp"});
        FForm->ShowPicture(&folder, "p.bmp");
        // A point a quarter pixel inside the last pixel, mapped to view coordinates. The status
        // truncates it to (x:39,y:29), the largest coordinates a 40x30 picture has.
        const QPointF lastPixel = FForm->ImageEnView1->BitmapToView(QPointF(39.25, 29.25));
        QTest::mouseMove(FForm->ImageEnView1->viewport(), lastPixel.toPoint());
        QTRY_COMPARE(FForm->StatusPanel0->text(), QStringLiteral("(x:39,y:29)"));
        QTest::mouseMove(FForm->ImageEnView1->viewport(), QPoint(2, 2)); // the background beside it
        QTRY_COMPARE(FForm->StatusPanel0->text(), QString());
    }

    void ClosingWithUnwritableSettingsTellsOnceAndCloses()
    {
        // A folder where the hive's lock file goes: no write can succeed, not even as root.
        QFile::remove(FHives->Folder() + "/HKEY_CURRENT_USER.reg.lock");
        // With a folder at the lock file's name, the write fails with EISDIR, whose system text
        // must end the message.
        QVERIFY(QDir().mkpath(FHives->Folder() + "/HKEY_CURRENT_USER.reg.lock"));
        FPrompter->QueueAnswer(TModalResult::Ok);
        // Closing still succeeds after the failed save, and the error is asked exactly once.
        QVERIFY(FForm->close());
        QVERIFY(!FForm->isVisible());
        QCOMPARE(FPrompter->Questions().size(), 1);
        const TScriptedPrompter::TQuestion& told = FPrompter->Questions()[0];
        QCOMPARE(told.DialogType, TMsgDlgType::Error);
        QVERIFY2(told.Message.startsWith("The settings could not be saved in \"" + FHives->Folder() + "\": "),
                 qPrintable(told.Message));
        QVERIFY(told.Message.endsWith(QString::fromLocal8Bit(std::strerror(EISDIR))));
        // The config folder is shared by later tests, so the blocking folder is removed again.
        QVERIFY(QDir(FHives->Folder() + "/HKEY_CURRENT_USER.reg.lock").removeRecursively());
    }
};

QTEST_MAIN(TestMainOWForm)
#include "tst_mainowform.moc"
