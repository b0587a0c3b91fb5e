/*
 * Drives TViewTools through a real TImageView: mouse presses, moves and releases go to the view's
 * viewport at points mapped from picture pixels, and the resulting TImageSelection mask, bounds
 * and outline are checked pixel by pixel. Each test starts from a fresh 320 by 240 view showing an
 * 80 by 60 ramp and waits until the window is exposed, so that mouse events land; only then are
 * the tools created on that view. The selection tools, the hand, the zoom tools and the cursor are
 * each tried by choosing a tool with SetTool before sending input.
 */
#include "imaging/effects/magicwand.h"
#include "support/testpictures.h"
#include "widgets/imageview.h"
#include "widgets/viewtools.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace orv;

// Drawing selections in a real view with the mouse: press, moves and release on its viewport.
class TestViewTools : public QObject {
    Q_OBJECT

    std::unique_ptr<TImageView> FView;
    // Built from a reference to the view, so cleanup resets it before the view.
    std::unique_ptr<TViewTools> FTools;

    // Mouse events go to the viewport, the widget that actually shows the picture.
    QWidget* Port() { return FView->viewport(); }
    // The view pixel over the centre of a picture pixel.
    QPoint At(int x, int y)
    {
        // Taking the pixel centre and then flooring keeps the point inside that picture pixel
        // whatever the zoom.
        const QPointF at = FView->BitmapToView(QPointF(x + 0.5, y + 0.5));
        return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
    }

    // The two moves between press and release make this a drag, because a press and release with
    // no movement counts as a click and drops the selection.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers pressKeys = {}, Qt::KeyboardModifiers releaseKeys = {})
    {
        QTest::mousePress(Port(), Qt::LeftButton, pressKeys, At(from.x(), from.y()));
        QTest::mouseMove(Port(), (At(from.x(), from.y()) + At(to.x(), to.y())) / 2);
        QTest::mouseMove(Port(), At(to.x(), to.y()));
        QTest::mouseRelease(Port(), Qt::LeftButton, releaseKeys, At(to.x(), to.y()));
    }

    const TImageSelection& Selection() { return FTools->Selection(); }

    // Counts non-zero bytes, reading one byte per pixel on each row, so the mask is taken to be 8
    // bits deep.
    static int Count(const QImage& mask)
    {
        int count = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                count += mask.constScanLine(y)[x] != 0;
        return count;
    }

    // There is no range check, so callers must pass coordinates inside the 80 by 60 picture.
    bool Selected(int x, int y) { return Selection().Mask().constScanLine(y)[x] != 0; }

private slots:
    void init()
    {
        FView = std::make_unique<TImageView>();
        FView->resize(320, 240);
        FView->SetImage(Ramp(80, 60));
        FView->show();
        // Mouse events sent to a window that is not yet on screen can be lost, so the tools are
        // made only once it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(FView.get()));
        FTools = std::make_unique<TViewTools>(*FView);
    }

    void cleanup()
    {
        FTools.reset();
        FView.reset();
    }

    void RectangleCoversThePixelsUnderPressAndRelease_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("down and right") << QPoint(10, 5) << QPoint(29, 14);
        QTest::newRow("up and left") << QPoint(29, 14) << QPoint(10, 5);
    }

    void RectangleCoversThePixelsUnderPressAndRelease()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        FTools->SetTool(TViewTool::Rectangle);
        QSignalSpy changed(FTools.get(), &TViewTools::SelectionChanged);
        Drag(from, to);
        QCOMPARE(changed.count(), 1);
        QVERIFY(FTools->HasSelection());
        // Both the press pixel and the release pixel are included, whichever way the drag runs: 10
        // to 29 by 5 to 14 gives 20 by 10 = 200 pixels.
        QCOMPARE(Selection().Bounds(), QRect(10, 5, 20, 10));
        QCOMPARE(Count(Selection().Mask()), 200);
        // The mask spans the whole picture, not just the bounds.
        QCOMPARE(Selection().Mask().size(), QSize(80, 60));
    }

    void AltMakesSquaresAndCircles_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<bool>("alwaysRound");
        QTest::addColumn<QRect>("bounds");
        // The drag in the test covers 10..39 by 5..14, which is 30 by 10; squaring keeps the
        // top-left corner and takes the longer side, 30.
        const QRect dragged(10, 5, 30, 10), square(10, 5, 30, 30);
        QTest::newRow("rectangle") << int(TViewTool::Rectangle) << false << false << dragged;
        QTest::newRow("rectangle, Alt: square") << int(TViewTool::Rectangle) << true << false << square;
        QTest::newRow("oval") << int(TViewTool::Oval) << false << false << dragged;
        QTest::newRow("oval, Alt: circle") << int(TViewTool::Oval) << true << false << square;
        // With AlwaysRound set, an oval becomes a circle even without Alt.
        QTest::newRow("always round: circle without Alt") << int(TViewTool::Oval) << false << true << square;
    }

    void AltMakesSquaresAndCircles()
    {
        QFETCH(int, tool);
        QFETCH(bool, alt);
        QFETCH(bool, alwaysRound);
        QFETCH(QRect, bounds);
        FTools->SetTool(TViewTool(tool));
        FTools->SetAlwaysRound(alwaysRound);
        const Qt::KeyboardModifiers keys = alt ? Qt::AltModifier : Qt::NoModifier;
        Drag(QPoint(10, 5), QPoint(39, 14), keys, keys);
        QCOMPARE(Selection().Bounds(), bounds);
        // For the 30 by 30 circle, the top-left pixel (10, 5) lies outside the curve and the
        // centre (24, 19) lies inside.
        if (TViewTool(tool) == TViewTool::Oval) {
            QVERIFY(!Selected(bounds.left(), bounds.top())); // an ellipse leaves the corners out
            QVERIFY(Selected(bounds.center().x(), bounds.center().y()));
        }
    }

    void ShiftAddsAShapeAndWithoutItTheShapeReplaces()
    {
        FTools->SetTool(TViewTool::Rectangle);
        Drag(QPoint(0, 0), QPoint(9, 9));
        Drag(QPoint(50, 40), QPoint(59, 49), Qt::ShiftModifier);
        // Two 10 by 10 squares far apart, the second added with Shift, give 100 + 100 = 200
        // pixels, with nothing between them at (30, 30).
        QCOMPARE(Count(Selection().Mask()), 200);
        QVERIFY(Selected(0, 0) && Selected(59, 49) && !Selected(30, 30));
        FTools->SetTool(TViewTool::Oval);
        // Shift also adds across tools, so the oval joins the rectangles.
        Drag(QPoint(20, 20), QPoint(29, 29), Qt::ShiftModifier);
        QVERIFY(Selected(0, 0) && Selected(25, 25));
        FTools->SetTool(TViewTool::Rectangle);
        // Without Shift, the 10 by 5 strip at 70..79 by 0..4 replaces everything: 50 pixels.
        Drag(QPoint(70, 0), QPoint(79, 4));
        QCOMPARE(Count(Selection().Mask()), 50);
        QVERIFY(!Selected(0, 0));
    }

    void InvertAndDeselect()
    {
        FTools->SetTool(TViewTool::Rectangle);
        Drag(QPoint(10, 5), QPoint(29, 14));
        FTools->InvertSelection();
        // Inverting the 200-pixel rectangle leaves 4800 - 200 = 4600; the corners are now
        // selected, so the bounds grow to the whole picture.
        QCOMPARE(Count(Selection().Mask()), 80 * 60 - 200);
        QVERIFY(!Selected(10, 5) && Selected(0, 0) && Selected(30, 15));
        QCOMPARE(Selection().Bounds(), QRect(0, 0, 80, 60));
        FTools->Deselect();
        QVERIFY(!FTools->HasSelection());
        // Deselect leaves a null mask, not an all-zero one.
        QVERIFY(Selection().Mask().isNull());
    }

    void AClickWithoutADragDropsTheSelection()
    {
        FTools->SetTool(TViewTool::Rectangle);
        Drag(QPoint(10, 5), QPoint(29, 14));
        QSignalSpy changed(FTools.get(), &TViewTools::SelectionChanged);
        // A click with no movement, away from the selection, clears it and emits exactly once.
        QTest::mouseClick(Port(), Qt::LeftButton, {}, At(50, 50));
        QVERIFY(!FTools->HasSelection());
        QCOMPARE(changed.count(), 1);
    }

    void LassoFollowsThePointer()
    {
        FTools->SetTool(TViewTool::Lasso);
        QTest::mousePress(Port(), Qt::LeftButton, {}, At(10, 10));
        // The corners are (10,10), (40,10), (70,10), (70,50) and (40,30).
        for (const QPoint& p : {QPoint(40, 10), QPoint(70, 10), QPoint(70, 50), QPoint(40, 30)})
            QTest::mouseMove(Port(), At(p.x(), p.y()));
        // The release closes the shape with a straight side from (40,30) back to the press point
        // (10,10).
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(40, 30));
        QVERIFY(FTools->HasSelection());
        QVERIFY(Selected(60, 15));
        QVERIFY(!Selected(20, 40)); // below the closing side
        QVERIFY(!Selected(5, 5));
    }

    void PolygonClosesOnItsFirstCornerOrADoubleClick_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("click on the first corner") << false;
        QTest::newRow("double click") << true;
    }

    void PolygonClosesOnItsFirstCornerOrADoubleClick()
    {
        QFETCH(bool, doubleClick);
        FTools->SetTool(TViewTool::Polygon);
        // Each single click adds a corner, giving (10,10), then (60,10), then (60,50).
        QTest::mouseClick(Port(), Qt::LeftButton, {}, At(10, 10));
        QTest::mouseMove(Port(), At(60, 10));
        QTest::mouseClick(Port(), Qt::LeftButton, {}, At(60, 10));
        QTest::mouseMove(Port(), At(60, 50));
        QVERIFY(!FTools->HasSelection()); // still being drawn
        if (doubleClick) {
            // As the system sends it: press, release, double click, release.
            QTest::mouseClick(Port(), Qt::LeftButton, {}, At(60, 50));
            QTest::mouseDClick(Port(), Qt::LeftButton, {}, At(60, 50));
            QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(60, 50));
        } else {
            QTest::mouseClick(Port(), Qt::LeftButton, {}, At(60, 50));
            // Clicking the first corner again closes the triangle.
            QTest::mouseClick(Port(), Qt::LeftButton, {}, At(10, 10));
        }
        QVERIFY(FTools->HasSelection());
        QVERIFY(Selected(50, 20));  // inside the triangle
        QVERIFY(!Selected(15, 40)); // beside its long side
    }

    void MagicWandSelectsWhatTheWandFinds()
    {
        QImage picture = Flat(80, 60, qRgb(20, 20, 20));
        // A 10 by 10 red square covering 30..39 by 20..29 sits on a dark ground, and tolerance 15
        // keeps the wand within one colour.
        QPainter(&picture).fillRect(30, 20, 10, 10, QColor(200, 40, 40));
        FView->SetImage(picture);
        FTools->SetTool(TViewTool::MagicWand);
        FTools->SetWand(15, TWandMode::Exclusive);
        QTest::mouseClick(Port(), Qt::LeftButton, {}, At(35, 25));
        // The tool's mask must equal MagicWandMask called directly with the same point, tolerance
        // and mode.
        QCOMPARE(Selection().Mask(), MagicWandMask(picture, QPoint(35, 25), 15, TWandMode::Exclusive));
        QCOMPARE(Selection().Bounds(), QRect(30, 20, 10, 10));
        QTest::mouseClick(Port(), Qt::LeftButton, Qt::ShiftModifier, At(0, 0)); // Shift adds the background
        // Adding the background to the square covers all 80 * 60 pixels.
        QCOMPARE(Count(Selection().Mask()), 80 * 60);
    }

    void DraggingAGripStretchesTheSelection()
    {
        FTools->SetTool(TViewTool::Rectangle);
        Drag(QPoint(10, 5), QPoint(29, 14));
        // The bottom right grip lies on the corner after the last pixel.
        const QPoint grip = FView->BitmapToView(QPointF(30, 15)).toPoint();
        QTest::mousePress(Port(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(Port(), grip + QPoint(10, 5));
        QTest::mouseMove(Port(), grip + QPoint(20, 10));
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, grip + QPoint(20, 10));
        // The grip moved 20 by 10 view pixels and the selection grew by 20 by 10 picture pixels,
        // so the view shows one view pixel per picture pixel; the result is 40 by 20 = 800 pixels.
        QCOMPARE(Selection().Bounds(), QRect(10, 5, 40, 20));
        QCOMPARE(Count(Selection().Mask()), 800);
    }

    void OutlineFollowsTheMaskEdges()
    {
        FTools->SetTool(TViewTool::Rectangle);
        Drag(QPoint(10, 5), QPoint(29, 14));
        // The segments lie on pixel corners, with the far edges one past the last pixel, at x 30
        // and y 15.
        QList<QLine> outline = Selection().Outline();
        // Sorting by the four coordinates makes the comparison independent of the order Outline
        // returns them in.
        std::sort(outline.begin(), outline.end(), [](const QLine& a, const QLine& b) {
            return std::tuple(a.x1(), a.y1(), a.x2(), a.y2()) < std::tuple(b.x1(), b.y1(), b.x2(), b.y2());
        });
        QCOMPARE(outline, (QList<QLine>{QLine(10, 5, 10, 15), QLine(10, 5, 30, 5), QLine(10, 15, 30, 15),
                                        QLine(30, 5, 30, 15)}));
    }

    void HandDragsThePicture()
    {
        // 800 by 600 is larger than the 320 by 240 view, so there is room to scroll.
        FView->SetImage(Ramp(800, 600));
        FTools->SetTool(TViewTool::Hand);
        QCOMPARE(FView->horizontalScrollBar()->value(), 0);
        const QPoint start(200, 150);
        QTest::mousePress(Port(), Qt::LeftButton, {}, start);
        QTest::mouseMove(Port(), start - QPoint(30, 20));
        QTest::mouseMove(Port(), start - QPoint(60, 40));
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, start - QPoint(60, 40));
        // Moving the pointer 60 left and 40 up scrolls by 60 and 40, one to one.
        QCOMPARE(FView->horizontalScrollBar()->value(), 60);
        QCOMPARE(FView->verticalScrollBar()->value(), 40);
        QVERIFY(!FTools->HasSelection());
    }

    void ZoomToolsReportClicksAndRectangles()
    {
        QSignalSpy clicks(FTools.get(), &TViewTools::ZoomClicked);
        QSignalSpy rects(FTools.get(), &TViewTools::ZoomRectChosen);
        bool mayZoom = false;
        // The guard is asked on each click and reads mayZoom through the captured reference, so
        // changing mayZoom takes effect at once.
        FTools->SetZoomGuard([&] { return mayZoom; });
        FTools->SetTool(TViewTool::Zoom);
        QTest::mouseClick(Port(), Qt::LeftButton, {}, At(10, 10));
        QCOMPARE(clicks.count(), 0); // the guard kept auto-fit
        mayZoom = true;
        QTest::mouseClick(Port(), Qt::LeftButton, {}, At(10, 10));
        QTest::mouseClick(Port(), Qt::RightButton, {}, At(10, 10));
        QCOMPARE(clicks.count(), 2);
        // The second signal argument is true for the left button and false for the right.
        QCOMPARE(clicks.at(0).at(1).toBool(), true);
        QCOMPARE(clicks.at(1).at(1).toBool(), false);
        FTools->SetTool(TViewTool::ZoomSelect);
        Drag(QPoint(10, 5), QPoint(29, 14));
        QCOMPARE(rects.count(), 1);
        // The rectangle is reported in picture pixels, the same 10..29 by 5..14 span a Rectangle
        // drag selects, and no selection is made.
        QCOMPARE(rects.at(0).at(0).toRectF(), QRectF(10, 5, 20, 10));
        QVERIFY(!FTools->HasSelection());
    }

    void CursorsFollowTheTool_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("shape");
        QTest::newRow("normal") << int(TViewTool::Normal) << int(Qt::ArrowCursor);
        QTest::newRow("rectangle") << int(TViewTool::Rectangle) << int(Qt::CrossCursor);
        QTest::newRow("crop") << int(TViewTool::Crop) << int(Qt::CrossCursor);
        QTest::newRow("zoom") << int(TViewTool::Zoom) << int(Qt::BitmapCursor);
        QTest::newRow("wand") << int(TViewTool::MagicWand) << int(Qt::BitmapCursor);
    }

    void CursorsFollowTheTool()
    {
        QFETCH(int, tool);
        QFETCH(int, shape);
        FTools->SetTool(TViewTool(tool));
        // Zoom and wand use custom bitmap cursors, so only the kind of shape is compared, not the
        // image.
        QCOMPARE(int(Port()->cursor().shape()), shape);
    }
};

// Builds a main that runs every private slot as a test, with init and cleanup around each one.
QTEST_MAIN(TestViewTools)
#include "tst_viewtools.moc"
