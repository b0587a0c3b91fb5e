/*
 * Checks the menu of other programs offered for a selection of files. Each test makes its own
 * temporary desktop and adds program entries to it. It then builds a TShellVerbMenu over a tool
 * button, a scripted prompter and a TOpenWith, and calls BuildShellVerbMenu before reading
 * ShellPopupMenu. The tests check which captions appear, whether the button is enabled, what
 * arguments a chosen program receives and what is reported when it cannot start.
 */
#include "core/nativefilename.h"
#include "folders/fakefolderhost.h"
#include "folders/foldermodel.h"
#include "folders/folderviewcontroller.h"
#include "folders/folderviewform.h"
#include "folders/shellverbmenu.h"
#include "support/desktopfixture.h"
#include "support/scriptedprompter.h"
#include "support/testpictures.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace orv;

namespace {

// Creates or truncates an empty file with mode 0644 through POSIX open on a byte path, so the name
// on disk is exactly the bytes the test later expects among the recorded arguments; true only when
// both open and close succeed.
bool MakeFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

// Action texts in menu order; a menu with no actions gives an empty list.
QStringList Captions(const QMenu* menu)
{
    QStringList captions;
    for (const QAction* action : menu->actions())
        captions << action->text();
    return captions;
}

} // namespace

// The folder view's "Open in Another Program" menu on a desktop of the test's own.
class TestShellVerbMenu : public QObject {
    Q_OBJECT

private slots:
    // The expected lists below contain neither "Ourselves", whose command is the path given to
    // TOpenWith, nor "Print It", though both list jpeg and png.
    void MenuOffersWhatEverySelectedTypeShares()
    {
        TTemporaryDesktop desktop;
        QVERIFY(desktop.AddApp("both.desktop", "Both Types", "image/jpeg;image/png;", "both %F"));
        QVERIFY(desktop.AddApp("jpeg.desktop", "Jpeg Editor", "image/jpeg;", "jpeg %F"));
        QVERIFY(desktop.AddApp("ours.desktop", "Ourselves", "image/jpeg;image/png;", "/opt/orvella/OrvView4 %F"));
        QVERIFY(desktop.AddApp("printer.desktop", "Print It", "image/jpeg;image/png;", "lp %F"));
        QToolButton button;
        TScriptedPrompter prompter;
        TShellVerbMenu menu(button, prompter, TOpenWith(TXdgFolders::FromEnvironment(), {"/opt/orvella/OrvView4"}));
        // An empty selection gives an empty menu and a disabled button.
        menu.BuildShellVerbMenu(QStringLiteral("/pics"), {});
        QVERIFY(Captions(menu.ShellPopupMenu).isEmpty());
        QVERIFY(!button.isEnabled());
        // "b.JPG" counts as jpeg despite its upper-case extension, so the two entries that list
        // image/jpeg are offered.
        menu.BuildShellVerbMenu(QStringLiteral("/pics"), {"a.jpg", "b.JPG"});
        QCOMPARE(Captions(menu.ShellPopupMenu), (QStringList{"Both Types", "Jpeg Editor"}));
        QVERIFY(button.isEnabled());
        // The built menu is the one attached to the button.
        QCOMPARE(button.menu(), menu.ShellPopupMenu);
        // Mixing jpeg and png leaves only the entry that lists both types; "Jpeg Editor" drops
        // out.
        menu.BuildShellVerbMenu(QStringLiteral("/pics"), {"a.jpg", "c.png"});
        QCOMPARE(Captions(menu.ShellPopupMenu), QStringList{"Both Types"});
        // No entry lists the type of c.txt, so nothing is shared: the menu is empty and the button
        // is disabled again.
        menu.BuildShellVerbMenu(QStringLiteral("/pics"), {"a.jpg", "c.txt"});
        QVERIFY(Captions(menu.ShellPopupMenu).isEmpty());
        QVERIFY(!button.isEnabled());
    }

    // The view asks after every change; the menu looks at the desktop again when it opens.
    void AProgramInstalledMeanwhileIsOfferedWhenTheMenuOpens()
    {
        TTemporaryDesktop desktop;
        QVERIFY(desktop.AddApp("jpeg.desktop", "Jpeg Editor", "image/jpeg;", "jpeg %F"));
        QToolButton button;
        TScriptedPrompter prompter;
        TShellVerbMenu menu(button, prompter, TOpenWith(TXdgFolders::FromEnvironment()));
        menu.BuildShellVerbMenu(QStringLiteral("/pics"), {"a.jpg"});
        QCOMPARE(Captions(menu.ShellPopupMenu), QStringList{"Jpeg Editor"});
        // This entry is added after the first build, and the captions are checked only once the
        // popup has been shown.
        QVERIFY(desktop.AddApp("later.desktop", "Later Editor", "image/jpeg;", "later %F"));
        menu.BuildShellVerbMenu(QStringLiteral("/pics"), {"b.jpg", "c.JPG"});
        menu.ShellPopupMenu->popup(QPoint(0, 0));
        QCOMPARE(Captions(menu.ShellPopupMenu), (QStringList{"Jpeg Editor", "Later Editor"}));
        menu.ShellPopupMenu->hide();
        // A choice made now runs on what is selected now.
        QVERIFY(desktop.AddApp("recorder.desktop", "Recorder", "image/png;", desktop.Recorder() + " %F"));
        // The root is a real folder, so the recorder receives an existing path.
        menu.BuildShellVerbMenu(desktop.Root(), {"x.png"});
        QCOMPARE(Captions(menu.ShellPopupMenu), QStringList{"Recorder"});
        // Rebuilt for y.png without reopening the menu; the trigger must run on y.png, not on the
        // earlier x.png.
        menu.BuildShellVerbMenu(desktop.Root(), {"y.png"});
        menu.ShellPopupMenu->actions().front()->trigger();
        // QTRY keeps processing events until the started program has written its arguments.
        QTRY_COMPARE(desktop.RecordedArguments(), QByteArrayList{QFile::encodeName(desktop.Root()) + "/y.png"});
    }

    void ChoosingAnEntryRunsItOnEverySelectedPicture()
    {
        TTemporaryDesktop desktop;
        QVERIFY(desktop.AddApp("recorder.desktop", "Recorder", "image/jpeg;image/png;", desktop.Recorder() + " %F"));
        // The folder is kept as bytes so the recorded arguments can be compared byte for byte.
        const QByteArray folder = QFile::encodeName(desktop.Root()) + "/pics";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        const QByteArrayList names{"with space.jpg", "caf\xe9.png"};
        for (const QByteArray& name : names)
            QVERIFY(MakeFile(folder + '/' + name));
        QToolButton button;
        TScriptedPrompter prompter;
        TShellVerbMenu menu(button, prompter, TOpenWith(TXdgFolders::FromEnvironment()));
        // The menu receives the folder and the bare names separately, decoded from the same bytes
        // that named the files.
        menu.BuildShellVerbMenu(DecodeFileName(folder), {DecodeFileName(names[0]), DecodeFileName(names[1])});
        QCOMPARE(Captions(menu.ShellPopupMenu), QStringList{"Recorder"});
        menu.ShellPopupMenu->actions().front()->trigger();
        QTRY_COMPARE(desktop.RecorderRuns(), 1);
        // The entry ran once with both full paths, in selection order, because %F takes every file
        // in a single run.
        QTRY_COMPARE(desktop.RecordedArguments(), (QByteArrayList{folder + '/' + names[0], folder + '/' + names[1]}));
        // Starting successfully asks the user nothing.
        QVERIFY(prompter.Questions().isEmpty());
    }

    void TheFolderViewsButtonRunsTheProgramOnTheSelection()
    {
        TTemporaryDesktop desktop;
        // Only bmp is registered, matching the two pictures written below.
        QVERIFY(desktop.AddApp("recorder.desktop", "Recorder", "image/bmp;", desktop.Recorder() + " %F"));
        const QString folder = desktop.Root() + QStringLiteral("/pics");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(Flat(8, 8, qRgb(1, 2, 3)).save(folder + QStringLiteral("/with space.bmp"), "BMP"));
        QVERIFY(Flat(8, 8, qRgb(1, 2, 3)).save(folder + QStringLiteral("/plain.bmp"), "BMP"));
        const QByteArray odd = QFile::encodeName(folder) + "/caf\xe9.bmp";
        // The second picture is renamed through byte paths, so it gets the name held in odd.
        QVERIFY(std::rename(QFile::encodeName(folder + QStringLiteral("/plain.bmp")).constData(), odd.constData()) == 0);
        TFakeHost host;
        TScriptedPrompter prompter;
        QWidget window;
        auto* view = new TFolderViewForm(host, prompter, &window);
        (new QVBoxLayout(&window))->addWidget(view);
        window.show();
        host.SetCurrentFolderView(view->Ops());
        // The spy is made before OpenFolder so the ListingLoaded signal cannot be missed.
        QSignalSpy loaded(&view->Controller(), &TFolderViewController::ListingLoaded);
        view->OpenFolder(folder + QLatin1Char('/'));
        QVERIFY(loaded.wait());
        view->Model().SelectAll();
        // Commands are refreshed after the selection changes; only then are the button and its
        // menu checked.
        view->Controller().UpdateCommands();
        QVERIFY(view->BtnShellExecute->isEnabled());
        QCOMPARE(view->BtnShellExecute->toolTip(), QStringLiteral("Open in Another Program"));
        QCOMPARE(Captions(view->ShellVerbs->ShellPopupMenu), QStringList{"Recorder"});
        view->ShellVerbs->ShellPopupMenu->actions().front()->trigger();
        QTRY_COMPARE(desktop.RecorderRuns(), 1);
        QByteArrayList recorded = desktop.RecordedArguments();
        // Sorted so the comparison does not depend on the order in which the view passes the
        // files.
        std::sort(recorded.begin(), recorded.end());
        QCOMPARE(recorded, (QByteArrayList{odd, QFile::encodeName(folder) + "/with space.bmp"}));
    }

    void AProgramThatCannotStartIsReported()
    {
        TTemporaryDesktop desktop;
        // The command's directory does not exist, so the program cannot start.
        QVERIFY(desktop.AddApp("gone.desktop", "Gone", "image/png;", "/nonexistent/gone %F"));
        QToolButton button;
        TScriptedPrompter prompter;
        TShellVerbMenu menu(button, prompter, TOpenWith(TXdgFolders::FromEnvironment()));
        menu.BuildShellVerbMenu(QStringLiteral("/pics"), {"a.png"});
        QCOMPARE(menu.ShellPopupMenu->actions().size(), 1);
        menu.ShellPopupMenu->actions().front()->trigger();
        // The report is checked right after trigger with no waiting, so it is expected to be made
        // synchronously.
        QCOMPARE(prompter.Questions().size(), 1);
        QVERIFY(prompter.Questions().front().Message.contains(QLatin1String("Gone")));
    }
};

// QTEST_MAIN makes the application and runs each private slot as a test.
QTEST_MAIN(TestShellVerbMenu)
#include "tst_shellverbmenu.moc"
