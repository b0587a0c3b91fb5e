/*
 * Tests the main window's folder tabs over real folders on disk. It covers opening and selecting
 * tabs, closing tabs in opening order, floating and docking, and the filmstrip's height. It also
 * covers floating positions, wheel and key handling, the recent folder list, non-UTF-8 file names
 * and a folder deleted while open. Each test gets a fresh TFolderWindow. Tests queue Prompter
 * answers before the action that asks. cleanup fails the test and shows the question whenever the
 * Prompter reports one asked unexpectedly.
 */
#include "core/nativefilename.h"
#include "support/testfiles.h"
#include "viewer/folderwindow.h"
#include "viewer/mainmenus.h"
#include "viewer/recentfolders.h"
#include "viewer/zoomcontroller.h"
#include "widgets/imageview.h"

#include "widgets/thumbnailstrip.h"

#include <QtTest>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <cstdio>

using namespace orv;

// The main window's folder tabs over real folders: opening, selecting, closing, hiding and sizing
// the tab strip, floating positions, the recent list and a folder that vanishes while open.
class TestFolderTabs : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderWindow> W;

    // A tab of 40 pictures, more than its filmstrip shows at once.
    TFolderViewForm* OpenManyPictures()
    {
        // Forty names p00.png to p39.png, zero-padded to two digits: i = 7 gives "p07.png", so the
        // names sort in number order.
        QStringList names;
        for (int i = 0; i < 40; ++i)
            names << QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
        W->Form->OpenPath(W->MakeFolder("many", names) + "/", false, false);
        // The view is fetched only after the listings finish, so it holds all 40 names.
        W->WaitForListings();
        return W->Current();
    }

    QTabWidget& TabControl() { return *W->Form->ThumbPageControl; }

private slots:
    void init() { W = std::make_unique<TFolderWindow>(); }

    void cleanup()
    {
        // W may already be null, because a test that deletes files by bytes resets the window
        // itself.
        if (W)
            QVERIFY2(!W->Prompter->AskedUnexpectedly(), qPrintable(W->Prompter->UnexpectedQuestion()));
        W.reset();
    }

    void OpenPathSelectsAnOpenFolderWhileOpenFolderOrWebAlwaysAdds()
    {
        const QString a = W->MakeFolder("a", {"1.bmp"});
        const QString b = W->MakeFolder("b", {"2.bmp"});
        TFolderViewForm* viewA = W->OpenFolder(a + '/');
        TFolderViewForm* viewB = W->OpenFolder(b + '/');
        QCOMPARE(W->Current(), viewB);

        // OpenPath on an already open folder selects its tab and adds none; the count stays 2.
        W->Tabs().OpenPath(a + '/', false, false);
        QCOMPARE(W->Tabs().FolderViews().size(), 2);
        QCOMPARE(TabControl().currentWidget(), viewA);
        QCOMPARE(W->Current(), viewA);
        // The title names the folder's first picture, which the selected tab now shows.
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + a + "/1.bmp");

        // OpenFolder adds a third tab even though a is open already.
        TFolderViewForm* again = W->OpenFolder(a + '/');
        QVERIFY(again != viewA);
        QCOMPARE(TabControl().count(), 3);
        QCOMPARE(TabControl().currentWidget(), again);
        QCOMPARE(W->Current(), again);

        // Without its trailing slash a folder is a name in its parent's tab, or a tab of its own.
        W->Tabs().OpenPath(a, false, false);
        // Without the slash, a names an entry of Root, and Root has no tab, so a gets a fourth
        // tab. By contrast, a/sub's parent a is open, so the next call selects it there and the
        // count stays at 4.
        QCOMPARE(TabControl().count(), 4);
        QCOMPARE(W->Current()->GetFolder(), a);
        W->Tabs().OpenPath(W->MakeFolder("a/sub", {"s.bmp"}), false, false);
        QCOMPARE(TabControl().count(), 4);
        QCOMPARE(W->Current()->GetFolder(), a);

        // Neither call opens a tab for a folder that does not exist, and OpenFolderOrWeb reports
        // the failure by returning false.
        W->Tabs().OpenPath(W->Root.filePath("missing/"), false, false);
        QVERIFY(!W->Tabs().OpenFolderOrWeb(W->Root.filePath("missing/")));
        QCOMPARE(TabControl().count(), 4);
    }

    void OpenPathShowsAPictureInItsFolderTab()
    {
        const QString folder = W->MakeFolder("f", {"small.bmp"});
        const QString big = folder + "/big.png";
        // 3000 x 1000 is larger than the view, so fitting must shrink the picture below 100 %.
        QImage image(3000, 1000, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(SavePicture(big, TPicture{image, {}}));
        // The filmstrip splitter's handle stays disabled while no tab is open.
        QVERIFY(!W->Form->Splitter2->handle(1)->isEnabled());

        W->Form->OpenPath(big, false, false);
        W->WaitForListings();
        QCOMPARE(TabControl().count(), 1);
        QCOMPARE(W->Selected(), QStringList{"big.png"});
        QVERIFY(W->Form->IsPictureLoaded());
        QVERIFY(W->Form->Zoom().AutoFit());
        QVERIFY(W->Form->ImageEnView1->Zoom() < 100);
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + big);
        QVERIFY(!W->Form->LblToOpen->isVisible());

        W->Form->OpenPath(folder + "/small.bmp", false, false);
        W->WaitForListings();
        QCOMPARE(TabControl().count(), 1);
        QCOMPARE(W->Selected(), QStringList{"small.bmp"});
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + folder + "/small.bmp");
        // MakeFolder's pictures are 40 x 30, so the picture has really changed from big.png.
        QCOMPARE(W->Form->ImageEnView1->Image().size(), QSize(40, 30));
    }

    void ClosingTheCurrentTabMakesTheNextOneCurrent()
    {
        QList<TFolderViewForm*> views;
        for (const char* name : {"a", "b", "c"})
            views << W->OpenFolder(W->MakeFolder(name, {QString(name) + ".bmp"}) + '/');
        TabControl().setCurrentIndex(1);
        QCOMPARE(W->Current(), views[1]);
        QVERIFY(W->Form->Splitter2->handle(1)->isEnabled());

        QPointer<TFolderViewForm> closing = views[1];
        // Closing the middle of three tabs makes the one opened after it current.
        W->Form->Menus().Item("CloseFolder")->trigger();
        QVERIFY(!W->Tabs().FolderViews().contains(views[1]));
        QCOMPARE(W->Current(), views[2]);
        QCOMPARE(TabControl().currentWidget(), views[2]);
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + views[2]->GetFolder() + "/c.bmp");
        // The QPointer becomes null when the view is destroyed; this is polled, as destruction can
        // come after the close returns.
        QTRY_VERIFY(closing.isNull());

        // With a and c left and c current, c is the last opened, so a, the one before it, becomes
        // current.
        W->Tabs().CloseFolder(); // the last in opening order: the one before it follows
        QCOMPARE(W->Current(), views[0]);
        W->Tabs().CloseFolder();
        QVERIFY(!W->Current());
        QVERIFY(W->Tabs().FolderViews().isEmpty());
        QVERIFY(!W->Form->IsPictureLoaded());
        // With no tab left, the window returns to its empty state. That means the default title,
        // the "to open" label, a disabled Close Folder item, and a filmstrip pane folded to 0 with
        // its handle disabled.
        QCOMPARE(W->Form->windowTitle(), QStringLiteral("Orvella by Kestrine"));
        QVERIFY(W->Form->LblToOpen->isVisible());
        QVERIFY(!W->Form->Menus().Item("CloseFolder")->isEnabled());
        QCOMPARE(W->Form->Splitter2->sizes().value(1), 0);
        QVERIFY(!W->Form->Splitter2->handle(1)->isEnabled());
    }

    void CloseAllClosesDockedAndFloatingViewsWithoutAsking()
    {
        QList<QPointer<TFolderViewForm>> views;
        for (const char* name : {"a", "b", "c"})
            views << W->OpenFolder(W->MakeFolder(name, {QString(name) + ".bmp"}) + '/');
        // The floated view leaves the tab control but stays among FolderViews, so CloseAll has to
        // close it separately.
        W->Tabs().Float(views[1]);
        W->Form->Menus().Item("CloseAll")->trigger();
        // No question is asked for any view, including the floating one.
        QVERIFY(W->Prompter->Questions().isEmpty());
        QVERIFY(W->Tabs().FolderViews().isEmpty());
        QCOMPARE(TabControl().count(), 0);
        QCOMPARE(W->Form->windowTitle(), QStringLiteral("Orvella by Kestrine"));
        for (const QPointer<TFolderViewForm>& view : views)
            QTRY_VERIFY(view.isNull());
        QVERIFY(!W->Form->Menus().Item("CloseAll")->isEnabled());
    }

    void UpAndDownSelectTheNeighbouringTab_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("tabs");
        // After three openings tab 2 is current. Down wraps to 0 and then goes 1, 2, 0; Up goes 1,
        // 0, wraps to 2 and then goes to 1.
        QTest::newRow("down") << int(Qt::Key_Down) << QList<int>{0, 1, 2, 0};
        QTest::newRow("up") << int(Qt::Key_Up) << QList<int>{1, 0, 2, 1};
    }

    void UpAndDownSelectTheNeighbouringTab()
    {
        QFETCH(int, key);
        QFETCH(QList<int>, tabs);
        QList<TFolderViewForm*> views;
        for (const char* name : {"a", "b", "c"})
            views << W->OpenFolder(W->MakeFolder(name, {QString(name) + ".bmp"}) + '/');
        // Focus on the window itself, so the arrow keys reach it rather than a child.
        W->Form->setFocus();
        for (int tab : tabs) {
            QTest::keyClick(W->Form.get(), Qt::Key(key));
            QCOMPARE(TabControl().currentIndex(), tab);
            QCOMPARE(W->Current(), views[tab]);
        }
    }

    void ClosingADockedTabNextToAFloatingViewFollowsOpeningOrder()
    {
        QList<TFolderViewForm*> views;
        for (const char* name : {"a", "b", "c"})
            views << W->OpenFolder(W->MakeFolder(name, {QString(name) + ".bmp"}) + '/');
        W->Tabs().Float(views[1]);
        TabControl().setCurrentWidget(views[0]);
        QCOMPARE(W->Current(), views[0]);

        // Tab order is a, c, but opening order is a, b, c, and b follows a there, so the floating
        // b becomes current.
        W->Tabs().CloseFolder();
        QCOMPARE(W->Current(), views[1]); // next in opening order, though not in the tabs
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + views[1]->GetFolder() + "/b.bmp");
    }

    void ADockedViewReturnsToItsPlaceAndCloseFolderClosesWhatIsShown()
    {
        QList<TFolderViewForm*> views;
        for (const char* name : {"a", "b", "c"})
            views << W->OpenFolder(W->MakeFolder(name, {QString(name) + ".bmp"}) + '/');
        // The same button floats and docks; docking puts a back at index 0, its place before
        // floating.
        QTest::mouseClick(views[0]->BtnViewMode, Qt::LeftButton); // float
        QVERIFY(views[0]->IsFloating());
        QTest::mouseClick(views[0]->BtnViewMode, Qt::LeftButton); // and dock again
        QVERIFY(!views[0]->IsFloating());
        for (int i = 0; i < views.size(); ++i)
            QCOMPARE(TabControl().widget(i), views[i]);
        QCOMPARE(W->Current(), views[0]);

        // Closing a makes b current. Then, with c current, closing c, the last opened, makes b
        // current again.
        W->Form->Menus().Item("CloseFolder")->trigger();
        QCOMPARE(W->Current(), views[1]);
        QCOMPARE(TabControl().currentWidget(), views[1]);
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + views[1]->GetFolder() + "/b.bmp");
        TabControl().setCurrentWidget(views[2]);
        W->Form->Menus().Item("CloseFolder")->trigger();
        QCOMPARE(W->Current(), views[1]);
        QCOMPARE(TabControl().currentWidget(), views[1]);
    }

    void NamesThatAreNotUtf8OpenReloadAndAreRemembered()
    {
        // A folder "dir\xff" holding "a\xfe.bmp": valid names on Linux that Qt's file classes mangle.
        const QByteArray root = QFile::encodeName(W->Root.path());
        // The POSIX rename on byte paths creates names that QFile's own calls could not spell. The
        // folder then holds "a\xfe.bmp" and the untouched b.bmp.
        QVERIFY(::rename(QFile::encodeName(W->MakeFolder("plain", {"a.bmp", "b.bmp"})).constData(),
                         (root + "/dir\xff").constData()) == 0);
        QVERIFY(::rename((root + "/dir\xff/a.bmp").constData(), (root + "/dir\xff/a\xfe.bmp").constData()) == 0);
        // DecodeFileName turns the bytes into a QString; EncodeFileName must turn that back into
        // the same bytes, as checked below.
        const QString folder = DecodeFileName(root + "/dir\xff");
        const QString picture = folder + '/' + DecodeFileName("a\xfe.bmp");

        W->Form->OpenPath(picture, false, false);
        W->WaitForListings();
        QVERIFY(W->Form->IsPictureLoaded());
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + picture);
        W->Form->setFocus();
        // F5 reloads the current picture through the decoded name.
        QTest::keyClick(W->Form.get(), Qt::Key_F5);
        QVERIFY(W->Form->IsPictureLoaded());
        QVERIFY(W->Prompter->Questions().isEmpty()); // no "File Error", no vanished folder

        // The recent list keeps the folder's exact bytes through the settings file.
        W->Form->close();
        TRecentFolders recent(*W->Hives, *W->Prompter);
        recent.Read();
        QVERIFY(!recent.Items().isEmpty());
        QCOMPARE(EncodeFileName(recent.Items().first()), root + "/dir\xff");
        QVERIFY(recent.ValidateRecentFolder(recent.Items().first()));
        W.reset();
        // Removed by bytes once the window is gone, since the decoded name does not lead back to
        // these files through Qt's file classes.
        RemoveTreeByBytes(root + "/dir\xff");
    }

    void ReloadAfterCloseDoesNothing()
    {
        W->Form->OpenPath(W->MakeFolder("f", {"a.bmp"}) + "/a.bmp", false, false);
        W->WaitForListings();
        QVERIFY(W->Form->IsPictureLoaded());
        // "Close" unloads the picture but keeps the folder tab.
        W->Form->Menus().Item("Close")->trigger();
        QVERIFY(!W->Form->IsPictureLoaded());
        W->Form->setFocus();
        // A reload with no picture loaded neither asks nor loads anything.
        QTest::keyClick(W->Form.get(), Qt::Key_F5);
        QVERIFY(W->Prompter->Questions().isEmpty());
        QVERIFY(!W->Form->IsPictureLoaded());
    }

    void HideFolderTabShowsTheStripOnlyForTwoTabs()
    {
        // The setting must be in place before the window is built, so the first window is thrown
        // away and a new one made with HideFolderTab on.
        W.reset();
        W = std::make_unique<TFolderWindow>([](TSettingsStore& settings) { settings.WriteBool("HideFolderTab", true); });
        QTabBar* strip = TabControl().tabBar();
        W->OpenFolder(W->MakeFolder("a", {"a.bmp"}) + '/');
        QTRY_VERIFY(!strip->isVisible());
        QVERIFY(TabControl().isVisible());
        W->OpenFolder(W->MakeFolder("b", {"b.bmp"}) + '/');
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->count(), 2);
        W->Tabs().CloseFolder();
        QTRY_VERIFY(!strip->isVisible());
        // After the strip hides again, no remaining view is left with its thumbnail display
        // locked.
        for (TFolderViewForm* view : W->Tabs().FolderViews())
            QVERIFY(!view->ThumbnailDisplayLocked());
    }

    void OnlyHeightsAboveTenAreKept_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("stored");
        // Heights of 10 or less are ignored and the stored height stays at 158, the height the
        // filmstrip pane starts with.
        QTest::newRow("9 pixels") << 9 << 158;
        QTest::newRow("10 pixels") << 10 << 158;
        QTest::newRow("11 pixels") << 11 << 11;
        QTest::newRow("120 pixels") << 120 << 120;
    }

    void OnlyHeightsAboveTenAreKept()
    {
        QFETCH(int, height);
        QFETCH(int, stored);
        W->Tabs().TabControlResized(height);
        QCOMPARE(W->Tabs().FilmstripHeight(), stored);
    }

    void DraggingTheSplitterStoresTheFilmstripHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("stored");
        // The tab control cannot be 9 pixels high: the drag folds it away, which is no height either.
        QTest::newRow("9 pixels") << 9 << 158;
        QTest::newRow("120 pixels") << 120 << 120;
    }

    void DraggingTheSplitterStoresTheFilmstripHeight()
    {
        QFETCH(int, height);
        QFETCH(int, stored);
        W->OpenFolder(W->MakeFolder("a", {"a.bmp"}) + '/');
        QSplitter& splitter = *W->Form->Splitter2;
        QCOMPARE(splitter.sizes().value(1), 158);
        // The using-declaration makes QSplitter's protected moveSplitter reachable. Because it
        // names the base's member, &TDrag::moveSplitter is a pointer to a member of QSplitter and
        // applies to the real splitter without a cast.
        struct TDrag : QSplitter {
            using QSplitter::moveSplitter; // what the handle calls while it is dragged
        };
        (splitter.*&TDrag::moveSplitter)(splitter.height() - splitter.handleWidth() - height, 1);
        // The pane is either folded, at 10 pixels or fewer, or exactly the requested height.
        QVERIFY(splitter.sizes().value(1) <= 10 || splitter.sizes().value(1) == height);
        QCOMPARE(W->Tabs().FilmstripHeight(), stored);
        W->Form->close();
        // Closing writes the stored height to the settings under FilmstripHeight.
        QCOMPARE(W->Settings->ReadInt("FilmstripHeight"), stored); // the next start opens the tabs as high
    }

    void FloatingPositionsCascadeAndWrapAtTheDesktopEdge()
    {
        // Each call moves both coordinates on by 16, starting at (32, 32).
        QCOMPARE(W->Tabs().NextFloatingPosition(QSize(100, 100)), QPoint(32, 32));
        QCOMPARE(W->Tabs().NextFloatingPosition(QSize(100, 100)), QPoint(48, 48));
        // Room of 40 across and 60 down: from (48, 48) on, x and y start over at different times.
        const QSize desktop = W->Form->screen()->availableGeometry().size();
        const QSize big = desktop - QSize(40, 60);
        // From (48, 48) the next step, 64, passes both 40 and 60, so both restart at 16. After
        // (32, 32), x at 48 passes 40 and restarts while y at 48 still fits. Next, y at 64 passes
        // 60 and restarts while x goes on to 32.
        const QList<QPoint> expected{{16, 16}, {32, 32}, {16, 48}, {32, 16}};
        for (const QPoint& position : expected)
            QCOMPARE(W->Tabs().NextFloatingPosition(big), position);
    }

    void TabMenuActsOnTheTabUnderThePointer()
    {
        const QString first = W->MakeFolder("first", {"a.png"});
        const QString second = W->MakeFolder("second", {"b.png"});
        W->Form->OpenPath(first + "/", false, false);
        W->Form->OpenPath(second + "/", false, false);
        W->WaitForListings();
        QTabBar* bar = W->Form->ThumbPageControl->tabBar();
        QCOMPARE(W->Current()->GetFolder(), second);
        QMenu* menu = W->Tabs().TabPopupMenu;
        // Queued so it runs after the emit below has brought up the menu. The last item is checked
        // to be Close Folder before it is triggered.
        QTimer::singleShot(0, menu, [menu] {
            QAction* close = menu->actions().last();
            QCOMPARE(close->text(), QStringLiteral("Close Folder"));
            close->trigger();
            menu->close();
        });
        // Emitting the bar's signal directly at tab 0's centre stands in for a right click there
        // while the second tab is current.
        emit bar->customContextMenuRequested(bar->tabRect(0).center());
        QTRY_COMPARE(W->Tabs().FolderViews().size(), 1);
        // The first tab was made current for the menu and then closed, so the second is current
        // again.
        QCOMPARE(W->Current()->GetFolder(), second); // the first tab was made current, then closed
    }

    void WheelStepsTheFocusedFilmstrip()
    {
        TFolderViewForm* view = OpenManyPictures();
        // 40 thumbnails overflow the strip, so its scroll bar is enabled.
        QVERIFY(view->ThumbScrollBar->isEnabled());
        view->ThumbScrollBar->setValue(0);
        view->ThumbView->setFocus();
        QTRY_VERIFY(view->ThumbView->hasFocus());
        const int before = view->ThumbScrollBar->value();
        // A delta of -120 is one notch downward, which moves the bar by exactly one singleStep.
        QWheelEvent down(QPointF(5, 5), view->ThumbView->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->ThumbView, &down);
        QCOMPARE(view->ThumbScrollBar->value(), before + view->ThumbScrollBar->singleStep());
    }

    void WheelOverAFittedPictureBrowsesWhereverTheFocusIs()
    {
        TFolderViewForm* view = OpenManyPictures();
        QWindow* window = W->Form->windowHandle();
        // Wheel events go to the window handle at the widget's centre, so the window routes them
        // as it would real input.
        const auto wheel = [&](QWidget* over, int delta) {
            const QPoint at = over->mapTo(W->Form.get(), over->rect().center());
            QWheelEvent turn(at, W->Form->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(window, &turn);
        };
        // A click on a thumbnail gives the filmstrip the focus.
        TThumbnailStrip* strip = view->ThumbView;
        // The centre of cell 0 in strip coordinates: CellLeft is a content position, so the
        // scrolled-away part ViewX is subtracted.
        const QPoint thumb(strip->CellLeft(0) - strip->ViewX() + strip->ThumbnailSize() / 2, strip->height() / 2);
        QTest::mouseClick(window, Qt::LeftButton, {}, strip->mapTo(W->Form.get(), thumb));
        QTRY_VERIFY(strip->hasFocus());
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("p00.png"));
        const int scrolled = view->ThumbScrollBar->value();

        QWidget* picture = W->Form->ImageEnView1->viewport();
        // Over a fitted picture each downward notch shows the next picture, even though the
        // filmstrip has the focus.
        wheel(picture, -120);
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("p01.png"));
        // Half notches add up, so the second -60 completes a notch and steps to p02. The upward
        // notch steps back to p01, and the filmstrip does not scroll during any of this.
        wheel(picture, -60); // half a notch of a fine wheel: not yet
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("p01.png"));
        wheel(picture, -60);
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("p02.png"));
        wheel(picture, 120);
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("p01.png"));
        QCOMPARE(view->ThumbScrollBar->value(), scrolled);

        // Over the filmstrip the wheel scrolls it.
        wheel(strip, -120);
        QCOMPARE(view->ThumbScrollBar->value(), scrolled + view->ThumbScrollBar->singleStep());
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("p01.png"));
    }

    void WheelOverAPictureLargerThanTheViewScrollsIt()
    {
        // 2000 x 3000 pictures shown at 100 % overflow the view, which gives the vertical scroll
        // bar a range to move in.
        const QString folder = W->MakeFolder("big", {"a.png", "b.png"}, QSize(2000, 3000));
        // Auto fit is turned off before opening, so the picture opens unscaled.
        W->Form->Zoom().ToggleAutoFit(); // shown at 100 %
        W->Form->OpenPath(folder + "/", false, false);
        W->WaitForListings();
        TImageView* viewer = W->Form->ImageEnView1;
        QVERIFY(viewer->verticalScrollBar()->maximum() > 0);
        const QPoint at = viewer->viewport()->mapTo(W->Form.get(), viewer->viewport()->rect().center());
        QWheelEvent turn(at, W->Form->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(W->Form->windowHandle(), &turn);
        // The wheel scrolls the picture instead of browsing, so a.png stays current.
        QVERIFY(viewer->verticalScrollBar()->value() > 0);
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("a.png"));
    }

    void OpenedFoldersBecomeTheMostRecent()
    {
        const QString a = W->MakeFolder("a", {"a.bmp"});
        const QString b = W->MakeFolder("b", {"b.bmp"});
        W->OpenFolder(a + '/');
        W->OpenFolder(b + '/');
        // The newest opening comes first.
        QCOMPARE(W->Form->RecentFolders().Items().mid(0, 2), (QStringList{b, a}));
        // Selecting the already open tab of a leaves b first.
        W->Tabs().OpenPath(a + '/', false, false); // selecting an open tab is no new opening
        QCOMPARE(W->Form->RecentFolders().Items().first(), b);
        W->OpenFolder(a + '/');
        // Reopening a moves it to the front, and the whole list is just a then b, with no second
        // entry for a.
        QCOMPARE(W->Form->RecentFolders().Items(), (QStringList{a, b}));
    }

    void AVanishedFolderOffersToCloseIt_data()
    {
        QTest::addColumn<bool>("reload");
        QTest::newRow("reload") << true;
        QTest::newRow("another picture") << false;
    }

    void AVanishedFolderOffersToCloseIt()
    {
        QFETCH(bool, reload);
        const QString other = W->MakeFolder("other", {"o.bmp"});
        const QString gone = W->MakeFolder("gone", {"a.bmp", "b.bmp"});
        W->OpenFolder(other + '/');
        W->Form->OpenPath(gone + "/a.bmp", false, false);
        W->WaitForListings();
        QPointer<TFolderViewForm> vanishing = W->Current();
        // The folder is deleted from disk while its tab stays open and current.
        QVERIFY(QDir(gone).removeRecursively());

        // Ok answers the error's "Close Folder" button.
        W->Prompter->QueueAnswer(TModalResult::Ok); // "Close Folder"
        if (reload) {
            W->Form->setFocus();
            QTest::keyClick(W->Form.get(), Qt::Key_F5);
        } else {
            // Showing another picture of the vanished folder runs into the same error as
            // reloading.
            W->Form->ShowPicture(vanishing->Ops(), "b.bmp");
        }
        QCOMPARE(W->Prompter->Questions().size(), 1);
        const TErrorReport error = W->Prompter->Questions().first().Error;
        QCOMPARE(error.Title, QStringLiteral("Error"));
        QCOMPARE(error.Text, QStringLiteral("The Image Folder you have open has either been deleted, moved, or renamed."));
        QCOMPARE(error.OkCaption, QStringLiteral("Close Folder"));
        QTRY_VERIFY(vanishing.isNull());

        // Only the tab of other is left, and its picture is shown again.
        QCOMPARE(W->Tabs().FolderViews().size(), 1);
        QCOMPARE(TabControl().count(), 1);
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + other + "/o.bmp");
        QVERIFY(W->Form->IsPictureLoaded());
        // Opening a folder afterwards works normally and updates the title.
        W->OpenFolder(W->MakeFolder("next", {"n.bmp"}) + '/');
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + W->Root.filePath("next/n.bmp"));
    }

    void AVanishedLastFolderLeavesAnEmptyWindow()
    {
        const QString gone = W->MakeFolder("gone", {"a.bmp"});
        W->Form->OpenPath(gone + "/a.bmp", false, false);
        W->WaitForListings();
        QVERIFY(QDir(gone).removeRecursively());
        W->Prompter->QueueAnswer(TModalResult::Ok);
        // ReloadPicture is called directly instead of through F5.
        W->Form->ReloadPicture();
        // With the only tab gone, the window is empty, and a later OpenPath loads pictures again.
        QVERIFY(W->Tabs().FolderViews().isEmpty());
        QVERIFY(!W->Form->IsPictureLoaded());
        QCOMPARE(W->Form->windowTitle(), QStringLiteral("Orvella by Kestrine"));
        QVERIFY(W->Form->LblToOpen->isVisible());
        W->Form->OpenPath(W->MakeFolder("next", {"n.bmp"}) + "/n.bmp", false, false);
        W->WaitForListings();
        QVERIFY(W->Form->IsPictureLoaded());
    }
};

QTEST_MAIN(TestFolderTabs)
#include "tst_foldertabs.moc"
