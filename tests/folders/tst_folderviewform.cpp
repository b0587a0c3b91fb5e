/*
 * Drives a TFolderViewForm placed in a plain QWidget, the way a user works its filmstrip, tool bar
 * and menu. TFakeHost records what the form reports: the last shown Name, and calls to the OnShow
 * and OnProgress hooks. TScriptedPrompter lets cleanup fail the test if any question was asked
 * unexpectedly. Before each test, init builds a fresh temporary folder, host, prompter and shown
 * window. Tests write small BMP files, call Open to start a listing and wait for it, then click
 * thumbnails at the pixel centres that CellCentre computes from the strip's layout and scroll
 * position.
 */
#include "core/nativefilename.h"
#include "folders/fakefolderhost.h"
#include "folders/foldermodel.h"
#include "folders/folderviewform.h"
#include "folders/picturelistmodel.h"
#include "support/scriptedprompter.h"
#include "support/testpictures.h"
#include "support/trashfixture.h"
#include "widgets/thumbnailstrip.h"

#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace orv;

// A folder view docked in a window of its own, with a main window reduced to its record: what
// the user does to its filmstrip, tool bar and menu.
class TestFolderViewForm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // Tests read Name, the picture last reported as shown, and install OnShow or OnProgress hooks
    // to observe the form's order of work.
    std::unique_ptr<TFakeHost> FHost;
    std::unique_ptr<TScriptedPrompter> FPrompter;
    std::unique_ptr<QWidget> FWindow;
    // Owned by FWindow through the parent relation; the raw pointer is cleared in cleanup once the
    // window has deleted the form.
    TFolderViewForm* FView = nullptr;

    QString MakePicture(const QString& name)
    {
        const QString path = FDir->filePath(name);
        // Returns an empty string when the 40x30 picture cannot be saved, so callers check isEmpty
        // instead of the save result.
        return Flat(40, 30, qRgb(200, 40, 40)).save(path, "BMP") ? path : QString();
    }

    // Opens the folder (a trailing "/" selects the first picture) and waits for its listing.
    void Open(const QString& select)
    {
        // The spy is made before OpenFolder so that an emission during the call itself is not
        // missed.
        QSignalSpy loaded(&FView->Controller(), &TFolderViewController::ListingLoaded);
        FView->OpenFolder(FDir->path() + QLatin1Char('/') + select);
        QVERIFY(loaded.wait());
        // The first argument of the first emission must be true, meaning the listing succeeded.
        QVERIFY(loaded.first().first().toBool());
    }

    QPoint CellCentre(int index) const
    {
        const TThumbnailStrip* strip = FView->ThumbView;
        // x is the cell's left edge in content coordinates, minus the scroll offset, plus half a
        // thumbnail. For example, with CellLeft 100, ViewX 40 and size 64, x is 92. y is always
        // the strip's vertical middle.
        return QPoint(strip->CellLeft(index) - strip->ViewX() + strip->ThumbnailSize() / 2, strip->height() / 2);
    }

    // Gives -1 when the name is not listed, which would make CellCentre use a cell that does not
    // exist.
    int IndexOf(const QString& name) const { return FView->Model().Names().indexOf(name); }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FHost = std::make_unique<TFakeHost>();
        FPrompter = std::make_unique<TScriptedPrompter>();
        FWindow = std::make_unique<QWidget>();
        // Parented to the window, so resetting FWindow also deletes the form.
        FView = new TFolderViewForm(*FHost, *FPrompter, FWindow.get());
        auto* layout = new QVBoxLayout(FWindow.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(FView);
        FWindow->resize(700, 200);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        FView->ApplyDockState(false);
        // Tests later call Ops()->GoNext and IndexOfName and read FHost->Name, which go through
        // this registration.
        FHost->SetCurrentFolderView(FView->Ops());
    }

    void cleanup()
    {
        // Checked before anything is torn down, while the prompter still holds its record.
        QVERIFY(!FPrompter->AskedUnexpectedly());
        // The window goes first, so the form, which holds references to the host and prompter, is
        // deleted while both still exist.
        FWindow.reset();
        FView = nullptr;
        FPrompter.reset();
        FHost.reset();
        // The tree is removed by its encoded bytes before QTemporaryDir is destroyed, so names
        // that do not decode cleanly are passed as bytes.
        RemoveTreeByBytes(QFile::encodeName(FDir->path()));
        FDir.reset();
    }

    void ARightClickSelectsBeforeTheMenuOpens_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("atTheMenu");
        // Right-clicking an unselected b.bmp while a.bmp is selected must replace the selection
        // with b.bmp alone.
        QTest::newRow("on a picture not selected") << QStringList{"a.bmp"} << QStringList{"b.bmp"};
        // Right-clicking b.bmp while a.bmp and b.bmp are selected must keep both selected, with
        // a.bmp still reported to the host.
        QTest::newRow("on one of several selected") << QStringList{"a.bmp", "b.bmp"} << QStringList{"a.bmp", "b.bmp"};
    }
    void ARightClickSelectsBeforeTheMenuOpens()
    {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, atTheMenu);
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            QVERIFY(!MakePicture(name).isEmpty());
        Open("a.bmp");
        for (const QString& name : selected)
            QTest::mouseClick(FView->ThumbView, Qt::LeftButton, name == selected.first() ? Qt::NoModifier : Qt::ControlModifier,
                              CellCentre(IndexOf(name)));
        QCOMPARE(FView->Model().Selected(), selected);

        QStringList seen;
        bool shown = false;
        // The selection is sampled at aboutToShow, so the test sees what was selected before the
        // menu appears, not after.
        connect(FView->ThumbMenu, &QMenu::aboutToShow, this, [&] {
            shown = true;
            seen = FView->Model().Selected();
        });
        // Through the window, as the platform delivers it: the context menu request follows the press.
        const QPoint atB = FView->ThumbView->mapTo(FWindow.get(), CellCentre(IndexOf("b.bmp")));
        QTest::mousePress(FWindow->windowHandle(), Qt::RightButton, Qt::NoModifier, atB);
        QTRY_VERIFY(shown);
        QCOMPARE(seen, atTheMenu);
        // The host's current picture is the first expected name: b.bmp in one row and a.bmp in the
        // other.
        QCOMPARE(FHost->Name, atTheMenu.first());
        FView->ThumbMenu->hide();
        // The release arrives after the menu is hidden, and the next check confirms it does not
        // change the selection again.
        QTest::mouseRelease(FView->ThumbView, Qt::RightButton, Qt::NoModifier, CellCentre(IndexOf("b.bmp")));
        QCOMPARE(FView->Model().Selected(), atTheMenu);
    }

    void TheSecondOfTwoNamesDifferingInCaseIsShownAndPassed()
    {
        for (const char* name : {"a.bmp", "A.bmp", "b.bmp"})
            QVERIFY(!MakePicture(name).isEmpty());
        Open(QString());
        QCOMPARE(FView->Model().GetCount(), 3);
        const QString first = FView->Model().Names().at(0);
        const QString second = FView->Model().Names().at(1);
        // The two case variants must sit next to each other at rows 0 and 1, with b.bmp third.
        QCOMPARE(first.compare(second, Qt::CaseInsensitive), 0);

        QTest::mouseClick(FView->ThumbView, Qt::LeftButton, Qt::NoModifier, CellCentre(1));
        QCOMPARE(FHost->Name, second);
        QCOMPARE(FView->ThumbView->Highlighted(), QList<int>{1});
        // IndexOfName must give 1 exactly, not the case-insensitive match at 0.
        QCOMPARE(FView->Ops()->IndexOfName(FHost->Name), 1);

        QTest::mouseClick(FView->ThumbView, Qt::LeftButton, Qt::NoModifier, CellCentre(0));
        QCOMPARE(FHost->Name, first);
        QStringList walked;
        for (int i = 0; i < 3; ++i) {
            FView->Ops()->GoNext();
            walked << FHost->Name;
        }
        // Starting at the first name, three GoNext calls visit second, then b.bmp, then wrap back
        // to first.
        QCOMPARE(walked, (QStringList{second, "b.bmp", first}));
    }

    void OpeningAFolderSelectsItsFirstPictureByName()
    {
        for (const char* name : {"m.bmp", "_z.bmp", "K.bmp", "x.bmp", "L.bmp"})
            QVERIFY(!MakePicture(name).isEmpty());
        Open(QString());
        // m.bmp was written first, so K.bmp being shown means the first picture follows the
        // model's name order, not the order the files were created.
        QCOMPARE(FHost->Name, QStringLiteral("K.bmp"));
        QCOMPARE(FView->Model().Selected(), QStringList{"K.bmp"});
    }

    void TheThumbnailsInSightAreAskedForBeforeThePictureIsDecoded()
    {
        // The first picture is decoded on the UI thread right after the listing arrives: the
        // workers read the thumbnails in sight meanwhile instead of after it.
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            QVERIFY(!MakePicture(name).isEmpty());
        int askedAtShow = -1;
        // OnShow runs when the host is told to show a picture. The count is the strip's pending
        // requests plus every cell no longer Waiting.
        FHost->OnShow = [&](const QString&) {
            const TThumbnailStrip& strip = *FView->ThumbView;
            askedAtShow = strip.PendingRequests();
            for (int i = 0; i < strip.Count(); ++i)
                askedAtShow += strip.ThumbnailState(i) != TThumbnailStrip::TThumbnailState::Waiting;
        };
        Open(QString());
        QCOMPARE(FHost->Name, QStringLiteral("a.bmp"));
        // 3 means every one of the three cells had been requested or finished by the time the
        // first picture was shown.
        QCOMPARE(askedAtShow, 3);
    }

    void TheProgressEndsBeforeTheViewsTakeTheListing()
    {
        // The main window repaints its progress bar at once, and with it every view: a view
        // must not be painted with the new list before its selection and position are set.
        for (const char* name : {"a.bmp", "b.bmp"})
            QVERIFY(!MakePicture(name).isEmpty());
        QList<int> countsAtTheEnd;
        FHost->OnProgress = [&](int maximum, int) {
            // A maximum of 0 marks the end of progress; the strip's count is recorded at that
            // moment.
            if (maximum == 0)
                countsAtTheEnd << FView->ThumbView->Count();
        };
        Open("b.bmp");
        // Exactly one end was seen, and the strip was still empty then. Afterwards the list
        // arrives with b.bmp highlighted at index 1.
        QCOMPARE(countsAtTheEnd, QList<int>{0});
        QCOMPARE(FView->ThumbView->Highlighted(), QList<int>{1});
    }

    void RefreshLeavesAWebFolderAsItIs()
    {
        QVERIFY(!MakePicture("a.bmp").isEmpty());
        TFolderModel& model = FView->Model();
        model.SetFolder(FDir->path());
        model.SetWebFolder("http://h.test/", [](const QString& url) { return url.section('/', -1); });
        QVERIFY(model.AddPicture("a.bmp", 1, {}, {}, "http://h.test/a.bmp", "http://h.test/"));
        QVERIFY(model.AddPicture("b.bmp", 1, {}, {}, "http://h.test/b.bmp", "http://h.test/"));
        // Both refresh routes are used: the tool button, then the menu item found by its text.
        QTest::mouseClick(FView->BtnRefresh, Qt::LeftButton);
        for (QAction* item : FView->ThumbMenu->actions())
            if (item->text() == QLatin1String("Refresh View [Shift+F5]"))
                item->trigger();
        // After both refreshes the names, cell count and source address are unchanged.
        QCOMPARE(model.Names(), (QStringList{"a.bmp", "b.bmp"}));
        QCOMPARE(FView->ThumbView->Count(), 2);
        QCOMPARE(model.Entry(1).SourceUrl, QStringLiteral("http://h.test/b.bmp"));
    }

    void DetailsDoNotReloadTheThumbnails()
    {
        for (const char* name : {"a.bmp", "b.bmp"})
            QVERIFY(!MakePicture(name).isEmpty());
        Open("a.bmp");
        const auto ready = [this] {
            return FView->ThumbView->ThumbnailState(0) == TThumbnailStrip::TThumbnailState::Ready
                && FView->ThumbView->ThumbnailState(1) == TThumbnailStrip::TThumbnailState::Ready;
        };
        // Idle: the cache entries of the small cells are written after the thumbnails came.
        QTRY_VERIFY(ready() && FView->ThumbView->PendingLoads() == 0);
        // What the background reading of dimensions delivers.
        FView->Model().SetDimensions(0, 40, 30);
        FView->Model().SetDimensions(1, 40, 30);
        // Setting dimensions must leave both cells Ready and start no loads.
        QVERIFY(ready());
        QCOMPARE(FView->ThumbView->PendingLoads(), 0);
        // A file saved over is made anew.
        FView->Model().UpdatePicture("b.bmp");
        // UpdatePicture returns cell 1 to Waiting at once, before it is read again.
        QCOMPARE(FView->ThumbView->ThumbnailState(1), TThumbnailStrip::TThumbnailState::Waiting);
        QTRY_VERIFY(ready());
    }

    void SizesBeyondFourGiBAndAnyNameInTheHint()
    {
        // The name is made from bytes with DecodeFileName, and later checks compare against that
        // decoded string.
        const QString name = DecodeFileName("x|y\xff.bmp");
        const int fd = ::open(EncodeFileName(FDir->filePath(name)).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        // 5 << 30 is 5,368,709,120 bytes, more than the 4,294,967,296 that 32 bits can count.
        const bool sized = ::ftruncate(fd, qint64(5) << 30) == 0; // sparse: takes no room
        ::close(fd);
        QVERIFY(sized);
        Open(QString());
        QCOMPARE(FView->Model().Names(), QStringList{name});
        // The expected text uses the system locale with two decimals and " GB", for example "5.00
        // GB" in an English locale.
        const QString five = QLocale::system().toString(5.0, 'f', 2) + QStringLiteral(" GB");

        // The same size text must appear in the detail list's size column and in both status
        // panels.
        QCOMPARE(FView->ImageView->model()->index(0, TPictureListModel::SizeColumn).data().toString(), five);
        QVERIFY2(FView->StatusPanel0->text().contains(five), qPrintable(FView->StatusPanel0->text()));
        QVERIFY2(FView->StatusPanel1->text().contains(five), qPrintable(FView->StatusPanel1->text()));

        // The spy is made before the moves, so only hints caused by them are counted.
        QSignalSpy hint(FView->ThumbView, &TThumbnailStrip::HintChanged);
        QTest::mouseMove(FView->ThumbView, QPoint(0, 0)); // off the thumbnails first
        QTest::mouseMove(FView->ThumbView, CellCentre(0));
        // Exactly one hint change is expected, from the move onto cell 0.
        QTRY_COMPARE(hint.count(), 1);
        QCOMPARE(hint.first().first().toString(), name);
        QTRY_VERIFY(QToolTip::isVisible());
        // The tooltip is three CR LF-separated lines: the name, the size, and the position "(1 of
        // 1)".
        QCOMPARE(QToolTip::text(), name + QStringLiteral("\r\n") + five + QStringLiteral("\r\n(1 of 1)"));
    }

    void ToolButtonsShowIconsWithTheirHints()
    {
        // The hints are compared in the order findChildren returns the buttons.
        const QList<QToolButton*> buttons = FView->FolderControlPanel->findChildren<QToolButton*>();
        QStringList hints;
        for (const QToolButton* button : buttons) {
            hints << button->toolTip();
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        }
        QCOMPARE(hints, (QStringList{"Close Folder", "Advanced Folder View...", "Sort Images", "Refresh View [Shift+F5]",
                                     "Open in Another Program"}));

        // The icon's cacheKey is kept, so the check after floating proves the icon was replaced,
        // not merely that it still exists.
        const qint64 docked = FView->BtnViewMode->icon().cacheKey();
        FView->FloatView(QPoint(10, 10));
        QCOMPARE(FView->BtnViewMode->toolTip(), QStringLiteral("Return to Filmstrip"));
        QVERIFY(!FView->BtnViewMode->icon().isNull());
        QVERIFY(FView->BtnViewMode->icon().cacheKey() != docked);
        delete FView; // floating, it is no longer the window's child
        FView = nullptr;
    }
};

QTEST_MAIN(TestFolderViewForm)
#include "tst_folderviewform.moc"
