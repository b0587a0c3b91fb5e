/*
 * Tests TFilmstripPanel on its own. Each test shows a fresh panel at 634 by 158 and waits until it
 * is exposed, because the strip's size is only settled once the panel is laid out. Items makes
 * placeholder entries whose paths do not exist, so the tests never read an image file. Scrolling
 * is measured in two units: the scroll bar value counts steps of 29 pixels, a quarter of 118
 * rounded down, while ViewX counts pixels, so value 3 gives 87.
 */
#include "folders/filmstrippanel.h"
#include "widgets/thumbnailstrip.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace orv;

// The docked filmstrip on its own: its geometry follows its height, and its scroll bar, quick
// buttons and hole strips move the thumbnails as the user works them.
class TestFilmstripPanel : public QObject {
    Q_OBJECT

    static QList<TThumbnailItem> Items(int count)
    {
        QList<TThumbnailItem> items;
        for (int i = 0; i < count; ++i)
            items.append({QStringLiteral("/nonexistent/p%1.jpg").arg(i), QString()});
        return items;
    }

private slots:
    void TheThumbnailsFollowThePanelHeight()
    {
        TFilmstripPanel panel;
        panel.resize(634, 158);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // 158 - 12 - 12 - 16 = 118 high, thumbnails 4 less, a scroll step a quarter of the height.
        QCOMPARE(panel.ThumbView->ThumbnailSize(), 114);
        QCOMPARE(panel.ThumbView->height(), 118);
        panel.ThumbView->SetItems(Items(100));
        panel.UpdateScrollRange();
        QVERIFY(panel.ThumbScrollBar->isEnabled());
        panel.ThumbScrollBar->setValue(3);
        QCOMPARE(panel.ThumbView->ViewX(), 3 * 29);
        QCOMPARE(panel.TopFilmImage->pixmap().width(), panel.ThumbView->width());
    }

    void TheQuickButtonsMoveByAViewLessOneThumbnail()
    {
        TFilmstripPanel panel;
        panel.resize(634, 158);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.ThumbView->SetItems(Items(100));
        panel.UpdateScrollRange();
        // A quick button moves by the visible width less one thumbnail, so the thumbnail that was
        // last in view stays in view.
        const int step = panel.ThumbView->width() - panel.ThumbView->ThumbnailSize();
        QTest::mouseClick(panel.SBtnQuickRight, Qt::LeftButton);
        QCOMPARE(panel.ThumbView->ViewX(), step);
        // The scroll bar follows in whole steps; integer division drops any remainder.
        QCOMPARE(panel.ThumbScrollBar->value(), step / 29);
        QTest::mouseClick(panel.SBtnQuickLeft, Qt::LeftButton);
        QCOMPARE(panel.ThumbView->ViewX(), 0);
    }

    void AFolderThatFitsHasNoScrolling()
    {
        TFilmstripPanel panel;
        panel.resize(634, 158);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.ThumbView->SetItems(Items(3));
        panel.UpdateScrollRange();
        // Three thumbnails fit in the width, so the scroll bar is disabled and stays at 0.
        QVERIFY(!panel.ThumbScrollBar->isEnabled());
        QCOMPARE(panel.ThumbScrollBar->value(), 0);
    }

    void AClickOnAHoleStripIsReported()
    {
        TFilmstripPanel panel;
        panel.resize(634, 158);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy released(&panel, &TFilmstripPanel::HoleStripReleased);
        // A click on a hole strip emits HoleStripReleased once.
        QTest::mouseClick(panel.BotFilmImage, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
        QCOMPARE(released.count(), 1);
        // Once the panel is closing, a click on either strip is no longer reported, so the count
        // stays at 1.
        panel.SetClosing();
        QTest::mouseClick(panel.TopFilmImage, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
        QCOMPARE(released.count(), 1);
    }
};

QTEST_MAIN(TestFilmstripPanel)
#include "tst_filmstrippanel.moc"
