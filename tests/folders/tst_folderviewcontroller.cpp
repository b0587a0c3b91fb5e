/*
 * Tests a folder view controller against a temporary folder of empty files, a fake window host and
 * a temporary trash. Each check compares the host's log of calls ("check", "show", "show back",
 * "clear", "renamed") and the model's names with expected lists. Qt Test runs init before every
 * slot, so each test starts with fresh fixtures. The controller holds the model and host by
 * reference, so both must outlive it. Background loads are observed by waiting on ListingLoaded,
 * or by draining the global thread pool and then the posted events.
 */
#include "core/filetypes.h"
#include "folders/foldermodel.h"
#include "folders/folderviewcontroller.h"
#include "folders/fakefolderhost.h"
#include "support/testfiles.h"
#include "support/trashfixture.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QTemporaryDir>

#include <QtTest>

#include <memory>

using namespace orv;

class TestFolderViewController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTemporaryTrash> FTrash;
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TFakeHost> FHost;
    std::unique_ptr<TFolderModel> FModel;
    // Declared last so it is destroyed first, before the model and host it refers to.
    std::unique_ptr<TFolderViewController> FView;

    // An empty select leaves the path ending in '/', so no file is named. The log is cleared so
    // each test sees only the calls it makes itself. A failing QVERIFY here returns from this
    // helper only, but the test is still marked failed.
    void Open(const QStringList& names, const QString& select)
    {
        for (const QString& name : names)
            QVERIFY(Touch(FDir->filePath(name)));
        QVERIFY(FView->OpenFolder(FDir->path() + QLatin1Char('/') + select));
        FHost->Log.clear();
    }

private slots:
    void init();
    void openFolderShowsTheNamedFile();
    void openFolderWithTrailingSeparatorShowsTheFirstFound();
    void backgroundOpenShowsTheListingWhenItArrives();
    void aNewerLoadOrAGoneViewDropsTheListing();
    void emptyFolderClearsTheViewer();
    void showCurrentRules();
    void goPreviousMovesBackwards();
    void removingTheOnlyPictureClearsTheViewer();
    void renameTellsTheWindow();
    void setFolderMovesTheCurrentPath();
    void selectAndShow();
};

void TestFolderViewController::init()
{
    FTrash.reset(); // the old one restores the environment it found
    // Made only after the old trash is gone, so the new one starts from the restored environment;
    // assigning directly would construct it while the old one was still alive.
    FTrash = std::make_unique<TTemporaryTrash>();
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FHost = std::make_unique<TFakeHost>();
    FModel = std::make_unique<TFolderModel>();
    FView = std::make_unique<TFolderViewController>(*FModel, *FHost);
}

void TestFolderViewController::openFolderShowsTheNamedFile()
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        QVERIFY(Touch(FDir->filePath(name)));
    QVERIFY(FView->OpenFolder(FDir->filePath("b.jpg")));
    QCOMPARE(FView->GetFolder(), FDir->path());
    QCOMPARE(FModel->Names(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    // One "check" comes before the picture is shown.
    QCOMPARE(FHost->Log, (QStringList{"check", "show b.jpg"}));
    QCOMPARE(FHost->View, FView.get());
}

void TestFolderViewController::openFolderWithTrailingSeparatorShowsTheFirstFound()
{
    // With no name given, the expected current file is not fixed; the test takes it from the
    // model.
    Open({"a.jpg", "b.jpg"}, {});
    QCOMPARE(FView->GetSelectedCount(), 1);
    QCOMPARE(FHost->Name, FModel->CurrentName());
    QCOMPARE(FView->IndexOfName(FHost->Name), FModel->Names().indexOf(FHost->Name));
}

void TestFolderViewController::backgroundOpenShowsTheListingWhenItArrives()
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        QVERIFY(Touch(FDir->filePath(name)));
    QSignalSpy loaded(FView.get(), &TFolderViewController::ListingLoaded);
    QSignalSpy progress(FModel.get(), &TFolderModel::LoadProgress);
    FHost->SetCurrentFolderView(FView.get()); // the window makes a new view current first
    // A background open returns true at once: loading is under way, nothing is listed and the host
    // has not been called yet.
    QVERIFY(FView->OpenFolder(FDir->filePath("b.jpg"), nullptr, TLoadMode::Background));
    QVERIFY(FView->IsLoading());
    QCOMPARE(FView->GetCount(), 0);
    QVERIFY(FHost->Log.isEmpty());

    // wait() runs the event loop until the signal arrives or its default timeout ends.
    QVERIFY(loaded.wait());
    QVERIFY(!FView->IsLoading());
    // Success is reported with an empty message.
    QCOMPARE(loaded.first(), (QList<QVariant>{true, QString()}));
    QCOMPARE(FModel->Names(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    QCOMPARE(FHost->Log, (QStringList{"check", "show b.jpg"}));
    // Only the first and last LoadProgress emissions are pinned, as (3, 0) and (0, 0).
    QCOMPARE(progress.first(), (QList<QVariant>{3, 0}));
    QCOMPARE(progress.last(), (QList<QVariant>{0, 0}));

    // A view that is no longer the current one when its listing arrives keeps the viewer as it is.
    TFolderModel otherModel;
    // This controller shares the host, but the host's current view is still FView.
    TFolderViewController other(otherModel, *FHost);
    QSignalSpy otherLoaded(&other, &TFolderViewController::ListingLoaded);
    QVERIFY(other.OpenFolder(FDir->path() + "/", nullptr, TLoadMode::Background));
    QVERIFY(otherLoaded.wait());
    QCOMPARE(otherModel.GetCount(), 3);
    QCOMPARE(FHost->Log, (QStringList{"check", "show b.jpg"}));
    QCOMPARE(FHost->View, FView.get());

    // A folder gone meanwhile is reported, not shown.
    QSignalSpy failed(FView.get(), &TFolderViewController::ListingLoaded);
    // A trailing separator on a folder that does not exist.
    QVERIFY(FView->OpenFolder(FDir->filePath("missing/"), nullptr, TLoadMode::Background));
    QVERIFY(failed.wait());
    // A failure carries false and a non-empty message.
    QCOMPARE(failed.first().first().toBool(), false);
    QVERIFY(!failed.first().last().toString().isEmpty());
    QCOMPARE(FView->GetCount(), 0);
}

void TestFolderViewController::aNewerLoadOrAGoneViewDropsTheListing()
{
    QTemporaryDir other;
    QVERIFY(Touch(other.filePath("old.jpg")));
    QVERIFY(Touch(FDir->filePath("new.jpg")));
    QSignalSpy loaded(FView.get(), &TFolderViewController::ListingLoaded);
    QVERIFY(FView->OpenFolder(other.path() + QLatin1Char('/'), nullptr, TLoadMode::Background));
    // The foreground open starts before the background listing of the other folder arrives. That
    // older result must not replace "new.jpg", and exactly one ListingLoaded is expected.
    QVERIFY(FView->OpenFolder(FDir->path() + QLatin1Char('/')));
    QThreadPool::globalInstance()->waitForDone();
    // Delivers the worker's queued result on this thread without running an event loop.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(FModel->Names(), QStringList{"new.jpg"});
    QCOMPARE(loaded.count(), 1);

    QVERIFY(FView->OpenFolder(other.path() + QLatin1Char('/'), nullptr, TLoadMode::Background));
    // The controller is destroyed while its load runs. The model outlives it and must stay empty.
    FView.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(FModel->GetCount(), 0);
}

void TestFolderViewController::emptyFolderClearsTheViewer()
{
    // The folder holds only a non-picture file.
    QVERIFY(Touch(FDir->filePath("notes.txt")));
    QVERIFY(FView->OpenFolder(FDir->path() + QLatin1Char('/')));
    QCOMPARE(FView->GetCount(), 0);
    QCOMPARE(FHost->Log, (QStringList{"check", "clear"}));
    QCOMPARE(FHost->View, FView.get());
}

void TestFolderViewController::showCurrentRules()
{
    Open({"a.jpg", "b.jpg"}, "a.jpg");
    // The picture already shown is not loaded again.
    FView->ShowCurrent();
    QVERIFY(FHost->Log.isEmpty());
    // The user chose to stay with an edited picture.
    FHost->LetGo = false;
    FView->GoNext();
    QCOMPARE(FHost->Log, QStringList{"check"});
    // A hidden filmstrip setting while the area shows: nothing is shown.
    FHost->LetGo = true;
    FHost->SettingOn = false;
    FHost->Log.clear();
    FView->ShowCurrent();
    QVERIFY(FHost->Log.isEmpty());
    // While the window holds its picture, no question and no existence check.
    FHost->SettingOn = true;
    FHost->Hold = true;
    QVERIFY(QFile::remove(FDir->filePath("b.jpg")));
    FView->ShowCurrent();
    QCOMPARE(FHost->Log, QStringList{"show b.jpg"});
    // A vanished file is not shown.
    FHost->Hold = false;
    FHost->Log.clear();
    // GoPrevious moves from b.jpg to a.jpg and shows it as "show back". GoNext then returns to
    // b.jpg, which was removed above, so only "check" is logged.
    FView->GoPrevious();
    FView->GoNext();
    QCOMPARE(FHost->Log, (QStringList{"check", "show back a.jpg", "check"}));
}

void TestFolderViewController::goPreviousMovesBackwards()
{
    Open({"a.jpg", "b.jpg", "c.jpg"}, "a.jpg");
    // From the first of three files, GoPrevious wraps to c.jpg and shows it backwards. GoNext
    // wraps from c.jpg to a.jpg going forward, so Backwards ends false.
    FView->GoPrevious();
    FView->GoNext();
    QCOMPARE(FHost->Log, (QStringList{"check", "show back c.jpg", "check", "show a.jpg"}));
    QVERIFY(!FHost->Backwards);
    // Five steps from a.jpg among three files ends on c.jpg.
    FView->PageForward(5);
    QCOMPARE(FHost->Name, QStringLiteral("c.jpg"));
}

void TestFolderViewController::removingTheOnlyPictureClearsTheViewer()
{
    Open({"a.jpg"}, "a.jpg");
    QVERIFY(FView->DeletesToTrash());
    QVERIFY(FView->DeletePicture("a.jpg"));
    QVERIFY(!QFile::exists(FDir->filePath("a.jpg")));
    // Files() yields bytes, so decodeName turns them into a path.
    QVERIFY(QFile::exists(QFile::decodeName(FTrash->Files()) + "/a.jpg"));
    QCOMPARE(FView->GetCount(), 0);
    QCOMPARE(FHost->Log, (QStringList{"check", "clear"}));
}

void TestFolderViewController::renameTellsTheWindow()
{
    Open({"a.jpg", "b.jpg"}, "a.jpg");
    // Renaming a file that is not current makes no host call.
    FView->RenamePicture("b.jpg", "x.jpg");
    QVERIFY(FHost->Log.isEmpty());
    FView->RenamePicture("a.jpg", "z.jpg");
    QCOMPARE(FHost->Log, QStringList{"renamed z.jpg"});
    // z.jpg keeps a.jpg's place rather than being re-sorted after x.jpg.
    QCOMPARE(FModel->Names(), (QStringList{"z.jpg", "x.jpg"}));
}

void TestFolderViewController::setFolderMovesTheCurrentPath()
{
    Open({"a.jpg"}, "a.jpg");
    const int updates = FHost->StatusUpdates;
    // With a.jpg current, the host path becomes the new folder joined with that name.
    FView->SetFolder("/moved/pics");
    QCOMPARE(FHost->Path, QStringLiteral("/moved/pics/a.jpg"));
    QVERIFY(FHost->StatusUpdates > updates);
    // Once the host's name no longer matches the current file, the host gets the bare folder.
    FHost->Name = "other.jpg";
    FView->SetFolder("/again");
    QCOMPARE(FHost->Path, QStringLiteral("/again"));
}

void TestFolderViewController::selectAndShow()
{
    Open({"a.jpg", "b.jpg"}, "a.jpg");
    FView->SelectAndShow("a.jpg");
    QVERIFY(FHost->Log.isEmpty());
    // Moving to b.jpg logs two checks and then the show.
    FView->SelectAndShow("b.jpg");
    QCOMPARE(FHost->Log, (QStringList{"check", "check", "show b.jpg"}));
    FHost->Log.clear();
    // With LetGo false the host refuses after one check, and b.jpg stays shown.
    FHost->LetGo = false;
    FView->SelectAndShow("a.jpg");
    QCOMPARE(FHost->Log, QStringList{"check"});
    QCOMPARE(FHost->Name, QStringLiteral("b.jpg"));
}

// Builds the application object that QSignalSpy::wait and the posted events need.
QTEST_MAIN(TestFolderViewController)
#include "tst_folderviewcontroller.moc"
