#include "core/nativefilename.h"
#include "core/settingsstore.h"
#include "imaging/imageio.h"
#include "support/paintcounter.h"
#include "support/scriptedprompter.h"
#include "support/testpictures.h"
#include "viewer/fakefolderview.h"
#include "viewer/folderwindow.h"
#include "viewer/mainowform.h"
#include "viewer/picturedisplay.h"
#include "viewer/zoombox.h"
#include "viewer/zoomcontroller.h"
#include "widgets/imageview.h"

#include <QtTest>
#include <QLabel>
#include <QRandomGenerator>

using namespace orv;

namespace {

// Colours far apart, so a picture on screen tells its name even through JPEG and scaling.
QRgb ColourOf(int index)
{
    // Ten colours; the modulo wraps the index, so index 10 gives the same colour as index 0.
    static const QRgb colours[] = {qRgb(220, 30, 30),  qRgb(30, 200, 40),  qRgb(30, 40, 220),  qRgb(230, 220, 30),
                                   qRgb(30, 210, 210), qRgb(210, 30, 210), qRgb(250, 250, 250), qRgb(10, 10, 10),
                                   qRgb(240, 140, 20), qRgb(120, 120, 120)};
    return colours[index % std::size(colours)];
}

bool Near(QRgb a, QRgb b)
{
    // Each channel may differ by up to 23 to absorb JPEG loss and scaling; e.g. (220,30,30)
    // matches (200,45,50) but not (190,30,30).
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 && std::abs(qBlue(a) - qBlue(b)) < 24;
}

bool Save(const QString& path, const QImage& image)
{
    // Uses the program's own writer and logs its error text before returning false on failure.
    const TImageStatus saved = SavePicture(path, TPicture{image, {}});
    if (!saved)
        qWarning() << saved.ErrorText();
    return bool(saved);
}

// What the viewer paints at its centre now.
QRgb PaintedCentre(TImageView& viewer)
{
    // Grabs the viewport, so this is what was actually painted rather than the image held in
    // memory.
    const QImage painted = viewer.viewport()->grab().toImage();
    return painted.pixel(painted.width() / 2, painted.height() / 2);
}

// With a transition effect the new picture is drawn in full only when the effect ends; what is
// painted at once is checked without one.
void TurnOffTransitions(TSettingsStore& settings)
{
    settings.WriteInt("ImageTransitionEffect", 0);
}

} // namespace

class TestPictureDisplay : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderWindow> W;
    // Points into W; set in init and valid until cleanup resets W.
    TMainOWForm* FForm = nullptr;

    TImageView& Viewer() { return *FForm->ImageEnView1; }
    QString PathOf(const QString& name) { return W->Root.filePath(name); }
    QString FolderPath() { return W->Root.path(); }

private slots:
    void init()
    {
        // Each test gets a fresh window and temporary root, so the cache and picture state never
        // carry over between tests.
        W = std::make_unique<TFolderWindow>(TurnOffTransitions);
        FForm = W->Form.get();
    }

    void cleanup() { W.reset(); }

    void NeighboursAreReadAheadAndShownFromTheCache()
    {
        // One name is not valid UTF-8: it is read ahead by its bytes like the others.
        const QString odd = DecodeFileName("p\xE9.png");
        const QStringList names{"a.png", "b.png", odd, "d.png"};
        // Each file is saved under a plain name and then renamed, so the writer never sees the odd
        // name; file i gets colour i.
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(Save(PathOf("plain.png"), Flat(64, 48, ColourOf(i))));
            QVERIFY(NativeRenameFile(PathOf("plain.png"), PathOf(names[i])));
        }
        TFakeFolderView folder(FolderPath(), names);
        FForm->ShowPicture(&folder, "b.png");
        // The cache is keyed by path and file stamp, and QTRY polls because reading ahead runs in
        // the background.
        QTRY_VERIFY(FForm->Display().Cache().Contains(PathOf(odd), TFileStamp::Of(PathOf(odd))));
        QTRY_VERIFY(FForm->Display().Cache().Contains(PathOf("a.png"), TFileStamp::Of(PathOf("a.png"))));
        FForm->ShowPicture(&folder, odd);
        QCOMPARE(FForm->State().FCurrentName, odd);
        // Colour 2 shows that the odd-named file's own pixels came back from the cache.
        QVERIFY(Near(Viewer().Image().pixel(3, 3), ColourOf(2)));
        // Moving forward reads the next two ahead, wrapping at the end of the list.
        QTRY_VERIFY(FForm->Display().Cache().Contains(PathOf("d.png"), TFileStamp::Of(PathOf("d.png"))));
        // From index 2 of four names, the next two are d.png at 3 and a.png at 0 after wrapping.
        QTRY_VERIFY(FForm->Display().Cache().Contains(PathOf("a.png"), TFileStamp::Of(PathOf("a.png"))));
        // Reading ahead must keep the cache within its byte budget.
        QVERIFY(FForm->Display().Cache().UsedBytes() <= FForm->Display().Cache().Budget());
        QVERIFY(NativeRemoveFile(PathOf(odd))); // QTemporaryDir cannot remove it by its bytes
    }

    void AChangedFileIsDecodedAgain_data()
    {
        // Both rows rewrite a.bmp in a new colour; in the second the size stays the same, so only
        // the moved modification time shows the cache that the file changed.
        QTest::addColumn<QSize>("newSize");
        QTest::newRow("size changed") << QSize(50, 40);
        QTest::newRow("only the time changed") << QSize(40, 30); // a BMP of the same size weighs the same
    }

    void AChangedFileIsDecodedAgain()
    {
        QFETCH(QSize, newSize);
        QVERIFY(Save(PathOf("a.bmp"), Flat(40, 30, ColourOf(0))));
        QVERIFY(Save(PathOf("b.bmp"), Flat(40, 30, ColourOf(1))));
        TFakeFolderView folder(FolderPath(), {"a.bmp", "b.bmp"});
        FForm->ShowPicture(&folder, "a.bmp");
        FForm->ShowPicture(&folder, "b.bmp");
        // a.bmp was shown and then left, so it is now cached under its old stamp.
        QVERIFY(FForm->Display().Cache().Contains(PathOf("a.bmp"), TFileStamp::Of(PathOf("a.bmp"))));

        const TFileStamp before = TFileStamp::Of(PathOf("a.bmp"));
        QVERIFY(Save(PathOf("a.bmp"), Flat(newSize.width(), newSize.height(), ColourOf(2))));
        QFile file(PathOf("a.bmp"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Moves the time 5 s past the old stamp, so the stamp differs even if the new save falls
        // within the same time tick.
        QVERIFY(file.setFileTime(before.Modified.addSecs(5), QFileDevice::FileModificationTime));
        file.close();

        FForm->ShowPicture(&folder, "a.bmp");
        // The new size and colour 2 prove a fresh decode rather than the cached colour 0.
        QCOMPARE(Viewer().Image().size(), newSize);
        QVERIFY(Near(Viewer().Image().pixel(3, 3), ColourOf(2)));
    }

    void AnEditedPictureIsNeverTakenFromTheCache()
    {
        QVERIFY(Save(PathOf("a.bmp"), Flat(40, 30, ColourOf(0))));
        QVERIFY(Save(PathOf("b.bmp"), Flat(40, 30, ColourOf(1))));
        TFakeFolderView folder(FolderPath(), {"a.bmp", "b.bmp"});
        FForm->ShowPicture(&folder, "a.bmp");
        // An edit replaces the shown bitmap (effects are pure functions of it).
        QImage edited = Viewer().Image();
        edited.fill(ColourOf(7));
        // SetImage replaces only the viewer's bitmap; the cached entry for a.bmp must keep the
        // pixels that were decoded.
        Viewer().SetImage(edited);

        const auto cached = FForm->Display().Cache().Find(PathOf("a.bmp"), TFileStamp::Of(PathOf("a.bmp")));
        QVERIFY(cached);
        QVERIFY(Near(cached->Picture.Image.pixel(3, 3), ColourOf(0)));
        FForm->ShowPicture(&folder, "b.bmp");
        FForm->ShowPicture(&folder, "a.bmp");
        // Coming back to a.bmp shows the file's pixels, not the edit.
        QVERIFY(Near(Viewer().Image().pixel(3, 3), ColourOf(0)));

        Viewer().SetImage(edited);
        QTest::keyClick(FForm, Qt::Key_F5); // reload discards the edit
        QVERIFY(Near(Viewer().Image().pixel(3, 3), ColourOf(0)));
    }

    void AStandInGivesWayToTheFullPicture_data()
    {
        QTest::addColumn<bool>("waitForWorker");
        QTest::newRow("replaced when decoded") << true;
        QTest::newRow("zoom waits for it") << false;
    }

    void AStandInGivesWayToTheFullPicture()
    {
        QFETCH(bool, waitForWorker);
        const QImage image = Ramp(4000, 3000);
        QVERIFY(Save(PathOf("big.jpg"), image));
        QVERIFY(Save(PathOf("other.bmp"), Flat(10, 10, ColourOf(1))));
        TFakeFolderView folder(FolderPath(), {"big.jpg", "other.bmp"});
        const QString status = "big.jpg (4000x3000) (1 of 2) (1 Image Selected)";
        const QString caption = "Orvella - " + PathOf("big.jpg");
        QSignalSpy zooms(&Viewer(), &TImageView::ZoomChanged);
        QStringList statuses;
        // Records status and caption at every PictureChanged, so that no intermediate signal can
        // show different text unnoticed.
        connect(&FForm->Display(), &TPictureDisplay::PictureChanged, this,
                [&] { statuses << FForm->StatusPanel1->text() + '|' + FForm->windowTitle(); });

        FForm->ShowPicture(&folder, "big.jpg");
        QVERIFY(Viewer().IsReduced());
        QVERIFY(FForm->Display().ShowsStandIn());
        // The fit zoom is the smaller of the two axis ratios; e.g. a 1000x600 viewport gives
        // min(25, 20) = 20%.
        const double fitZoom = std::min(Viewer().maximumViewportSize().width() * 100.0 / 4000,
                                        Viewer().maximumViewportSize().height() * 100.0 / 3000);
        QCOMPARE(Viewer().Zoom(), fitZoom);
        QCOMPARE(Viewer().ImageSize(), QSize(4000, 3000));
        QCOMPARE(FForm->StatusPanel1->text(), status);
        QCOMPARE(FForm->windowTitle(), caption);
        QCOMPARE(FForm->CmbZoomPercent->currentText(), TZoomController::ZoomBoxText(fitZoom));

        if (waitForWorker) {
            QTRY_VERIFY(!Viewer().IsReduced());
            QCOMPARE(Viewer().Zoom(), fitZoom);
        } else {
            Viewer().SetZoom(100);
            QVERIFY(!Viewer().IsReduced()); // the zoom waited for the full picture
            QCOMPARE(Viewer().Zoom(), 100.0);
        }
        QVERIFY(!FForm->Display().ShowsStandIn());
        QCOMPARE(Viewer().Image().size(), QSize(4000, 3000));
        QCOMPARE(FForm->Display().Picture().Image.size(), QSize(4000, 3000));
        // Compared with the source at its far corner, within Near's tolerance for JPEG loss.
        const QRgb full = Viewer().Image().pixel(3999, 2999);
        QVERIFY(Near(full, image.pixel(3999, 2999)));
        QCOMPARE(FForm->StatusPanel1->text(), status);
        QCOMPARE(FForm->windowTitle(), caption);
        for (const QString& shown : statuses)
            QCOMPARE(shown, status + '|' + caption);
        // Each zoom signal carries the fit zoom, or 100 in the row that set it, and no other
        // value.
        for (const QList<QVariant>& zoom : zooms)
            QVERIFY(zoom.at(0).toDouble() == fitZoom || (!waitForWorker && zoom.at(0).toDouble() == 100.0));
    }

    void AStandInTakesOnlyItsOwnFullPicture()
    {
        // A neighbour of the same size is being read ahead when the stand-in is shown.
        QVERIFY(Save(PathOf("a.png"), Flat(40, 30, ColourOf(0))));
        // twin.jpg has the same size as big.jpg, so a finished read-ahead of the twin must not be
        // taken as big.jpg's full picture.
        QVERIFY(Save(PathOf("twin.jpg"), Flat(4000, 3000, ColourOf(1))));
        QVERIFY(Save(PathOf("big.jpg"), Flat(4000, 3000, ColourOf(2))));
        TFakeFolderView folder(FolderPath(), {"a.png", "twin.jpg", "big.jpg"});
        FForm->ShowPicture(&folder, "a.png");
        // Showing a.png starts reading ahead twin.jpg, and big.jpg is shown while that read is
        // still running.
        QTRY_VERIFY(FForm->Display().IsReadingAhead(PathOf("twin.jpg")));
        FForm->ShowPicture(&folder, "big.jpg");
        QVERIFY(Viewer().IsReduced());
        QTRY_VERIFY(FForm->Display().Cache().Contains(PathOf("twin.jpg"), TFileStamp::Of(PathOf("twin.jpg"))));
        QTRY_VERIFY(!Viewer().IsReduced());
        QCOMPARE(FForm->State().FCurrentName, QStringLiteral("big.jpg"));
        // Colour 2 is required both in the held image and on screen; colour 1 would mean the
        // twin's pixels were used.
        QVERIFY(Near(Viewer().Image().pixel(2000, 1500), ColourOf(2)));
        QVERIFY(Near(PaintedCentre(Viewer()), ColourOf(2)));
    }

    void AWindowAtRestDoesNoWork()
    {
        // A photo fitted at a zoom that is no whole percentage, as most first pictures are.
        const QString folder = W->MakeFolder("rest", {});
        QVERIFY(Save(folder + "/photo.jpg", Ramp(800, 600)));
        QVERIFY(W->OpenFolder(folder + "/"));
        QTRY_COMPARE(FForm->State().FCurrentName, QStringLiteral("photo.jpg"));
        // For example, a fit zoom of 62.5 passes, but 50 would not.
        QVERIFY(Viewer().Zoom() < 100 && Viewer().Zoom() != std::floor(Viewer().Zoom()));
        TPaintCounter counter(Viewer().viewport());
        // The first check waits for painting to stop; the second then requires that no further
        // paint follows.
        QVERIFY2(counter.ComesToRest(), qPrintable(QStringLiteral("%1 paints, still painting").arg(counter.Paints)));
        QVERIFY2(counter.StaysAtRest(), qPrintable(QStringLiteral("%1 paints, painting again").arg(counter.Paints)));
    }

    void SmallOrOtherPicturesNeedNoStandIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("autoFit");
        QTest::newRow("smaller than the view") << "small.jpg" << QSize(500, 300) << true;
        QTest::newRow("not a JPEG") << "big.png" << QSize(3000, 2000) << true;
        QTest::newRow("auto-fit off") << "big.jpg" << QSize(3000, 2000) << false;
    }

    void SmallOrOtherPicturesNeedNoStandIn()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, autoFit);
        QVERIFY(Save(PathOf(name), Flat(size.width(), size.height(), ColourOf(3))));
        TFakeFolderView folder(FolderPath(), {name});
        if (!autoFit)
            FForm->Zoom().ToggleAutoFit();
        FForm->ShowPicture(&folder, name);
        QVERIFY(!Viewer().IsReduced());
        // The full size is held from the start, with no reduced image.
        QCOMPARE(Viewer().Image().size(), size);
    }
};

// Browsing with the keys of a real window over a real folder.
class TestBrowsingKeys : public QObject {
    Q_OBJECT

    static constexpr int Count = 8;

    std::unique_ptr<TFolderWindow> W;
    QString FFolderPath;

    // Writes Count JPEGs named p0 to p7, each in its index colour, opens the folder and waits
    // until p0.jpg is current.
    void MakeBrowsingFolder()
    {
        W = std::make_unique<TFolderWindow>(TurnOffTransitions);
        FFolderPath = W->Root.filePath("photos");
        QDir().mkpath(FFolderPath);
        // Large enough that decoding takes longer than a burst of key presses.
        for (int i = 0; i < Count; ++i)
            QVERIFY(Save(FFolderPath + QStringLiteral("/p%1.jpg").arg(i), Flat(2400, 1600, ColourOf(i))));
        QVERIFY(W->OpenFolder(FFolderPath + "/"));
        QTRY_COMPARE(W->Form->State().FCurrentName, QStringLiteral("p0.jpg"));
    }

    // The picture painted is the one the caption names.
    void CheckPaintedMatchesName()
    {
        const QString name = W->Form->State().FCurrentName;
        QVERIFY(W->Form->windowTitle().endsWith("/" + name));
        // The index is the text between 'p' and the dot; e.g. p5.jpg gives 5.
        const int index = name.mid(1, name.indexOf('.') - 1).toInt();
        const QRgb painted = PaintedCentre(*W->Form->ImageEnView1);
        // On failure, reports the painted colour as six hex digits.
        QVERIFY2(Near(painted, ColourOf(index)), qPrintable(QStringLiteral("%1 painted as #%2")
                                                                  .arg(name)
                                                                  .arg(painted, 6, 16, QLatin1Char('0'))));
    }

private slots:
    void cleanup() { W.reset(); }

    void BackAndForthFasterThanDecodingNeverShowsTheWrongPicture()
    {
        MakeBrowsingFolder();
        // A fixed seed, so a failing sequence of keys repeats on every run.
        QRandomGenerator random(20261215);
        for (int step = 0; step < 60; ++step) {
            // About one Left for every two Rights, so browsing drifts forward and wraps past p7.
            QTest::keyClick(W->Form.get(), random.bounded(3) == 0 ? Qt::Key_Left : Qt::Key_Right);
            // Checked both before and after processing events: at no point may a late decode paint
            // another picture under the current caption.
            CheckPaintedMatchesName();
            if (random.bounded(4) == 0)
                QCoreApplication::processEvents(); // now and then a finished decode arrives
            CheckPaintedMatchesName();
        }
        QTRY_VERIFY(!W->Form->Display().ShowsStandIn());
        CheckPaintedMatchesName();
        // Once everything has settled, the window's state and the folder model agree on the
        // current picture.
        QCOMPARE(W->Form->State().FCurrentName, W->Current()->Model().CurrentName());
    }

    void AHeldKeyShowsThePictureUnderItAtRelease_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("repeats");
        QTest::newRow("right") << int(Qt::Key_Right) << 13;
        QTest::newRow("left") << int(Qt::Key_Left) << 5;
    }

    void AHeldKeyShowsThePictureUnderItAtRelease()
    {
        QFETCH(int, key);
        QFETCH(int, repeats);
        MakeBrowsingFolder();
        QWidget* window = W->Form.get();
        QStringList shown;
        connect(&W->Form->Display(), &TPictureDisplay::PictureChanged, this, [&] {
            if (shown.value(shown.size() - 1) != W->Form->State().FCurrentName)
                shown << W->Form->State().FCurrentName;
        });
        // One real press, then auto-repeat release and press pairs (last argument true), then one
        // real release.
        QTest::simulateEvent(window, true, key, Qt::NoModifier, QString(), false);
        for (int i = 0; i < repeats; ++i) {
            QTest::simulateEvent(window, false, key, Qt::NoModifier, QString(), true);
            QTest::simulateEvent(window, true, key, Qt::NoModifier, QString(), true);
            CheckPaintedMatchesName();
            if (i % 4 == 3)
                QCoreApplication::processEvents();
        }
        QTest::simulateEvent(window, false, key, Qt::NoModifier, QString(), false);

        const int step = key == Qt::Key_Right ? 1 : -1;
        // Starting from p0, the key steps repeats+1 times, wrapped into 0..7 and kept
        // non-negative; e.g. right with 13 gives 14 % 8 = 6, and left with 5 gives (-6 % 8 + 8) %
        // 8 = 2.
        const QString under = QStringLiteral("p%1.jpg").arg(((repeats + 1) * step % Count + Count) % Count);
        // The model moves at once, but the window may show the picture only after it decodes,
        // hence QTRY.
        QCOMPARE(W->Current()->Model().CurrentName(), under);
        QTRY_COMPARE(W->Form->State().FCurrentName, under);
        CheckPaintedMatchesName();
        // Pictures not ready were passed over: fewer were shown than the key stepped through.
        QVERIFY2(shown.size() < repeats + 1, qPrintable(shown.join(' ')));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The exit codes are ORed, so a failure in either class fails the run; each object is
    // destroyed in its own scope before the next runs.
    int status = 0;
    {
        TestPictureDisplay display;
        status |= QTest::qExec(&display, argc, argv);
    }
    {
        TestBrowsingKeys keys;
        status |= QTest::qExec(&keys, argc, argv);
    }
    return status;
}

#include "tst_picturedisplay.moc"
