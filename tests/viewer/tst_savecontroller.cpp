/*
 * Tests how edited pictures are saved from the viewer window. It covers the silent or asked save
 * when leaving a rotated picture, Save As, pictures from the web, pasting new images from the
 * clipboard, and failures that must keep both the file on disk and the edits in the viewer. init
 * gives each test a fresh TFolderWindow, and cleanup drops it and clears the clipboard. Answers
 * are queued on the scripted prompter in the order the questions will come, and the questions it
 * recorded are checked afterwards. Pictures are written into a folder under the window's root,
 * opened as a tab, and edited by rotating them a quarter turn.
 */
#include "core/nativefilename.h"
#include "dialogs/saveasform.h"
#include "imaging/imageio.h"
#include "imaging/saveimage.h"
#include "support/filesizelimit.h"
#include "support/photofixture.h"
#include "support/scriptedprompter.h"
#include "support/testpictures.h"
#include "viewer/editcontroller.h"
#include "viewer/fakefolderview.h"
#include "viewer/folderwindow.h"
#include "viewer/mainowform.h"
#include "viewer/saveasanswer.h"
#include "viewer/savecontroller.h"
#include "widgets/imageview.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using namespace orv;

namespace {

// Reads only the picture header. It returns an empty QSize when the file cannot be read, so a
// comparison fails instead of passing by chance.
QSize FileSize(const QString& path)
{
    TIOParams params;
    return ReadPictureHeader(path, params) ? QSize(params.Width, params.Height) : QSize();
}

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& path)
{
    QFile file;
    return OpenFileForReading(file, path) ? file.readAll() : QByteArray();
}

// Key clicks go to the focused widget when it belongs to this window, otherwise to the window
// itself.
QWidget* KeyTarget(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : window;
}

} // namespace

class TestSaveController : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderWindow> W;
    // FForm points into W, so it must be reset whenever W is replaced, as init and the animation
    // test do.
    TMainOWForm* FForm = nullptr;
    QString FFolder;

    TScriptedPrompter& Prompter() { return *W->Prompter; }
    TSaveController& Saver() { return FForm->Saver(); }
    QString Path(const QString& name) const { return FFolder + QLatin1Char('/') + name; }

    // A folder of JPEG pictures of the given sizes, opened as a tab, with the first one shown.
    void OpenPictures(const QList<std::pair<QString, QSize>>& pictures)
    {
        FFolder = W->Root.filePath("pictures");
        QDir().mkpath(FFolder);
        for (const auto& [name, size] : pictures) {
            // .ico files are written through Qt's ICO writer and serve as the format the viewer
            // cannot save. Every other name becomes a JPEG made by MakePhoto.
            const TImageStatus saved = name.endsWith(".ico", Qt::CaseInsensitive)
                                           ? (Ramp(size.width(), size.height()).save(Path(name), "ICO")
                                                  ? TImageStatus::Ok()
                                                  : TImageStatus::Failed("no icon"))
                                           : MakePhoto(Path(name), size);
            QVERIFY2(saved, qPrintable(saved.ErrorText()));
        }
        QVERIFY(W->OpenFolder(FFolder));
        W->Current()->SelectAndShow(pictures.first().first);
        // QTRY_COMPARE waits, because the chosen picture may not be shown by the time
        // SelectAndShow returns.
        QTRY_COMPARE(FForm->State().FCurrentName, pictures.first().first);
        QVERIFY(FForm->IsPictureLoaded());
    }

    void Rotate()
    {
        // The rotation is a quarter turn. The wait lasts until the editor is no longer busy, up to
        // 20 seconds, and only then is the picture expected to be modified.
        FForm->Editor().RotatePicture(-90);
        QVERIFY(QTest::qWaitFor([this] { return !FForm->Editor().IsBusy(); }, 20000));
        QVERIFY(FForm->IsModified());
    }

    QAction* Item(const char* name) { return Saver().Item(QLatin1String(name)); }

private slots:
    void init()
    {
        W = std::make_unique<TFolderWindow>();
        FForm = W->Form.get();
    }

    void cleanup()
    {
        W.reset();
        // Clearing the clipboard keeps one test's image from enabling NewFromClipboard in the
        // next; TwoPastesNameNewImagesInTurn checks first that the action is disabled.
        QApplication::clipboard()->clear();
    }

    void RotatedPictureLeftWithNext_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("silent");
        // The rows differ only in the size of the rotated picture, and that alone decides whether
        // leaving it saves silently or asks.
        QTest::newRow("1000 x 800 is saved silently") << QSize(1000, 800) << true;
        QTest::newRow("300 x 1000 asks") << QSize(300, 1000) << false;
    }

    void RotatedPictureLeftWithNext()
    {
        QFETCH(QSize, size);
        QFETCH(bool, silent);
        OpenPictures({{"a.jpg", size}, {"b.jpg", QSize(40, 30)}});
        Rotate();
        if (!silent)
            Prompter().QueueAnswer(TModalResult::Abort); // "Discard Changes"
        FForm->ShowNextPicture();
        QTRY_COMPARE(FForm->State().FCurrentName, QStringLiteral("b.jpg"));
        QCOMPARE(Prompter().Questions().size(), silent ? 0 : 1);
        if (!silent)
            QCOMPARE(Prompter().Questions().first().Save, TSavePrompt::SaveChanges);
        // A silent save writes the turned picture, so 1000 x 800 becomes 800 x 1000. After
        // "Discard Changes" the file keeps its size.
        QCOMPARE(FileSize(Path("a.jpg")), silent ? size.transposed() : size);
        QVERIFY(!Prompter().AskedUnexpectedly());
    }

    // A format that cannot be written (like .psd): "Save" leads to Save As, proposing a JPEG or
    // a bitmap; cancelling it keeps the edited picture.
    void RotatedReadOnlyFormatLeadsToSaveAs()
    {
        OpenPictures({{"mark.ico", QSize(64, 48)}, {"b.jpg", QSize(40, 30)}});
        Rotate();
        Prompter().QueueAnswer(TModalResult::Ok); // "Save"
        QString proposed;
        AnswerSaveAs([&](TSaveAsForm& form) {
            proposed = form.CmbFileName->currentText();
            form.BtnCancel->click();
        });
        FForm->ShowNextPicture();
        // The proposed name swaps the extension and becomes a bitmap.
        QCOMPARE(proposed, QStringLiteral("mark.bmp"));
        // Cancelling Save As also cancels moving on: the viewer stays on mark.ico with its edits,
        // and the file on disk is untouched.
        QCOMPARE(FForm->State().FCurrentName, QStringLiteral("mark.ico"));
        QVERIFY(FForm->IsModified());
        QCOMPARE(FileSize(Path("mark.ico")), QSize(64, 48));
    }

    void DiscardedEditsAreLostWithoutAnotherQuestion()
    {
        OpenPictures({{"a.jpg", QSize(40, 30)}, {"b.jpg", QSize(40, 30)}});
        const QByteArray before = ReadAll(Path("a.jpg"));
        Rotate();
        Prompter().QueueAnswer(TModalResult::Abort); // "Discard Changes"
        FForm->ShowNextPicture();
        QTRY_COMPARE(FForm->State().FCurrentName, QStringLiteral("b.jpg"));
        FForm->ShowPreviousPicture();
        QTRY_COMPARE(FForm->State().FCurrentName, QStringLiteral("a.jpg"));
        // Coming back loads a.jpg from disk at its original size, so the discarded turn is gone.
        // Only one question was asked in all.
        QCOMPARE(FForm->ImageEnView1->ImageSize(), QSize(40, 30));
        QVERIFY(!FForm->IsModified());
        QCOMPARE(Prompter().Questions().size(), 1);
        QCOMPARE(ReadAll(Path("a.jpg")), before);
    }

    void WebPictureAsksItsOwnQuestion()
    {
        FFolder = W->Root.filePath("downloads");
        QDir().mkpath(FFolder);
        QVERIFY(SavePicture(Path("w.jpg"), TPicture{Ramp(500, 400), {}}));
        TFakeFolderView web(FFolder, {"w.jpg"});
        // Marking the fake view as Web makes the form ask the web-picture question instead of
        // saving silently.
        web.Web = true;
        FForm->ShowPicture(&web, "w.jpg");
        Rotate();
        Prompter().QueueAnswer(TModalResult::Cancel); // "No"
        QVERIFY(FForm->CheckSaveChanges());
        QCOMPARE(Prompter().Questions().size(), 1);
        QCOMPARE(Prompter().Questions().first().Save, TSavePrompt::SaveWebImage);
        QVERIFY(FForm->CheckSaveChanges()); // declined: no second question
        QCOMPARE(Prompter().Questions().size(), 1);
        QCOMPARE(FileSize(Path("w.jpg")), QSize(500, 400)); // never saved silently
        // The viewer is cleared before web goes out of scope, since the picture was shown through
        // &web.
        FForm->ClearViewer();
    }

    void SaveAsWithoutOpeningKeepsTheEditedPicture()
    {
        OpenPictures({{"a.jpg", QSize(40, 30)}, {"b.jpg", QSize(40, 30)}});
        Rotate();
        // A copy of the edited image is taken, so it can be compared after the save.
        const QImage edited = FForm->ImageEnView1->Image();
        QString proposed;
        AnswerSaveAs([&](TSaveAsForm& form) {
            proposed = form.CmbFileName->currentText();
            SaveAsNamed(form, "a copy.jpg", false);
        });
        Item("SaveAs")->trigger();
        QCOMPARE(proposed, QStringLiteral("a.jpg"));
        // The copy holds the turned picture at 30 x 40, while a.jpg keeps 40 x 30 on disk. The
        // viewer stays on a.jpg with its edits and its tab.
        QCOMPARE(FileSize(Path("a copy.jpg")), QSize(30, 40));
        QCOMPARE(FileSize(Path("a.jpg")), QSize(40, 30));
        QCOMPARE(FForm->State().FCurrentName, QStringLiteral("a.jpg"));
        QCOMPARE(FForm->ImageEnView1->Image(), edited);
        QVERIFY(FForm->IsModified());
        // The new file appears in the tab's model, which may happen a little later.
        QTRY_VERIFY(W->Current()->Model().IndexOfName("a copy.jpg") >= 0);
        QCOMPARE(FForm->State().FCurrentFolderView, W->Current()->Ops());
        QVERIFY(!Prompter().AskedUnexpectedly());
    }

    void SaveAsAppendsTheExtensionInLowerCase()
    {
        OpenPictures({{"Photo.JPG", QSize(40, 30)}});
        Rotate();
        AnswerSaveAs([](TSaveAsForm& form) { SaveAsNamed(form, "Renamed", true); });
        Item("SaveAs")->trigger();
        // The extension added to a bare name is the lower-case one, even though the source was
        // Photo.JPG.
        QVERIFY(NativeFileExists(Path("Renamed.jpg")));
        QVERIFY(!NativeFileExists(Path("Renamed.JPG")));
        QCOMPARE(FileSize(Path("Renamed.jpg")), QSize(30, 40));
        // Unlike a copy saved under another name, this save switches the viewer to the new file
        // and clears the modified state.
        QTRY_COMPARE(FForm->State().FCurrentName, QStringLiteral("Renamed.jpg"));
        QVERIFY(!FForm->IsModified());
    }

    void TwoPastesNameNewImagesInTurn()
    {
        QVERIFY(!Item("NewFromClipboard")->isEnabled());
        QApplication::clipboard()->setImage(Flat(20, 10, qRgb(200, 10, 10)));
        QVERIFY(Item("NewFromClipboard")->isEnabled());
        Item("NewFromClipboard")->trigger();
        // A pasted picture is named new_image1.bmp, with no folder, no folder view, and the
        // modified state set.
        QCOMPARE(FForm->State().FCurrentName, QStringLiteral("new_image1.bmp"));
        QCOMPARE(FForm->State().FCurrentPath, QStringLiteral("new_image1.bmp"));
        QVERIFY(FForm->IsNewImage());
        QVERIFY(FForm->IsModified());
        QVERIFY(!FForm->State().FCurrentFolderView);
        QCOMPARE(FForm->ImageEnView1->ImageSize(), QSize(20, 10));
        QVERIFY(FForm->LblToOpen->isHidden());

        // A second paste first asks to save the new image. "No" lets it go on, and the counter
        // makes the next one new_image2.bmp.
        Prompter().QueueAnswer(TModalResult::Cancel); // "No" to "Save new image before continuing?"
        Item("NewFromClipboard")->trigger();
        QCOMPARE(Prompter().Questions().size(), 1);
        QCOMPARE(Prompter().Questions().first().Save, TSavePrompt::SaveNewImage);
        QCOMPARE(FForm->State().FCurrentName, QStringLiteral("new_image2.bmp"));
        QCOMPARE(Saver().NewImageCount(), 2);
    }

    void CopiedPictureComesBackAsANewImage()
    {
        OpenPictures({{"a.jpg", QSize(40, 30)}});
        Item("CopyToClipboard")->trigger();
        const QImage copied = QApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(40, 30));
        Item("NewFromClipboard")->trigger();
        QCOMPARE(FForm->State().FCurrentName, QStringLiteral("new_image1.bmp"));
        // Both images are converted to RGB32, so the pixels are compared even if the clipboard
        // hands back another format.
        QCOMPARE(FForm->ImageEnView1->Image().convertToFormat(QImage::Format_RGB32),
                 copied.convertToFormat(QImage::Format_RGB32));
    }

    void FailedSaveAsKeepsOriginalAndEdits()
    {
        OpenPictures({{"a.jpg", QSize(40, 30)}});
        const QByteArray before = ReadAll(Path("a.jpg"));
        // A folder named blocked.jpg makes creating that file fail.
        QVERIFY(QDir().mkdir(Path("blocked.jpg"))); // a directory in the way of the file
        Rotate();
        // The answers are used in order: first the replace question, then the error box.
        Prompter().QueueAnswer(TModalResult::Yes); // "already exists! ... replace it?"
        Prompter().QueueAnswer(TModalResult::Ok);  // the error box
        AnswerSaveAs([](TSaveAsForm& form) { SaveAsNamed(form, "blocked.jpg", true); });
        // SavePictureAs returns false when the write fails.
        QVERIFY(!FForm->Saver().SavePictureAs(false));
        QCOMPARE(Prompter().Questions().size(), 2);
        QCOMPARE(Prompter().Questions().last().DialogType, TMsgDlgType::Error);
        QVERIFY(Prompter().Questions().last().Message.startsWith("Cannot create " + Path("blocked.jpg")));
        QVERIFY(FForm->IsModified());
        QCOMPARE(FForm->State().FCurrentName, QStringLiteral("a.jpg"));
        QCOMPARE(ReadAll(Path("a.jpg")), before);
        QVERIFY(NativeIsFolder(Path("blocked.jpg")));
    }

    // A full disk during the silent save: the error box, and the user stays with the edits.
    void FullDiskKeepsOriginalAndEdits()
    {
        OpenPictures({{"a.jpg", QSize(1000, 800)}, {"b.jpg", QSize(40, 30)}});
        const QByteArray before = ReadAll(Path("a.jpg"));
        Rotate();
        Prompter().QueueAnswer(TModalResult::Ok); // the error box
        {
            // The limit lasts only for this block and allows half the original file's size, so the
            // silent save on leaving the picture fails partway.
            TFileSizeLimit full(rlim_t(before.size() / 2));
            FForm->ShowNextPicture();
        }
        QCOMPARE(Prompter().Questions().size(), 1);
        QCOMPARE(Prompter().Questions().first().DialogType, TMsgDlgType::Error);
        QCOMPARE(FForm->State().FCurrentName, QStringLiteral("a.jpg"));
        QVERIFY(FForm->IsModified());
        QCOMPARE(ReadAll(Path("a.jpg")), before);
        // Save stays enabled, so the user can try again.
        QVERIFY(Item("Save")->isEnabled());
    }

    void CtrlRThenCtrlSSavesTheTurnedPhotoWithItsExif()
    {
        OpenPictures({{"photo.jpg", QSize(1000, 800)}});
        FForm->activateWindow();
        // Ctrl+R turns the picture and Ctrl+S saves it.
        QTest::keyClick(KeyTarget(FForm), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([this] { return !FForm->Editor().IsBusy(); }, 20000));
        QVERIFY(FForm->IsModified());
        QVERIFY(Item("Save")->isEnabled());
        QTest::keyClick(KeyTarget(FForm), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!FForm->IsModified());
        QVERIFY(!FForm->windowTitle().endsWith(QLatin1Char('*')));
        QVERIFY(!Item("Save")->isEnabled());
        QVERIFY(!FForm->IsSlideShowRunning());
        TPicture saved;
        QVERIFY(LoadPicture(Path("photo.jpg"), 0, saved));
        // 1000 x 800 saved turned reads back as 800 x 1000. The camera make and the one IPTC entry
        // survive, and PixelXDimension now gives the new width, 800.
        QCOMPARE(saved.Image.size(), QSize(800, 1000));
        QCOMPARE(saved.Params.Exif.value("Exif.Image.Make"), QStringLiteral("Kestrine Optics"));
        QCOMPARE(saved.Params.Exif.value("Exif.Photo.PixelXDimension"), QStringLiteral("800"));
        QCOMPARE(saved.Params.Iptc.size(), 1);
        QCOMPARE(Prompter().Questions().size(), 0);
    }

    void TurnedAnimationIsSavedTurnedOnEveryFrame()
    {
        // The window made by init is replaced by one whose settings store AnimateGif as "False".
        // FForm must follow it.
        W = std::make_unique<TFolderWindow>([](TSettingsStore& settings) { settings.WriteSetting("AnimateGif", "False"); });
        FForm = W->Form.get();
        FFolder = W->Root.filePath("animation");
        QDir().mkpath(FFolder);
        TFrameList frames;
        for (int i = 0; i < 3; ++i) {
            QImage screen(200, 100, QImage::Format_RGB32);
            screen.fill(qRgb(250, 250, 250));
            screen.setPixel(i, 0, qRgb(200, 0, 0)); // each frame its own mark, near the top left
            TPicture frame{screen, {}};
            // The frames get delays of 10, 20 and 30, a loop count of 3 and disposal 1, so each
            // can be checked after the save.
            frame.Params.FrameDelay = 10 * (i + 1);
            frame.Params.GifLoopCount = 3;
            frame.Params.GifDisposal = 1;
            frames << frame;
        }
        QVERIFY(SaveImageAs(Path("a.gif"), frames.first(), &frames, false, 80, false));
        QVERIFY(W->OpenFolder(FFolder));
        W->Current()->SelectAndShow("a.gif");
        QTRY_COMPARE(FForm->State().FCurrentName, QStringLiteral("a.gif"));
        // The test waits until all three frames are loaded before turning.
        QTRY_COMPARE(FForm->Frames().Frames().size(), 3);
        FForm->activateWindow();
        // Here the keys go to the window handle rather than to a widget.
        QTest::keyClick(FForm->windowHandle(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([this] { return !FForm->Editor().IsBusy(); }, 20000));
        QTest::keyClick(FForm->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!FForm->IsModified());

        TFrameList saved;
        QVERIFY(LoadFrames(Path("a.gif"), saved));
        QCOMPARE(saved.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Each 200 x 100 frame comes back as 100 x 200 with its own delay, loop count and
            // disposal.
            QCOMPARE(saved[i].Image.size(), QSize(100, 200));
            QCOMPARE(saved[i].Params.FrameDelay, 10 * (i + 1));
            QCOMPARE(saved[i].Params.GifLoopCount, 3);
            QCOMPARE(saved[i].Params.GifDisposal, 1);
            // A quarter turn clockwise takes (i, 0) of a picture 100 high to (99, i).
            QCOMPARE(QColor(saved[i].Image.pixel(99, i)).red(), 200);
        }
    }
};

QTEST_MAIN(TestSaveController)
#include "tst_savecontroller.moc"
