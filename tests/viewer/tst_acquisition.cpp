#include "support/sanetestconfig.h"
#include "support/testpictures.h"
#include "viewer/acquisition.h"
#include "viewer/savecontroller.h"
#include "viewer/editcontroller.h"
#include "folders/folderviewform.h"
#include "viewer/fakefolderview.h"
#include "viewer/folderwindow.h"
#include "viewer/outputmenus.h"
#include "widgets/imageview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using namespace orv;

// Scans come from SANE's own test backend, the only one the configuration folder names.
class TestAcquisition : public QObject {
    Q_OBJECT

    QTemporaryDir FSaneConfig;
    std::unique_ptr<TFolderWindow> W;

    TAcquisition& Acquisition() { return W->Form->Acquisition(); }
    QMenu* ImportMenu() { return W->Form->OutputMenus().ImportMenu(); }

    void ListSources()
    {
        QSignalSpy listed(&Acquisition(), &TAcquisition::SourcesListed);
        Acquisition().RebuildImportMenu();
        // The count is checked first because a signal already emitted would be missed by wait;
        // otherwise the wait lasts up to 30 seconds.
        QVERIFY(listed.count() > 0 || listed.wait(30000));
    }

    void Scan()
    {
        QSignalSpy acquired(&Acquisition(), &TAcquisition::Acquired);
        QTest::keyClick(W->Form.get(), Qt::Key_I, Qt::ControlModifier);
        QVERIFY(acquired.count() > 0 || acquired.wait(30000));
        QCOMPARE(acquired.first().first().toString(), QString());
    }

private slots:
    void initTestCase()
    {
        // Runs once, before init builds the first window, so every window's scanning sees only the
        // test backend's two devices.
        QVERIFY(UseSaneTestBackend(FSaneConfig.path()));
    }

    void init() { W = std::make_unique<TFolderWindow>(); }
    void cleanup() { W.reset(); }

    void sourcesFillTheImportMenu()
    {
        ListSources();
        const QList<QAction*> items = ImportMenu()->actions();
        QVERIFY(items.size() >= 3);
        QVERIFY2(items[0]->text().endsWith(QLatin1String(" [Ctrl+I]")), qPrintable(items[0]->text()));
        QVERIFY(!items[1]->text().endsWith(QLatin1String(" [Ctrl+I]")));
        QCOMPARE(items[0]->data().toInt(), 0);
        QVERIFY(items[items.size() - 2]->isSeparator());
        QCOMPARE(items.last()->text(), QStringLiteral("Refresh List"));
        QCOMPARE(items.last()->data().toInt(), -1);
        // Refreshing lists them again, the selection kept.
        ListSources();
        // The same count after a refresh shows the list was rebuilt, not appended to.
        QCOMPARE(ImportMenu()->actions().size(), items.size());
        QVERIFY(ImportMenu()->actions()[0]->text().endsWith(QLatin1String(" [Ctrl+I]")));
    }

    void ctrlIOpensTheScanAsANewPicture()
    {
        ListSources();
        Scan();
        QVERIFY(W->Form->IsPictureLoaded());
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("new_image1.jpg"));
        QCOMPARE(W->Form->State().FCurrentPath, QStringLiteral("new_image1.jpg"));
        QVERIFY(W->Form->IsNewImage());
        QVERIFY(W->Form->IsModified());
        QVERIFY(!W->Form->State().FAutoSaveAllowed);
        QVERIFY(W->Form->State().FCurrentFolderView == nullptr);
        QVERIFY(W->Form->ImageEnView1->ImageSize().width() > 10);
        QVERIFY(W->Form->windowTitle().contains(QLatin1String("new_image1.jpg")));

        // The second scan asks about the first; "No" lets it go.
        W->Prompter->QueueAnswer(TModalResult::Cancel);
        Scan();
        // Exactly one question: the first scan asked nothing, and the second asked only about the
        // unsaved new picture.
        QCOMPARE(W->Prompter->Questions().size(), 1);
        QCOMPARE(W->Prompter->Questions().first().Save, TSavePrompt::SaveNewImage);
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("new_image2.jpg"));
    }

    void choosingASourceMovesTheMarkAndScans()
    {
        ListSources();
        QSignalSpy acquired(&Acquisition(), &TAcquisition::Acquired);
        // Index 1 is the second device. Triggering it both selects that device and starts a scan,
        // so Acquired is awaited directly.
        ImportMenu()->actions()[1]->trigger();
        QVERIFY(acquired.wait(30000));
        QCOMPARE(Acquisition().SelectedSource(), 1);
        QVERIFY(ImportMenu()->actions()[1]->text().endsWith(QLatin1String(" [Ctrl+I]")));
        QVERIFY(!ImportMenu()->actions()[0]->text().endsWith(QLatin1String(" [Ctrl+I]")));
        QVERIFY(W->Form->IsPictureLoaded());
    }

    void scanArrivingOverAnEditedPictureWaitsForTheUser()
    {
        ListSources();
        QSignalSpy acquired(&Acquisition(), &TAcquisition::Acquired);
        W->Form->activateWindow();
        QTest::keyClick(W->Form->windowHandle(), Qt::Key_I, Qt::ControlModifier);
        // While the scanner works, the user pastes a picture: the viewer holds unsaved work. (The
        // scan may be done on its thread already; what counts is that the window has not met it.)
        QApplication::clipboard()->setImage(Ramp(40, 30));
        W->Form->Saver().Item("NewFromClipboard")->trigger();
        // The pasted picture takes the .bmp name, and no scan has been delivered yet, so the wait
        // below tests a scan arriving over unsaved work.
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("new_image1.bmp"));
        QCOMPARE(acquired.count(), 0);
        QVERIFY(W->Form->IsModified());
        W->Prompter->QueueAnswer(TModalResult::None); // the save question dismissed: the user stays
        W->Prompter->QueueAnswer(TModalResult::Ok);   // the notice that the scan waits
        QVERIFY(acquired.wait(30000));
        // On arrival the scan is held as PendingScan instead of shown, and the pasted picture
        // keeps its name and its modified state.
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("new_image1.bmp"));
        QVERIFY(W->Form->IsModified());
        QVERIFY(!Acquisition().PendingScan().isNull());

        W->Prompter->QueueAnswer(TModalResult::Cancel); // "No": the pasted picture is let go
        QTest::keyClick(W->Form->windowHandle(), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("new_image2.jpg"));
        QVERIFY(!Acquisition().IsAcquiring()); // the waiting scan, not a new one
        QVERIFY(!W->Prompter->AskedUnexpectedly());
        // Three questions in all: the dismissed save question, the notice, and this last save
        // question.
        QCOMPARE(W->Prompter->Questions().size(), 3);
    }
};

QTEST_MAIN(TestAcquisition)
#include "tst_acquisition.moc"
