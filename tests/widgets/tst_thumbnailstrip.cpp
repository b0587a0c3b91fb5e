/*
 * Exercises TThumbnailStrip as a shown 600 by 118 widget holding one row of 114-pixel cells,
 * judging it only through its public state and its drawn image. Each test builds items from real
 * files written into a fresh temporary folder, or from paths that name no file, then waits with
 * QTRY for the background loads to settle, watching ThumbnailState, ThumbnailReady and
 * PendingLoads. Drawn results are read back from grab() at points worked out from CellLeft, a
 * 2-pixel top margin and the 57-pixel cell centre. init and cleanup rebuild the folder and the
 * strip for every test, so no thumbnail, highlight or scroll position carries over.
 */
#include "support/testpictures.h"
#include "widgets/thumbnailstrip.h"

#include <QToolTip>
#include <QtTest>

using namespace orv;

namespace {

// Compares colour by colour with a tolerance under 16, since JPEG coding and scaling shift colours
// slightly; alpha is not compared.
bool IsNear(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 16 && std::abs(qGreen(a) - qGreen(b)) < 16 && std::abs(qBlue(a) - qBlue(b)) < 16;
}


} // namespace

class TestThumbnailStrip : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TThumbnailStrip> FStrip;

    // Returns an empty string when the image cannot be written, so a caller never gets a path to a
    // file that was not saved.
    QString Save(const QString& name, const QImage& image)
    {
        const QString path = FFolder->filePath(name);
        return image.save(path) ? path : QString();
    }

    // Each caption is the bare file name, and the items keep the order of the given paths.
    QList<TThumbnailItem> Items(const QStringList& paths)
    {
        QList<TThumbnailItem> items;
        for (const QString& path : paths)
            items.append(TThumbnailItem{path, QFileInfo(path).fileName()});
        return items;
    }

    // Paths that are never read: they only fill cells.
    QStringList Missing(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << FFolder->filePath(QStringLiteral("missing%1.jpg").arg(i));
        return paths;
    }

private slots:
    void init()
    {
        FFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(FFolder->isValid());
        FStrip = std::make_unique<TThumbnailStrip>();
        // 114 plus the 2-pixel margins above and below gives the 118-pixel height, so the cells
        // fill the strip vertically; at 600 wide, five whole cells are in sight (the fifth ends at
        // x 589) plus the start of a sixth.
        FStrip->SetThumbnailSize(114);
        FStrip->resize(600, 118);
        FStrip->show();
    }

    void cleanup()
    {
        // The strip goes first, before the folder that holds the files it may still be loading.
        FStrip.reset();
        FFolder.reset();
    }

    // A 300 by 200 picture scaled to fit 114 on its long side gives 114 by 76; the 200 by 300 one
    // likewise gives 76 by 114.
    void PicturesAreLoadedInTheBackground()
    {
        const QString jpeg = Save(QStringLiteral("wide.jpg"), Flat(300, 200, qRgb(200, 30, 30)));
        const QString png = Save(QStringLiteral("tall.png"), Flat(200, 300, qRgb(30, 30, 200)));
        const QString small = Save(QStringLiteral("small.png"), Flat(20, 10, qRgb(30, 200, 30)));
        QSignalSpy ready(FStrip.get(), &TThumbnailStrip::ThumbnailReady);
        FStrip->SetItems(Items({jpeg, png, small}));
        // Straight after SetItems nothing is loaded yet, because loads run in the background and
        // finish later.
        QCOMPARE(FStrip->ThumbnailState(0), TThumbnailStrip::TThumbnailState::Waiting);
        QTRY_COMPARE(ready.count(), 3);
        QCOMPARE(FStrip->Thumbnail(0).size(), QSize(114, 76));
        QCOMPARE(FStrip->Thumbnail(1).size(), QSize(76, 114));
        QVERIFY(IsNear(FStrip->Thumbnail(0).pixel(50, 30), qRgb(200, 30, 30)));
        QVERIFY(IsNear(FStrip->Thumbnail(1).pixel(30, 50), qRgb(30, 30, 200)));
        // Smaller than the cell: not enlarged.
        QCOMPARE(FStrip->Thumbnail(2).size(), QSize(20, 10));
        const QImage shown = FStrip->grab().toImage();
        // The cell centre is CellLeft plus half of 114 across, and the 2-pixel top margin plus
        // half of 114 down.
        QVERIFY(IsNear(shown.pixel(FStrip->CellLeft(0) + 57, 2 + 57), qRgb(200, 30, 30)));
        QVERIFY(IsNear(shown.pixel(FStrip->CellLeft(2) + 57, 2 + 57), qRgb(30, 200, 30)));
        // The 20 by 10 picture is centred in its cell, so a point 5 pixels in from the cell corner
        // falls on the black background.
        QCOMPARE(shown.pixel(FStrip->CellLeft(2) + 5, 2 + 5), qRgb(0, 0, 0));
    }

    void SelectionIsASilverFrame()
    {
        FStrip->SetItems(Items(Missing(3)));
        // The focus goes to the last index in the list, 1, not to the smallest.
        FStrip->SetHighlighted({2, 1});
        QCOMPARE(FStrip->FocusIndex(), 1);
        const QImage shown = FStrip->grab().toImage();
        const int left = FStrip->CellLeft(1);
        const QRgb silver = qRgb(192, 192, 192);
        // The frame is 3 pixels wide: columns 0 to 2 of the cell are silver, column 3 is black,
        // and column 113, the cell's last, is silver again.
        QCOMPARE(shown.pixel(left, 50), silver);
        QCOMPARE(shown.pixel(left + 2, 50), silver);
        QCOMPARE(shown.pixel(left + 3, 50), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(left + 113, 50), silver);
        // Column left - 1 lies in the gap between cells, which is left black.
        QCOMPARE(shown.pixel(left - 1, 50), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(FStrip->CellLeft(0), 50), qRgb(0, 0, 0));
    }

    void CaptionsTakeALineUnderThePicture()
    {
        const QString path = Save(QStringLiteral("square.png"), Flat(114, 114, qRgb(255, 0, 0)));
        FStrip->SetItems(Items({path}));
        QTRY_COMPARE(FStrip->ThumbnailState(0), TThumbnailStrip::TThumbnailState::Ready);
        // This is the cell's bottom row, y 2 + 113; the 114-pixel square reaches it until the
        // caption line takes room and the picture no longer does.
        const QPoint bottomLeft(FStrip->CellLeft(0) + 1, 2 + 113);
        QCOMPARE(FStrip->grab().toImage().pixel(bottomLeft), qRgb(255, 0, 0));
        FStrip->SetCaptionsVisible(true);
        QCOMPARE(FStrip->grab().toImage().pixel(bottomLeft), qRgb(0, 0, 0));
    }

    void AnUnreadableFileGetsTheBrokenPicture()
    {
        const QString path = Save(QStringLiteral("broken.jpg"), Flat(400, 300, qRgb(10, 100, 10)));
        QFile file(path);
        QVERIFY(file.resize(200)); // inside the tables: a cut with picture data still shows that part
        FStrip->SetItems(Items({path}));
        // Broken is a final state, and the thumbnail stays null.
        QTRY_COMPARE(FStrip->ThumbnailState(0), TThumbnailStrip::TThumbnailState::Broken);
        QVERIFY(FStrip->Thumbnail(0).isNull());
        // Drawn, and not asked for again.
        const QImage shown = FStrip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint centre(FStrip->CellLeft(0) + 57, 2 + 57);
        // The 40 by 40 square around the cell centre must match the same square around the centre
        // of BrokenThumbnail(114), which starts at 57 - 20 = 37.
        QCOMPARE(shown.copy(QRect(centre - QPoint(20, 20), QSize(40, 40))),
            TThumbnailStrip::BrokenThumbnail(114).copy(QRect(QPoint(37, 37), QSize(40, 40))));
        QCOMPARE(FStrip->PendingLoads(), 0);
    }

    void ANewOrderKeepsTheThumbnails()
    {
        QStringList paths;
        for (int i = 0; i < 3; ++i)
            paths << Save(QStringLiteral("p%1.png").arg(i), Flat(50 + i, 40, qRgb(i * 100, 0, 0)));
        QSignalSpy ready(FStrip.get(), &TThumbnailStrip::ThumbnailReady);
        FStrip->SetItems(Items(paths));
        QTRY_COMPARE(ready.count(), 3);
        std::reverse(paths.begin(), paths.end());
        FStrip->SetItems(Items(paths));
        // This is checked at once, without QTRY: after the reversal, item i holds the picture that
        // was item 2 - i, of width 52 - i, so the thumbnails follow their paths.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(FStrip->Thumbnail(i).width(), 52 - i);
        // Lets queued work run before confirming that the reorder started no load.
        QCoreApplication::processEvents();
        QCOMPARE(FStrip->PendingLoads(), 0);
    }

    // Pictures join a web folder at its end, and a local folder anywhere: each thumbnail lands in
    // its own cell, and the highlight stays with its picture.
    void InsertedPicturesGetTheirOwnThumbnails()
    {
        QStringList paths;
        for (int i = 0; i < 4; ++i)
            paths << Save(QStringLiteral("w%1.png").arg(i), Flat(40 + i, 30, qRgb(0, i * 60, 0)));
        QSignalSpy ready(FStrip.get(), &TThumbnailStrip::ThumbnailReady);
        FStrip->SetItems(Items({paths[1]}));
        FStrip->SetHighlighted({0});
        FStrip->InsertItem(1, Items({paths[2]}).front());
        FStrip->InsertItem(2, Items({paths[3]}).front());
        // Inserting at the front shifts paths[1] to index 1, and the focus moves with it from 0 to
        // 1.
        FStrip->InsertItem(0, Items({paths[0]}).front());
        QCOMPARE(FStrip->FocusIndex(), 1);
        // Four ready signals are expected, one per file, including the one queued before the
        // inserts.
        QTRY_COMPARE(ready.count(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(FStrip->Thumbnail(i).width(), 40 + i);
        const QImage shown = FStrip->grab().toImage();
        // Silver at the left edge of cell 1 shows the frame followed its picture; cell 3 is not
        // framed.
        QCOMPARE(shown.pixel(FStrip->CellLeft(1), 60), qRgb(192, 192, 192));
        QCOMPARE(shown.pixel(FStrip->CellLeft(3), 60), qRgb(0, 0, 0));
    }

    void ReloadReadsTheFileAgain()
    {
        const QString path = Save(QStringLiteral("changing.png"), Flat(30, 30, qRgb(255, 0, 0)));
        FStrip->SetItems(Items({path}));
        QTRY_COMPARE(FStrip->ThumbnailState(0), TThumbnailStrip::TThumbnailState::Ready);
        // Same path and size with a new colour, so only the pixel check at the end shows that the
        // file was read again.
        QVERIFY(Flat(30, 30, qRgb(0, 0, 255)).save(path));
        FStrip->ReloadThumbnail(0);
        QTRY_COMPARE(FStrip->ThumbnailState(0), TThumbnailStrip::TThumbnailState::Ready);
        QCOMPARE(FStrip->Thumbnail(0).pixel(5, 5), qRgb(0, 0, 255));
    }

    void GrowthRemakesOnlyBlurredThumbnails()
    {
        const QString big = Save(QStringLiteral("big.png"), Flat(600, 400, qRgb(0, 0, 0)));
        const QString small = Save(QStringLiteral("small.png"), Flat(20, 10, qRgb(0, 0, 0)));
        FStrip->SetItems(Items({big, small}));
        // 600 by 400 was reduced to 114 by 76, while 20 by 10 kept its full size.
        QTRY_COMPARE(FStrip->ThumbnailState(1), TThumbnailStrip::TThumbnailState::Ready);
        QTRY_COMPARE(FStrip->ThumbnailState(0), TThumbnailStrip::TThumbnailState::Ready);
        // Growing to 300 remakes the reduced thumbnail, which would lose sharpness if enlarged,
        // and keeps the small one, which is already full size.
        FStrip->SetThumbnailSize(300);
        QCOMPARE(FStrip->ThumbnailState(0), TThumbnailStrip::TThumbnailState::Waiting);
        QCOMPARE(FStrip->ThumbnailState(1), TThumbnailStrip::TThumbnailState::Ready);
        // 600 by 400 fitted into 300 gives 300 by 200.
        QTRY_COMPARE(FStrip->Thumbnail(0).size(), QSize(300, 200));
        // A small shrink keeps them; one of more than 200 below the largest size remakes them all.
        FStrip->SetThumbnailSize(100);
        QCOMPARE(FStrip->Thumbnail(0).size(), QSize(300, 200));
        // 300 - 100 = 200 is not more than 200, so size 100 kept the thumbnails; 300 - 99 = 201 is
        // more, so all are remade, even the small one.
        FStrip->SetThumbnailSize(99);
        QCOMPARE(FStrip->ThumbnailState(1), TThumbnailStrip::TThumbnailState::Waiting);
        // 600 by 400 fitted into 99 gives 99 by 66.
        QTRY_COMPARE(FStrip->Thumbnail(0).size(), QSize(99, 66));
    }

    void OnlyCellsInSightAreLoaded()
    {
        // Paths with no file behind them end Broken, which marks which cells were asked for.
        FStrip->SetItems(Items(Missing(1000)));
        QTRY_COMPARE(FStrip->ThumbnailState(0), TThumbnailStrip::TThumbnailState::Broken);
        QTRY_COMPARE(FStrip->PendingLoads(), 0);
        // Cell 20 starts at x 4 + 20 * 118 = 2364, far past the 600-pixel view, so it is never
        // loaded.
        QCOMPARE(FStrip->ThumbnailState(20), TThumbnailStrip::TThumbnailState::Waiting);
        // SetViewX takes strip coordinates, so CellLeft(500) brings cell 500 to the left edge; 501
        // is then in sight, while 300, scrolled over, stays Waiting.
        FStrip->SetViewX(FStrip->CellLeft(500));
        QTRY_COMPARE(FStrip->ThumbnailState(501), TThumbnailStrip::TThumbnailState::Broken);
        QTRY_COMPARE(FStrip->PendingLoads(), 0);
        QCOMPARE(FStrip->ThumbnailState(300), TThumbnailStrip::TThumbnailState::Waiting);
    }

    void MemoryStaysWithinTheBudget()
    {
        QStringList paths;
        for (int i = 0; i < 24; ++i)
            paths << Save(QStringLiteral("m%1.png").arg(i), Ramp(120, 120));
        FStrip->SetThumbnailSize(50);
        // 50 plus the 2-pixel margins above and below, as with 114 and 118 elsewhere.
        FStrip->resize(200, 54);
        const qint64 budget = 12 * 50 * 50 * 4; // room for the cells in sight and ahead, not for all
        FStrip->SetCacheBudget(budget);
        FStrip->SetItems(Items(paths));
        QTRY_COMPARE(FStrip->ThumbnailState(0), TThumbnailStrip::TThumbnailState::Ready);
        // Each thumbnail costs 50 * 50 * 4 = 10000 bytes, so the 120000-byte budget holds 12 of
        // the 24.
        QCOMPARE(FStrip->Thumbnail(0).sizeInBytes(), 50 * 50 * 4);
        // Scrolls 100 pixels at a time to the end, and after each step waits for loading to
        // finish, then checks that the cache stays within the budget.
        while (FStrip->ViewX() < FStrip->MaxViewX()) {
            FStrip->SetViewX(FStrip->ViewX() + 100);
            // The cell after the one under the left edge, which lies wholly in sight.
            const int first = FStrip->IndexAt(QPoint(0, 10)) + 1;
            QTRY_COMPARE(FStrip->ThumbnailState(first), TThumbnailStrip::TThumbnailState::Ready);
            QTRY_COMPARE(FStrip->PendingLoads(), 0);
            QVERIFY(FStrip->CachedBytes() <= budget);
        }
        // By the end, cell 0 was evicted to stay within the budget and is back to Waiting;
        // scrolling back loads it again.
        QCOMPARE(FStrip->ThumbnailState(0), TThumbnailStrip::TThumbnailState::Waiting);
        FStrip->SetViewX(0);
        QTRY_COMPARE(FStrip->ThumbnailState(0), TThumbnailStrip::TThumbnailState::Ready);
    }

    // Cells start at x 4 and repeat every 118 pixels, 114 of cell and 4 of gap, so cell 0 covers
    // columns 4 to 117 and rows 2 to 115; the scroll offset is added, so 100 + 22 = 122 is the
    // first column of cell 1.
    void HitTesting_data()
    {
        QTest::addColumn<int>("viewX");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("index");
        QTest::newRow("first cell's corner") << 0 << QPoint(4, 2) << 0;
        QTest::newRow("gap before it") << 0 << QPoint(3, 50) << -1;
        QTest::newRow("its last column") << 0 << QPoint(117, 115) << 0;
        QTest::newRow("gap after it") << 0 << QPoint(118, 50) << -1;
        QTest::newRow("second cell") << 0 << QPoint(122, 50) << 1;
        QTest::newRow("above the cells") << 0 << QPoint(50, 1) << -1;
        QTest::newRow("below the cells") << 0 << QPoint(50, 116) << -1;
        QTest::newRow("scrolled") << 100 << QPoint(22, 50) << 1;
        QTest::newRow("past the last") << 584 << QPoint(597, 50) << -1;
        // With viewX 584, point 590 is strip x 1174, inside cell 9 (1066 to 1179), while 597 gives
        // 1181, past its end.
        QTest::newRow("the last") << 584 << QPoint(590, 50) << 9;
    }
    void HitTesting()
    {
        QFETCH(int, viewX);
        QFETCH(QPoint, point);
        FStrip->SetItems(Items(Missing(10)));
        // The content is the 4-pixel lead plus 10 cells of 118, 1184 wide, and the view scrolls
        // until its 600 pixels reach that end: 1184 - 600 = 584.
        QCOMPARE(FStrip->MaxViewX(), 4 + 10 * 118 - 600);
        FStrip->SetViewX(viewX);
        QCOMPARE(FStrip->ViewX(), viewX);
        QTEST(FStrip->IndexAt(point), "index");
    }

    void ClicksAreReportedNotSelected()
    {
        FStrip->SetItems(Items(Missing(5)));
        FStrip->SetHighlighted({0});
        QSignalSpy pressed(FStrip.get(), &TThumbnailStrip::ItemPressed);
        // x 130 lies in cell 1, which spans 122 to 235.
        QTest::mouseClick(FStrip.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(130, 50));
        QCOMPARE(pressed.count(), 1);
        // The signal carries the index first and the modifiers third.
        QCOMPARE(pressed.at(0).at(0).toInt(), 1);
        QCOMPARE(pressed.at(0).at(2).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
        // The press is only reported, and the highlight is left as it was.
        QCOMPARE(FStrip->Highlighted(), QList<int>{0});
    }

    void KeysMoveTheSelection()
    {
        FStrip->SetItems(Items(Missing(10)));
        FStrip->SetHighlighted({2});
        QSignalSpy changed(FStrip.get(), &TThumbnailStrip::KeyboardSelectionChanged);
        QTest::keyClick(FStrip.get(), Qt::Key_Right);
        QTest::keyClick(FStrip.get(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(FStrip.get(), Qt::Key_End);
        // Right moves the selection to 3, Shift+Right extends it to {3, 4}, and End jumps to the
        // last item; each move emits once with the new list.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(0).at(0).value<QList<int>>(), QList<int>{3});
        QCOMPARE(changed.at(1).at(0).value<QList<int>>(), QList<int>({3, 4}));
        QCOMPARE(changed.at(2).at(0).value<QList<int>>(), QList<int>{9});
        QCOMPARE(FStrip->FocusIndex(), 9);
        // The view scrolls so the last cell is in sight, here to the end, and Home brings it back
        // to 0.
        QCOMPARE(FStrip->ViewX(), FStrip->MaxViewX());
        QTest::keyClick(FStrip.get(), Qt::Key_Home);
        QCOMPARE(FStrip->Highlighted(), QList<int>{0});
        QCOMPARE(FStrip->ViewX(), 0);
    }

    void HintsComeFromTheOwner()
    {
        FStrip->SetItems(Items(Missing(3)));
        // A "|" is part of the text, wherever it stands.
        FStrip->SetHintProvider([](int index) {
            // The provider gets the cell index and returns the tooltip text and a longer text that
            // is sent with HintChanged.
            return TThumbnailHint{QStringLiteral("tip|%1").arg(index), QStringLiteral("long|%1").arg(index)};
        });
        QSignalSpy hint(FStrip.get(), &TThumbnailStrip::HintChanged);
        QTest::mouseMove(FStrip.get(), QPoint(130, 50));
        QTRY_COMPARE(hint.count(), 1);
        QCOMPARE(hint.at(0).at(0).toString(), QStringLiteral("long|1"));
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("tip|1"));
        // x 119 falls in the gap after cell 0, so the hint is cleared with an empty string.
        QTest::mouseMove(FStrip.get(), QPoint(119, 50));
        QTRY_COMPARE(hint.count(), 2);
        QCOMPARE(hint.at(1).at(0).toString(), QString());
    }
};

// Builds a main that runs every private slot as a test, with init and cleanup around each one.
QTEST_MAIN(TestThumbnailStrip)
#include "tst_thumbnailstrip.moc"
