#include "core/filereplace.h"
#include "core/nativefilename.h"
#include "dialogs/filepropertiesdlg.h"
#include "imaging/imageio.h"
#include "support/camerafixture.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"
#include "viewer/editcontroller.h"
#include "viewer/editmenus.h"
#include "viewer/filecommands.h"
#include "viewer/outputmenus.h"
#include "viewer/folderwindow.h"
#include "viewer/mainowform.h"
#include "viewer/picturestate.h"
#include "widgets/imageview.h"

#include <QAction>
#include <QtTest>

using namespace orv;

// A camera photo shown upright in the window, turned with Ctrl+R and saved with Ctrl+S or by
// browsing on: the file on disk is turned without loss, upright with tag 1, and keeps what the
// camera wrote.
class TestJpegTurnSave : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderWindow> W;
    TMainOWForm* FForm = nullptr;

    QWindow* Window() { return FForm->window()->windowHandle(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Window(), key, modifiers);
        QVERIFY(QTest::qWaitFor([this] { return !FForm->Editor().IsBusy(); }, 20000));
    }

    // Shows the camera photo of scene, tagged orientation, saved under name beside another picture.
    QString ShowPhoto(const QByteArray& name, const QImage& scene, int orientation, QByteArray& camera)
    {
        const QString folder = W->Root.filePath("photos");
        QDir().mkpath(folder);
        const QString path = DecodeFileName(EncodeFileName(folder) + '/' + name);
        camera = CameraJpeg(scene, orientation);
        if (!ReplaceFileContents(path, camera) || !SavePicture(folder + "/zz-next.jpg", TPicture{Scene(40, 30), {}}))
            return {};
        W->OpenFolder(folder);
        W->Current()->SelectAndShow(DecodeFileName(name));
        if (!QTest::qWaitFor([&] { return FForm->IsPictureLoaded() && FForm->State().FCurrentPath == path; }, 10000))
            return {};
        FForm->activateWindow();
        return QTest::qWaitForWindowActive(FForm) ? path : QString();
    }

private slots:
    void init()
    {
        W = std::make_unique<TFolderWindow>();
        FForm = W->Form.get();
    }

    void cleanup()
    {
        // Qt's own removal leaves names that are not UTF-8 behind.
        W->Form.reset();
        RemoveTreeByBytes(EncodeFileName(W->Root.filePath(QStringLiteral("photos"))));
        W.reset();
    }

    void TurnedPhotosAreSavedWithoutLoss_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QList<int>>("keys"); // Ctrl + letter
        QTest::addColumn<bool>("browse");     // saved silently by going to the next picture, else Ctrl+S
        QTest::addColumn<QStringList>("jpegtran");
        QTest::newRow("Ctrl+R, Ctrl+S") << QByteArray("p.jpg") << QList<int>{Qt::Key_R} << false
                                        << QStringList{"-rotate", "180"};
        QTest::newRow("Ctrl+R, Right") << QByteArray("p.jpg") << QList<int>{Qt::Key_R} << true
                                       << QStringList{"-rotate", "180"};
        QTest::newRow("Ctrl+R, Ctrl+R, Ctrl+Z, Ctrl+L, Ctrl+S, name not UTF-8")
            << QByteArray("h\xF6he \xFF.jpg") << QList<int>{Qt::Key_R, Qt::Key_R, Qt::Key_Z, Qt::Key_L} << false
            << QStringList{"-rotate", "90"};
    }

    void TurnedPhotosAreSavedWithoutLoss()
    {
        QFETCH(QByteArray, name);
        QFETCH(QList<int>, keys);
        QFETCH(bool, browse);
        QFETCH(QStringList, jpegtran);
        // A portrait, stored on its side as cameras do; big enough to be saved silently.
        const QImage scene = Scene(336, 448);
        QByteArray camera;
        const QString path = ShowPhoto(name, scene, 6, camera);
        QVERIFY(!path.isEmpty());
        QCOMPARE(FForm->ImageEnView1->ImageSize(), QSize(336, 448));

        for (const int key : keys)
            Key(Qt::Key(key), Qt::ControlModifier);
        QVERIFY(FForm->IsModified());
        if (browse) {
            Key(Qt::Key_Right);
            QTRY_COMPARE(FForm->State().FCurrentName, QStringLiteral("zz-next.jpg"));
        } else {
            Key(Qt::Key_S, Qt::ControlModifier);
            QTRY_VERIFY(!FForm->IsModified());
        }
        QVERIFY(W->Prompter->Questions().isEmpty());

        const QByteArray saved = ReadFileBytes(path);
        const TPicture ours = DecodeJpeg(saved), theirs = DecodeJpeg(Jpegtran(jpegtran, camera));
        QVERIFY(!theirs.Image.isNull());
        QCOMPARE(ours.Image, theirs.Image);
        const TCameraMetadata metadata = ReadCameraMetadata(saved);
        QCOMPARE(metadata.Orientation, 1);
        QCOMPARE(metadata.PixelDimensions, ours.Image.size());
        QVERIFY(metadata.Xmp.contains("tiff:Orientation='1'"));
        QVERIFY(metadata.Icc == CameraIcc());
        QCOMPARE(metadata.Comment, CameraComment());
        QVERIFY2(std::abs(saved.size() - camera.size()) < camera.size() / 20,
                 qPrintable(QStringLiteral("%1 bytes from %2").arg(saved.size()).arg(camera.size())));
        if (browse)
            return;
        // The saved file is the new start: turned and saved again, it is turned once more.
        Key(Qt::Key_R, Qt::ControlModifier);
        Key(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!FForm->IsModified());
        QCOMPARE(DecodeJpeg(ReadFileBytes(path)).Image, DecodeJpeg(Jpegtran({"-rotate", "90"}, saved)).Image);
    }

    // Any other edit than turns and flips, kept at save, has the picture encoded anew: at the
    // camera's quality, upright, with its metadata. Undone, it leaves the lossless save.
    void OtherEditsAreEncodedAtTheSourcesQuality_data()
    {
        QTest::addColumn<bool>("undone");
        QTest::newRow("negative kept") << false;
        QTest::newRow("negative undone") << true;
    }

    void OtherEditsAreEncodedAtTheSourcesQuality()
    {
        QFETCH(bool, undone);
        const QImage scene = Scene(336, 448);
        QByteArray camera;
        const QString path = ShowPhoto("n.jpg", scene, 6, camera);
        QVERIFY(!path.isEmpty());
        Key(Qt::Key_R, Qt::ControlModifier);
        FForm->EditMenus().Item(QStringLiteral("Negative"))->trigger();
        QVERIFY(QTest::qWaitFor([this] { return !FForm->Editor().IsBusy(); }, 20000));
        if (undone)
            Key(Qt::Key_Z, Qt::ControlModifier);
        Key(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!FForm->IsModified());

        const QByteArray saved = ReadFileBytes(path);
        const TPicture ours = DecodeJpeg(saved);
        QCOMPARE(ours.Params.Orientation, 1);
        QCOMPARE(ours.Image.size(), QSize(448, 336));
        QCOMPARE(ours.Params.JpegQuality, 90);
        const QImage expected = DecodeJpeg(Jpegtran({"-rotate", "180"}, camera)).Image;
        QCOMPARE(ours.Image == expected, undone);
        if (!undone) {
            const QRgb pixel = ours.Image.pixel(10, 10), plain = expected.pixel(10, 10);
            QVERIFY(std::abs(qRed(pixel) - (255 - qRed(plain))) < 12);
        }
        const TCameraMetadata metadata = ReadCameraMetadata(saved);
        QCOMPARE(metadata.Orientation, 1);
        QVERIFY(metadata.Icc == CameraIcc());
        QCOMPARE(metadata.Comment, CameraComment());
    }

    // File Properties, opened from the window's menu, gives the photo's dimensions as shown.
    void PropertiesGiveUprightDimensions()
    {
        QByteArray camera;
        QVERIFY(!ShowPhoto("props.jpg", Scene(240, 320), 6, camera).isEmpty());
        FForm->FileCommands().SetFileManagerCall([](const QString&) { return false; });
        FForm->FileCommands().SetDialogRunner([](QDialog&) { return 0; });
        FForm->OutputMenus().UpdateEnabled();
        FForm->OutputMenus().Item(QStringLiteral("FileProperties"))->trigger();
        QCOMPARE(FForm->FileCommands().PropertiesDialog().Value(QStringLiteral("Dimensions:")), QStringLiteral("240 x 320"));
    }

    // Another program rewrote the file meanwhile: its blocks are not the ones shown, so the
    // shown picture is encoded instead.
    void AFileChangedOnDiskIsNotTurnedLosslessly()
    {
        QByteArray camera;
        const QString path = ShowPhoto("c.jpg", Scene(336, 448), 6, camera);
        QVERIFY(!path.isEmpty());
        Key(Qt::Key_R, Qt::ControlModifier);
        QVERIFY(FForm->Editor().LosslessTurn().has_value());
        QVERIFY(ReplaceFileContents(path, camera + QByteArray(16, '\0')));
        QVERIFY(!FForm->Editor().LosslessTurn().has_value());
    }
};

QTEST_MAIN(TestJpegTurnSave)
#include "tst_jpegturnsave.moc"
