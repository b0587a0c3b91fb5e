/*
 * Checks the text functions that turn a picture state and a status input into the status bar text,
 * the window caption and the pointer position text, with no window involved. The status names the
 * file, its size, Modified, a page or Animated, the position in the folder view and the selection
 * count. The caption shows the path, with * when the picture is modified, and falls back to a bare
 * title when nothing is loaded.
 */
#include "viewer/fakefolderview.h"
#include "viewer/picturestate.h"

#include <QtTest>

using namespace orv;

class TestPictureState : public QObject {
    Q_OBJECT

private slots:
    void Texts_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("animating");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("caption");
        QTest::newRow("plain") << false << 0 << false << "b.gif (64x48) (2 of 3) (2 Images Selected)" << "Orvella - /pics/b.gif";
        QTest::newRow("modified") << true << 0 << false << "b.gif (64x48) (Modified) (2 of 3) (2 Images Selected)" << "Orvella - /pics/b.gif*";
        QTest::newRow("page 1 of 4") << false << 4 << false << "b.gif (64x48) (Page 1 of 4) (2 of 3) (2 Images Selected)" << "Orvella - /pics/b.gif (Page 1 of 4)";
        QTest::newRow("animated") << false << 4 << true << "b.gif (64x48) (Animated) (2 of 3) (2 Images Selected)" << "Orvella - /pics/b.gif (Animated)";
    }

    void Texts()
    {
        QFETCH(bool, modified);
        QFETCH(int, frames);
        QFETCH(bool, animating);
        QFETCH(QString, status);
        QFETCH(QString, caption);
        TFakeFolderView folder("/pics", {"a.jpg", "b.gif", "c.png"});
        // Two selected, so the status ends in (2 Images Selected); b.gif is second of three.
        folder.Selected = 2;
        TPictureState state;
        state.FCurrentFolderView = &folder;
        state.FCurrentName = "b.gif";
        state.FCurrentPath = "/pics/b.gif";
        state.FModified = modified;
        // Four frames with animation off read as Page 1 of 4; with animation on, Animated replaces
        // the page.
        const TPictureStatusInput input{true, QSize(64, 48), frames, 0, animating};
        QCOMPARE(StatusText(state, input), status);
        QCOMPARE(CaptionText(state, input), caption);
    }

    void PictureWithoutFolderView()
    {
        TPictureState state;
        state.FCurrentName = "new_image1.bmp";
        state.FCurrentPath = "/tmp/new_image1.bmp";
        // Without a folder view, the status drops the position and selection parts.
        QCOMPARE(StatusText(state, {true, QSize(5, 6), 0, 0, false}), QStringLiteral("new_image1.bmp (5x6)"));
        QCOMPARE(CaptionText(state, {true, QSize(5, 6), 0, 0, false}), QStringLiteral("Orvella - /tmp/new_image1.bmp"));
        // A default state with default input gives a caption with no path.
        QCOMPARE(CaptionText(TPictureState(), {}), QStringLiteral("Orvella by Kestrine"));
    }

    void PointerTexts()
    {
        QCOMPARE(PointerText(true, QSize(40, 30), 39, 29), QStringLiteral("(x:39,y:29)"));
        // Valid coordinates run from 0 to size minus one, so x 40 on a width of 40, or x -1, gives
        // no text.
        QCOMPARE(PointerText(true, QSize(40, 30), 40, 0), QString());
        QCOMPARE(PointerText(true, QSize(40, 30), -1, 5), QString());
        // With the first argument false there is no text, even for a point inside the picture.
        QCOMPARE(PointerText(false, QSize(40, 30), 1, 1), QString());
    }
};

QTEST_GUILESS_MAIN(TestPictureState)
#include "tst_picturestate.moc"
