/*
 * Drives a folder view through the fixture while the test changes its folder with POSIX calls, as
 * another program would, and checks that the listing, selection and shown picture follow within
 * FollowMs. The cases cover watched and polled following, names that are not text, names differing
 * only in case, file-operation holds that defer syncing, a renamed or deleted folder, a closed
 * view giving its watch back, and a pass over 1001 files. Each test builds a new fixture in init,
 * and cleanup fails it when the prompter was asked unexpectedly.
 */
#include "folders/disktracker.h"
#include "folders/folderupdater.h"
#include "folders/folderviewfixture.h"
#include "folders/folderwatcher.h"

#include <QLabel>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>

using namespace orv;

namespace {

// A watcher that the system refuses, as it does when the inotify watches are used up.
class TRefusedWatcher : public TFolderWatcher {
protected:
    // Refusing every watch is enough to push the tracker onto polling.
    bool AddWatch(QFileSystemWatcher&, const QString&) override { return false; }
};

// The two seconds within which a change on disk shows.
constexpr int FollowMs = 2000;

} // namespace

// A folder view following its folder while other programs change it.
class TestDiskTracker : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderViewFixture> F;

private slots:
    void init() { F = std::make_unique<TFolderViewFixture>(); }
    void cleanup()
    {
        QVERIFY(!F->Prompter.AskedUnexpectedly());
        F.reset();
    }

    // Each change is words split on spaces: an action, the file it acts on, and for a rename the
    // new name. The other columns are the sorted listing, the selection and the host's shown name
    // afterwards.
    void ChangesByAnotherProgramShowWithinTwoSeconds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("shown");
        // b.bmp is current; the list is a, b, c.
        QTest::newRow("copied in") << "copy d.bmp" << QStringList{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}
                                   << QStringList{"b.bmp"} << "b.bmp";
        // Renaming the current picture keeps it selected and shown under its new name.
        QTest::newRow("current renamed") << "rename b.bmp e.bmp" << QStringList{"a.bmp", "c.bmp", "e.bmp"}
                                         << QStringList{"e.bmp"} << "e.bmp";
        QTest::newRow("another deleted") << "delete a.bmp" << QStringList{"b.bmp", "c.bmp"} << QStringList{"b.bmp"}
                                         << "b.bmp";
        // Deleting the current picture moves selection and display on to c.bmp, not back to a.bmp.
        QTest::newRow("current deleted") << "delete b.bmp" << QStringList{"a.bmp", "c.bmp"} << QStringList{"c.bmp"}
                                         << "c.bmp";
    }

    void ChangesByAnotherProgramShowWithinTwoSeconds()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, selected);
        QFETCH(QString, shown);
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            QVERIFY(F->WritePicture(name));
        QVERIFY(F->OpenAndFollow("b.bmp"));
        QCOMPARE(F->Host.Name, QString("b.bmp"));
        // Taken before the change so the rename row can check that e.bmp sits at b.bmp's old
        // index, 1.
        const int renamedAt = F->View->Model().IndexOfName("b.bmp");

        const QStringList words = change.split(' ');
        // words[1] is the file acted on in every row; PathBytes takes bytes, so it is converted.
        const QByteArray first = words[1].toUtf8();
        if (words[0] == "copy")
            QVERIFY(F->WritePicture(first));
        else if (words[0] == "rename")
            QCOMPARE(::rename(F->PathBytes(first).constData(), F->PathBytes(words[2].toUtf8()).constData()), 0);
        else
            QCOMPARE(::unlink(F->PathBytes(first).constData()), 0);

        // Sorting the names makes the comparison independent of where the model put an added
        // entry.
        QTRY_COMPARE_WITH_TIMEOUT(F->SortedNames(), listed, FollowMs);
        QCOMPARE(F->View->Model().Selected(), selected);
        QCOMPARE(F->Host.Name, shown);
        if (words[0] == "rename") // in place, not removed and appended
            QCOMPARE(F->View->Model().IndexOfName(words[2]), renamedAt);
    }

    void ANameThatIsNotTextIsAdded()
    {
        QVERIFY(F->WritePicture("a.bmp"));
        QVERIFY(F->OpenAndFollow("a.bmp"));
        // A name that DecodeFileName must turn into a listable QString and EncodeFileName must
        // turn back into the same bytes.
        const QByteArray bytes("caf\xE9 \xFF.bmp");
        QVERIFY(F->WritePicture(bytes));
        const QString name = DecodeFileName(bytes);
        QTRY_VERIFY_WITH_TIMEOUT(F->View->Model().IndexOfName(name) >= 0, FollowMs);
        const PictureEntry& entry = F->View->Model().Entry(F->View->Model().IndexOfName(name));
        // The round trip must give the exact path bytes, or the details read below would open
        // another file.
        QCOMPARE(EncodeFileName(entry.FileName), F->PathBytes(bytes));
        // Its details come from the file of exactly those bytes.
        QTRY_COMPARE(F->View->Model().Entry(F->View->Model().IndexOfName(name)).DimensionsText, QString("40 x 30"));
    }

    void AFolderWhoseNameIsNotTextIsWatched()
    {
        // The folder's own name goes through DecodeFileName, and mkdir gets its encoded bytes.
        F->Folder = F->Dir.path() + QLatin1Char('/') + DecodeFileName("alb\xFFum");
        QCOMPARE(::mkdir(EncodeFileName(F->Folder).constData(), 0755), 0);
        QVERIFY(F->WritePicture("a.bmp"));
        QVERIFY(F->OpenAndFollow("a.bmp"));
        // Not polling shows the watcher accepted the folder's path.
        QVERIFY(!F->View->Tracker().IsPolling());
        QVERIFY(F->WritePicture("b.bmp"));
        QTRY_COMPARE_WITH_TIMEOUT(F->SortedNames(), (QStringList{"a.bmp", "b.bmp"}), FollowMs);
    }

    void NamesDifferingInCaseAreTwoFiles()
    {
        QVERIFY(F->WritePicture("a.bmp"));
        QVERIFY(F->OpenAndFollow("a.bmp"));
        QVERIFY(F->WritePicture("A.bmp"));
        // Both are listed, so the model does not fold case; deleting the lower-case file leaves
        // the other.
        QTRY_COMPARE_WITH_TIMEOUT(F->SortedNames(), (QStringList{"A.bmp", "a.bmp"}), FollowMs);
        QCOMPARE(::unlink(F->PathBytes("a.bmp").constData()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(F->SortedNames(), QStringList{"A.bmp"}, FollowMs);
    }

    void ARefusedWatchFallsBackToPollingAndSaysSo()
    {
        // Set before opening, so the first watch the tracker asks for is refused.
        auto* watcher = new TRefusedWatcher;
        F->View->Tracker().SetWatcher(watcher);
        QVERIFY(F->WritePicture("a.bmp"));
        QVERIFY(F->OpenAndFollow("a.bmp"));
        QVERIFY(F->View->Tracker().IsPolling());
        QVERIFY(!watcher->IsWatching());
        // Only a fragment of the status text is checked; the second status panel must show the
        // same text.
        QVERIFY2(F->Host.StatusText.contains("looked for every"), qPrintable(F->Host.StatusText));
        QCOMPARE(F->View->StatusPanel2->text(), F->Host.StatusText);

        QVERIFY(F->WritePicture("b.bmp"));
        // A poll can find the change up to PollMs late, so the deadline adds it to FollowMs.
        QTRY_COMPARE_WITH_TIMEOUT(F->SortedNames(), (QStringList{"a.bmp", "b.bmp"}),
                                  TDiskTracker::PollMs + FollowMs);
        QCOMPARE(::unlink(F->PathBytes("a.bmp").constData()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(F->SortedNames(), QStringList{"b.bmp"}, TDiskTracker::PollMs + FollowMs);
    }

    void AHoldDelaysFollowingUntilItEnds()
    {
        auto* watcher = new TFolderWatcher;
        F->View->Tracker().SetWatcher(watcher);
        QVERIFY(F->WritePicture("a.bmp"));
        QVERIFY(F->OpenAndFollow("a.bmp"));
        QVERIFY(watcher->IsWatching());

        // Holds nest, so only the second EndFileOperation below releases the view.
        F->View->BeginFileOperation();
        F->View->BeginFileOperation(); // holds nest
        QVERIFY(F->View->IsFileOperationBusy());
        QVERIFY(F->View->ThumbnailDisplayLocked());
        QSignalSpy reported(watcher, &TFolderWatcher::FolderChanged);
        const QList<QByteArray> moved{"m1.bmp", "m2.bmp", "m3.bmp"};
        for (const QByteArray& name : moved)
            QVERIFY(F->WritePicture(name));
        // Waiting for FolderChanged shows the watcher did report the new files; the listing
        // staying at a.bmp is then due to the hold.
        QVERIFY(reported.wait());
        // Even an explicit sync during the hold must leave the listing alone.
        F->View->Tracker().SyncWithDisk(AllSyncModes, false);
        QCoreApplication::processEvents();
        QCOMPARE(F->SortedNames(), QStringList{"a.bmp"});

        // One end of two leaves the view busy and still unsynced.
        F->View->EndFileOperation();
        QVERIFY(F->View->IsFileOperationBusy());
        QCoreApplication::processEvents();
        QCOMPARE(F->SortedNames(), QStringList{"a.bmp"});
        F->View->EndFileOperation();
        QVERIFY(!F->View->ThumbnailDisplayLocked());
        // All of them together, once the hold ends.
        QSignalSpy added(&F->View->Model(), &TFolderModel::EntryAdded);
        // The spy is made once the hold ends, so its count of 3 shows the deferred files arrived
        // as one add each.
        QTRY_COMPARE_WITH_TIMEOUT(F->SortedNames(), (QStringList{"a.bmp", "m1.bmp", "m2.bmp", "m3.bmp"}), FollowMs);
        QCOMPARE(added.count(), 3);
    }

    void ARenamedFolderIsFollowed_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::newRow("watched") << true;
        QTest::newRow("polled") << false;
    }

    void ARenamedFolderIsFollowed()
    {
        QFETCH(bool, watched);
        // The polled row swaps in the refusing watcher before the folder is opened.
        if (!watched)
            F->View->Tracker().SetWatcher(new TRefusedWatcher);
        F->Folder = F->Dir.filePath("album");
        QCOMPARE(::mkdir(QFile::encodeName(F->Folder).constData(), 0755), 0);
        QVERIFY(F->WritePicture("a.bmp"));
        QVERIFY(F->OpenAndFollow("a.bmp"));
        const QString renamed = F->Dir.filePath("album, 2024");
        QCOMPARE(::rename(QFile::encodeName(F->Folder).constData(), QFile::encodeName(renamed).constData()), 0);
        // Later writes go into the folder under its new name.
        F->Folder = renamed;
        // The folder's own rename is not reported; the next change in it is.
        QVERIFY(F->WritePicture("b.bmp"));
        QTRY_COMPARE_WITH_TIMEOUT(F->View->GetFolder(), renamed, TDiskTracker::PollMs + FollowMs);
        QTRY_COMPARE_WITH_TIMEOUT(F->SortedNames(), (QStringList{"a.bmp", "b.bmp"}), TDiskTracker::PollMs + FollowMs);
        // Entry paths and the host's path both take the new folder name, not only the view's
        // folder.
        QCOMPARE(F->View->Model().Entry(0).FileName, renamed + "/a.bmp");
        QCOMPARE(F->Host.Path, renamed + "/a.bmp");
    }

    void ADeletedFolderClosesItsView()
    {
        F->Folder = F->Dir.filePath("album");
        QCOMPARE(::mkdir(QFile::encodeName(F->Folder).constData(), 0755), 0);
        QVERIFY(F->WritePicture("a.bmp"));
        QVERIFY(F->OpenAndFollow("a.bmp"));
        // Queued first, so the prompter answers the deleted-folder question that follows.
        F->Prompter.QueueAnswer(TModalResult::Ok);
        // rmdir needs an empty folder, so the picture goes first.
        QCOMPARE(::unlink(F->PathBytes("a.bmp").constData()), 0);
        QCOMPARE(::rmdir(QFile::encodeName(F->Folder).constData()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(F->Prompter.Questions().size(), 1, FollowMs);
        const TErrorReport asked = F->Prompter.Questions().first().Error;
        QCOMPARE(asked.Title, QString("Error"));
        QCOMPARE(asked.Text, QString("The Image Folder you have open has been deleted."));
        QCOMPARE(asked.OkCaption, QString("Close Folder"));
        // Answering Close Folder stops the tracker and hides the view.
        QTRY_VERIFY(!F->View->Tracker().IsActive());
        QVERIFY(F->View->isHidden());
    }

    void AClosedViewGivesItsWatchBack()
    {
        auto* watcher = new TFolderWatcher;
        F->View->Tracker().SetWatcher(watcher);
        QVERIFY(F->WritePicture("a.bmp"));
        QVERIFY(F->OpenAndFollow("a.bmp"));
        QVERIFY(watcher->IsWatching());
        // Closing must release the watch and stop both the tracker and the update timer.
        QVERIFY(F->View->close());
        QVERIFY(!watcher->IsWatching());
        QVERIFY(!F->View->Tracker().IsActive());
        QVERIFY(!F->View->Updater().FolderUpdateTimer.isActive());
    }

    void AFullPassOnALargeFolderKeepsTheSelection()
    {
        // Empty files are pictures by their names; their thumbnails just fail.
        for (int i = 0; i < 1001; ++i)
            QVERIFY(F->WriteBytes(QByteArray::number(10000 + i) + ".jpg", {}));
        // 1001 files named 10000.jpg to 11000.jpg; 10500.jpg is selected.
        QVERIFY(F->OpenAndFollow("10500.jpg"));
        QCOMPARE(::unlink(F->PathBytes("10000.jpg").constData()), 0);
        QVERIFY(F->WriteBytes("20000.jpg", {}));
        // One file deleted and one added leave the count at 1001, so the next two checks confirm
        // the listing really changed.
        QTRY_COMPARE_WITH_TIMEOUT(F->View->Model().GetCount(), 1001, FollowMs);
        QTRY_VERIFY(F->View->Model().IndexOfName("20000.jpg") >= 0);
        QVERIFY(F->View->Model().IndexOfName("10000.jpg") < 0);
        // The full pass keeps the selection on 10500.jpg.
        QCOMPARE(F->View->Model().Selected(), QStringList{"10500.jpg"});
    }
};

QTEST_MAIN(TestDiskTracker)
#include "tst_disktracker.moc"
