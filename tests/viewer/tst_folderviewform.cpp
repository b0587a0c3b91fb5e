/*
 * Tests one folder view inside a real main window. The view is checked as a docked filmstrip and
 * as a floating list with details and icon styles. The tests also cover the window's arrow keys,
 * closing with and without the close prompt, mouse selection on thumbnails, and a saved edit
 * replacing its thumbnail. init makes folder f with c.bmp, a.bmp and b.bmp and opens it at a.bmp,
 * so each test starts with one docked tab and a.bmp selected. cleanup fails the test whenever the
 * Prompter reports an unexpected question.
 */
#include "viewer/editcontroller.h"
#include "viewer/folderwindow.h"
#include "widgets/thumbnailstrip.h"

#include <QtTest>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

using namespace orv;

// A folder view inside a real main window: its filmstrip and details list, the window's arrow
// keys, floating and docking, closing with and without the prompt, and clicks on thumbnails.
class TestFolderViewForm : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderWindow> W;
    // The view opened by init; it belongs to W's window.
    TFolderViewForm* FView = nullptr;
    QString FFolder;

    // File names in the strip's order, taken from each item's path.
    QStringList StripNames() const
    {
        QStringList names;
        for (const TThumbnailItem& item : FView->ThumbView->Items())
            names << QFileInfo(item.Path).fileName();
        return names;
    }

    // Looks in the thumbnail popup menu for an exact caption and returns nullptr when none
    // matches.
    QAction* MenuItem(const QString& caption) const
    {
        for (QAction* item : FView->ThumbMenu->actions())
            if (item->text() == caption)
                return item;
        return nullptr;
    }

    // Clicks the centre of cell index in strip coordinates. It first checks that IndexAt agrees,
    // so a point that misses the cell fails here instead of clicking the wrong thumbnail.
    void Click(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        TThumbnailStrip* strip = FView->ThumbView;
        const QPoint centre(strip->CellLeft(index) - strip->ViewX() + strip->ThumbnailSize() / 2, strip->height() / 2);
        QCOMPARE(strip->IndexAt(centre), index);
        QTest::mouseClick(strip, button, modifiers, centre);
    }

private slots:
    void init()
    {
        W = std::make_unique<TFolderWindow>();
        FFolder = W->MakeFolder("f", {"c.bmp", "a.bmp", "b.bmp"});
        FView = W->OpenFolder(FFolder + "/a.bmp");
        QVERIFY(FView);
    }

    void cleanup()
    {
        QVERIFY2(!W->Prompter->AskedUnexpectedly(), qPrintable(W->Prompter->UnexpectedQuestion()));
        W.reset();
    }

    void DockedViewShowsItsFolderAsAFilmstrip()
    {
        QVERIFY(!FView->IsFloating());
        QVERIFY(FView->LargeFilmPanel->isVisible());
        QVERIFY(!FView->ImageView->isVisible());
        QVERIFY(!FView->StatusBar1->isVisible());
        // The model sorts the names, although they were created in the order c, a, b.
        QCOMPARE(FView->Model().Names(), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
        QCOMPARE(StripNames(), FView->Model().Names());
        // Only index 0, the a.bmp opened by init, is highlighted.
        QCOMPARE(FView->ThumbView->Highlighted(), QList<int>{0});
        // A docked tab is captioned with the folder's last name alone.
        QCOMPARE(W->Form->ThumbPageControl->tabText(0), QStringLiteral("f"));
    }

    void HideThumbnailFilmstripHidesTheTabArea()
    {
        QAction* hide = MenuItem("Hide Thumbnail Filmstrip");
        QVERIFY(hide && hide->isVisible());
        hide->trigger();
        QVERIFY(!W->Form->ThumbPageControl->isVisible());
        // ScreenMode also records the filmstrip as hidden.
        QVERIFY(!W->Form->ScreenMode().IsVisible(TWindowPart::Filmstrip));
    }

    void ArrowKeysOnTheWindowStepAndWrap_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("shown");
        // Starting from a.bmp, Right goes b, c and wraps to a; Left wraps to c and then goes b, a.
        QTest::newRow("right") << int(Qt::Key_Right) << QStringList{"b.bmp", "c.bmp", "a.bmp"};
        QTest::newRow("left") << int(Qt::Key_Left) << QStringList{"c.bmp", "b.bmp", "a.bmp"};
    }

    void ArrowKeysOnTheWindowStepAndWrap()
    {
        QFETCH(int, key);
        QFETCH(QStringList, shown);
        W->Form->activateWindow();
        W->Form->setFocus();
        // The window has the focus, not the view's list, so the window handles the arrows.
        QVERIFY(!FView->ListHasFocus());
        for (const QString& name : shown) {
            QTest::keyClick(W->Form.get(), Qt::Key(key));
            QCOMPARE(W->Selected(), QStringList{name});
            QCOMPARE(W->Form->windowTitle(), "Orvella - " + FFolder + '/' + name);
        }
    }

    void FloatingShowsTheListAndDockingReturns()
    {
        // A second tab remains when the view floats. Toolbars are hidden, and the window is moved
        // so the expected position can only come from the screen's available area.
        W->OpenFolder(W->MakeFolder("other", {"o.bmp"}) + '/');
        W->Form->ThumbPageControl->setCurrentWidget(FView);
        W->Form->ScreenMode().SetVisible(TWindowPart::FolderToolBars, false);
        W->Form->move(200, 150); // floating places are on the desktop, not in the window
        emit FView->FloatRequested(FView);
        QVERIFY(FView->IsFloating());
        // The first float lands 32 pixels right and down from the available area's top-left.
        QCOMPARE(FView->pos(), W->Form->screen()->availableGeometry().topLeft() + QPoint(32, 32));
        QVERIFY(FView->FolderControlPanel->isVisible());
        // Floating takes the view out of the tab control.
        QCOMPARE(W->Form->ThumbPageControl->indexOf(FView), -1);
        QVERIFY(FView->isVisible());
        QVERIFY(FView->ImageView->isVisible());
        QVERIFY(FView->StatusBar1->isVisible());
        QVERIFY(!FView->LargeFilmPanel->isVisible());
        // A floating view shows the full path as its title; docked, it shows just "f".
        QCOMPARE(FView->windowTitle(), FFolder);
        QCOMPARE(FView->ImageView->model()->rowCount(), 3);
        // Row 1 holds b.bmp because the rows follow the sorted model.
        QCOMPARE(FView->ImageView->model()->index(1, 0).data().toString(), QStringLiteral("b.bmp"));
        QCOMPARE(FView->ImageView->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(W->Current(), FView);

        // "Small Icons" and "List" show the same rows with the same selection.
        FView->SetListStyle(TFolderViewForm::TListStyle::SmallIcons);
        QVERIFY(FView->ImageIcons->isVisible());
        QVERIFY(!FView->ImageView->isVisible());
        QCOMPARE(FView->ImageIcons->viewMode(), QListView::IconMode);
        FView->ImageIcons->selectionModel()->select(FView->ImageIcons->model()->index(2, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(FView->Model().Selected(), QStringList{"c.bmp"});
        FView->SetListStyle(TFolderViewForm::TListStyle::Details);
        QVERIFY(FView->ImageView->isVisible());
        QCOMPARE(FView->ImageView->selectionModel()->selectedRows().value(0).row(), 2);

        W->Tabs().Dock(FView);
        QVERIFY(!FView->IsFloating());
        QCOMPARE(W->Form->ThumbPageControl->currentWidget(), FView);
        QVERIFY(FView->LargeFilmPanel->isVisible());
        QVERIFY(!FView->ImageView->isVisible());
        QCOMPARE(FView->windowTitle(), QStringLiteral("f"));
        QCOMPARE(StripNames(), FView->Model().Names());
        QVERIFY(!FView->FolderControlPanel->isVisible());

        // Floated again, it comes back at its last floating size, one step further down the cascade.
        const QSize floatingSize(500, 300);
        // Nothing resized the view since its first float, so it comes back at the 632 x 382 it had
        // then.
        W->Tabs().Float(FView);
        QCOMPARE(FView->size(), QSize(632, 382));
        FView->resize(floatingSize);
        W->Tabs().Dock(FView);
        W->Tabs().Float(FView);
        QCOMPARE(FView->size(), floatingSize);
        // Each float steps the cascade by 16: 32 at the first float, 48 here, and 64 at the third.
        QCOMPARE(FView->pos(), W->Form->screen()->availableGeometry().topLeft() + QPoint(64, 64));
    }

    void ClosingAFloatingViewAsksUnlessTheProgramCloses_data()
    {
        QTest::addColumn<bool>("captionButton");
        QTest::addColumn<bool>("promptOn");
        QTest::addColumn<bool>("answerYes");
        // Only the caption button asks, and only while the prompt setting is on. In the rows
        // without a question answerYes is true, as the view is expected to close.
        QTest::newRow("No keeps it open") << true << true << false;
        QTest::newRow("Yes closes it") << true << true << true;
        QTest::newRow("prompt switched off") << true << false << true;
        QTest::newRow("Close Folder never asks") << false << true << true;
    }

    void ClosingAFloatingViewAsksUnlessTheProgramCloses()
    {
        QFETCH(bool, captionButton);
        QFETCH(bool, promptOn);
        QFETCH(bool, answerYes);
        W->Settings->WriteBool("ShowCloseFolderPrompt", promptOn);
        const QString other = W->MakeFolder("other", {"o.bmp"});
        W->OpenFolder(other + '/');
        W->Tabs().Float(FView);
        QVERIFY(FView->IsFloating());
        QCOMPARE(W->Current(), FView);
        QPointer<TFolderViewForm> view = FView;
        // A question is expected only for a caption close with the prompt on.
        const bool asks = captionButton && promptOn;
        if (asks)
            W->Prompter->QueueAnswer(answerYes ? TModalResult::Yes : TModalResult::No);
        if (captionButton)
            FView->close();
        else
            MenuItem("Close Folder")->trigger();
        QCOMPARE(W->Prompter->Questions().size(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(W->Prompter->Questions().first().Notification, TNotificationPrompt::CloseFolder);
        // The view is kept only after a No answer.
        QCOMPARE(W->Tabs().FolderViews().contains(FView), !answerYes);
        if (!answerYes) {
            // The kept view is still shown and still current.
            QVERIFY(view->isVisible());
            QCOMPARE(W->Current(), FView);
            return;
        }
        QTRY_VERIFY(view.isNull());
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + other + "/o.bmp");
        // The tab of other, at index 0, becomes current once the floating view is gone.
        QCOMPARE(W->Form->ThumbPageControl->currentIndex(), 0);
    }

    void ClicksOnThumbnailsSelect_data()
    {
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<QList<int>>("modifiers");
        QTest::addColumn<QStringList>("selected");
        // Buttons and modifiers go into the rows as int lists and are cast back when each click is
        // made.
        const int left = Qt::LeftButton, right = Qt::RightButton, middle = Qt::MiddleButton;
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        const int both = Qt::ControlModifier | Qt::ShiftModifier;
        // a.bmp is current before the clicks.
        QTest::newRow("left selects only") << QList<int>{2} << QList<int>{left} << QList<int>{none} << QStringList{"c.bmp"};
        QTest::newRow("middle selects only") << QList<int>{1} << QList<int>{middle} << QList<int>{none} << QStringList{"b.bmp"};
        QTest::newRow("ctrl adds") << QList<int>{2} << QList<int>{left} << QList<int>{ctrl} << QStringList{"a.bmp", "c.bmp"};
        QTest::newRow("ctrl toggles off") << QList<int>{2, 0} << QList<int>{left, left} << QList<int>{ctrl, ctrl}
                                          << QStringList{"c.bmp"};
        // Left-clicking c makes it current. Shift-clicking a then selects the range from c to a,
        // listed c, b, a.
        QTest::newRow("shift range from the current") << QList<int>{2, 0} << QList<int>{left, left} << QList<int>{none, shift}
                                                      << QStringList{"c.bmp", "b.bmp", "a.bmp"};
        // Ctrl-clicking c gives a, c. Ctrl+Shift on b extends from the last click, c, and adds b
        // after it.
        QTest::newRow("ctrl+shift extends from the last") << QList<int>{2, 1} << QList<int>{left, left}
                                                          << QList<int>{ctrl, both} << QStringList{"a.bmp", "c.bmp", "b.bmp"};
        // Ctrl-clicking b selects a and b. The right click on the already selected a keeps both.
        QTest::newRow("right keeps a selection") << QList<int>{1, 0} << QList<int>{left, right} << QList<int>{ctrl, none}
                                                 << QStringList{"a.bmp", "b.bmp"};
        QTest::newRow("right selects an unselected one") << QList<int>{1} << QList<int>{right} << QList<int>{none}
                                                         << QStringList{"b.bmp"};
    }

    void ClicksOnThumbnailsSelect()
    {
        QFETCH(QList<int>, indexes);
        QFETCH(QList<int>, buttons);
        QFETCH(QList<int>, modifiers);
        QFETCH(QStringList, selected);
        QCOMPARE(W->Selected(), QStringList{"a.bmp"});
        for (int i = 0; i < indexes.size(); ++i)
            Click(indexes[i], Qt::MouseButton(buttons[i]), Qt::KeyboardModifiers(modifiers[i]));
        QCOMPARE(W->Selected(), selected);
        QList<int> highlighted;
        // Highlights are expected at the selected names' model indexes, in selection order.
        for (const QString& name : selected)
            highlighted << FView->Model().IndexOfName(name);
        QCOMPARE(FView->ThumbView->Highlighted(), highlighted);
        // The title shows the first selected name.
        QCOMPARE(W->Form->windowTitle(), "Orvella - " + FFolder + '/' + selected.first());
    }

    void ASavedPictureGetsItsNewThumbnailInItsPlace()
    {
        // The order is recorded first, so a saved thumbnail can be checked to stay in its place.
        const QStringList order = StripNames();
        const int index = int(order.indexOf("a.bmp"));
        TThumbnailStrip* strip = FView->ThumbView;
        QTRY_VERIFY(!strip->Thumbnail(index).isNull());
        // The pictures are 40 x 30, so the first thumbnail is wider than tall.
        QVERIFY(strip->Thumbnail(index).width() > strip->Thumbnail(index).height()); // 40 x 30
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("a.bmp"));
        W->Form->activateWindow();
        // Ctrl+R starts an edit, and the wait allows up to 20 seconds for the editor to finish.
        // The later check expects the saved picture to be taller than wide.
        QTest::keyClick(W->Form->windowHandle(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([this] { return !W->Form->Editor().IsBusy(); }, 20000));
        QVERIFY(W->Form->IsModified());
        // Ctrl+S saves the edited picture, which clears the modified flag.
        QTest::keyClick(W->Form->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!W->Form->IsModified());
        TFolderWindow::WaitForListings();
        // The new, taller thumbnail replaces the old one at the same index.
        QTRY_VERIFY(!strip->Thumbnail(index).isNull() && strip->Thumbnail(index).width() < strip->Thumbnail(index).height());
        QCOMPARE(StripNames(), order);
        // Waits for any late change notice about the rewritten file. The order must still be the
        // same afterwards.
        QTest::qWait(300); // a late notice of the rewrite moves nothing either
        QCOMPARE(StripNames(), order);
        QVERIFY(strip->Thumbnail(index).width() < strip->Thumbnail(index).height());
    }
};

QTEST_MAIN(TestFolderViewForm)
#include "tst_folderviewform.moc"
