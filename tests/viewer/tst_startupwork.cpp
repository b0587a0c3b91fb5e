/*
 * Tests TStartUpWork against a temporary folder of real files. Each case starts from an emptied
 * config folder, a fresh settings store, a scripted prompter and window-action callbacks. The
 * callbacks record every call as one text line in FActions and never touch a window. Tests drive
 * the work through Run or Start with argument lists, ExecuteMacro with command lines, or
 * CopyDataReceived with raw payloads. They then compare the recorded lines, and the
 * unsupported-format questions the prompter collected, with the expected ones. FHold copies the
 * last SetHoldPicture call so each recorded open shows whether it was held, and dialogs installed
 * through SetDialogs let a case answer a dialog or re-enter the work while it is up.
 */
#include "core/nativefilename.h"
#include "core/settingsstore.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"
#include "viewer/startupwork.h"
#include "web/wwwsettings.h"

#include <QtTest>
#include <QScopeGuard>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace orv;

// The start-up work over real files: which argument opens, which get the unsupported-format
// notice, the folders of the last run with the hold-picture rule, and the second start's commands.
class TestStartUpWork : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    // Rebuilt by init for every case over the test folder's "config". Declared before FSettings,
    // which holds a reference to it, so it is destroyed after the store.
    std::unique_ptr<TRegistryHives> FHives;
    std::unique_ptr<TSettingsStore> FSettings;
    // Collects every question the work asks; Notices reads back only the unsupported-format ones.
    std::unique_ptr<TScriptedPrompter> FPrompter;
    // Declared after the settings and prompter it refers to, so it is destroyed before them.
    std::unique_ptr<TStartUpWork> FWork;
    // Written only through the SetHoldPicture callback and read by OpenPath when it tags an open.
    // init resets it to true, so a case that never turns the hold off records "hold".
    bool FHold = true;
    // Cleared in init, so each case compares only the calls it caused itself.
    QStringList FActions; // "open <path> hold|show", "close", "front", "web <address> [cookies] mask <mask>"

    // Joins with '/' and normalises nothing, so Path("semi;colon/") keeps its trailing slash,
    // matching what OpenPath records for folders.
    QString Path(const QString& name) const { return FFolder.path() + QLatin1Char('/') + name; }

    // "{d}" in a test's text stands for the test folder.
    QStringList Expand(const QStringList& items) const
    {
        // The replace works on a copy of each item, leaving the test data untouched. For example,
        // "{d}/a.jpg" becomes "<temp folder>/a.jpg".
        QStringList expanded;
        for (const QString& item : items)
            expanded << QString(item).replace(QLatin1String("{d}"), FFolder.path());
        return expanded;
    }

    // Keeps only the messages of UnsupportedFormat questions, in the order they were asked, so
    // other prompts do not disturb the comparisons.
    QStringList Notices() const
    {
        QStringList names;
        for (const TScriptedPrompter::TQuestion& question : FPrompter->Questions())
            if (question.Kind == TScriptedPrompter::TKind::UnsupportedFormat)
                names << question.Message;
        return names;
    }

private slots:
    // Runs once for the whole class: these folders and files stay for every case, while init
    // removes only "config".
    void initTestCase()
    {
        QVERIFY(FFolder.isValid());
        QVERIFY(QDir().mkpath(Path("pictures")));
        QVERIFY(QDir().mkpath(Path("last")));
        // Pictures under a folder let the folder and picture-in-folder rows open something that
        // really exists.
        QVERIFY(Touch(Path("a.jpg")) && Touch(Path("b.png")) && Touch(Path("pictures/p.bmp")));
    }

    void init()
    {
        // On the first case the folder does not exist yet, and removeRecursively still reports
        // success then.
        QVERIFY(QDir(Path("config")).removeRecursively()); // each case starts with no settings
        FHives = std::make_unique<TRegistryHives>(Path("config"));
        FSettings = std::make_unique<TSettingsStore>(*FHives);
        FPrompter = std::make_unique<TScriptedPrompter>();
        FActions.clear();
        FHold = true;
        // UnlockFolderViews is left unset, so these cases never see that step.
        TStartUpWork::TWindowActions actions{
            .OpenPath = [this](const QString& path, bool refresh, bool askToSave) {
                // Every start-up open must ask to save and must not refresh. A failed QVERIFY here
                // leaves only the callback, but the case is still marked failed.
                QVERIFY(!refresh && askToSave);
                // The tag is read when the open happens, so the order of SetHoldPicture and
                // OpenPath calls shows in the text.
                FActions << QStringLiteral("open %1 %2").arg(path, FHold ? "hold" : "show");
            },
            .SetHoldPicture = [this](bool hold) { FHold = hold; },
            .UnlockFolderViews = {},
            .CloseWindow = [this] { FActions << QStringLiteral("close"); },
            .BringToFront = [this] { FActions << QStringLiteral("front"); },
            .OpenWebFolder = [this](const QString& address, const TWWWSettings& record) {
                // Hand-offs never carry basic-auth credentials. Cookies are joined with '|', so
                // "id=7; lang=en" is recorded as "[id=7|lang=en]".
                QVERIFY(!record.UseBasicAuth && record.UserName.isEmpty() && record.Password.isEmpty());
                FActions << QStringLiteral("web %1 [%2] mask %3").arg(address, record.Cookies.join('|'), record.PageMask);
            },
        };
        // The work keeps references to the settings and prompter and takes ownership of the
        // callbacks.
        FWork = std::make_unique<TStartUpWork>(*FSettings, *FPrompter, std::move(actions));
    }

    void ArgumentsOfTheFirstStart_data()
    {
        // Each row gives the arguments of a first start, the opens expected and the names expected
        // to get the unsupported-format notice.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("nothing") << QStringList{} << QStringList{} << QStringList{};
        // Only the last argument that can be opened reaches OpenPath; earlier ones are dropped
        // without a notice.
        QTest::newRow("last picture wins") << QStringList{"{d}/a.jpg", "{d}/b.png"}
                                           << QStringList{"open {d}/b.png show"} << QStringList{};
        // Existence is not checked for pictures: the extension alone decides.
        QTest::newRow("a picture not on disk still goes to OpenPath")
            << QStringList{"{d}/gone.gif"} << QStringList{"open {d}/gone.gif show"} << QStringList{};
        // The extension check ignores case ("DOC" still gets a notice), and a relative name that
        // is only noticed keeps its text as given.
        QTest::newRow("one notice per unsupported argument")
            << QStringList{"{d}/notes.txt", "{d}/a.jpg", "report.DOC"} << QStringList{"open {d}/a.jpg show"}
            << QStringList{"{d}/notes.txt", "report.DOC"};
        // Executables and ".locked" files are neither opened nor noticed, so a program's own path
        // among the arguments stays quiet.
        QTest::newRow("programs and lock files pass silently")
            << QStringList{"C:/apps/OrvView4.EXE", "x.locked", "{d}/a.jpg"} << QStringList{"open {d}/a.jpg show"}
            << QStringList{};
        QTest::newRow("switches and names without extension are ignored")
            << QStringList{"-geometry", "plain"} << QStringList{} << QStringList{};
        // A folder given without a trailing slash is opened with one added.
        QTest::newRow("a folder opens as a tab") << QStringList{"{d}/pictures"} << QStringList{"open {d}/pictures/ show"}
                                                 << QStringList{};
        QTest::newRow("a later picture replaces the folder")
            << QStringList{"{d}/pictures/", "{d}/pictures/p.bmp"} << QStringList{"open {d}/pictures/p.bmp show"}
            << QStringList{};
        // A hand-off is one argument whose tab-separated fields are "IE", the address and
        // optionally cookies. The cookies are split at ';' and trimmed, and the page mask defaults
        // to "*".
        QTest::newRow("a browser hand-off opens the site")
            << QStringList{"IE\thttp://example.org/gallery/\tid=7; lang=en"}
            << QStringList{"web http://example.org/gallery/ [id=7|lang=en] mask *"} << QStringList{};
        // Inside a hand-off the address is never taken for a file, whatever it ends with.
        QTest::newRow("an address ending in .jpg is no path")
            << QStringList{"IE\thttp://example.org/p.jpg"} << QStringList{"web http://example.org/p.jpg [] mask *"}
            << QStringList{};
        // A hand-off needs two or three fields: with one field or four, nothing opens and no
        // notice is given.
        QTest::newRow("a hand-off with one field opens nothing, and gets no notice")
            << QStringList{"IE"} << QStringList{} << QStringList{};
        QTest::newRow("a hand-off with four fields opens nothing")
            << QStringList{"IE\thttp://a/\tc=1\tmore.jpg"} << QStringList{} << QStringList{};
        QTest::newRow("the last of hand-off and picture wins")
            << QStringList{"IE\thttp://a/", "{d}/a.jpg"} << QStringList{"open {d}/a.jpg show"} << QStringList{};
        // The hand-off test needs the whole first field to be "IE", not just a name starting with
        // those letters.
        QTest::newRow("a picture whose name begins with IE is a picture")
            << QStringList{"{d}/IEsample.jpg"} << QStringList{"open {d}/IEsample.jpg show"} << QStringList{};
    }

    // Besides the opens and notices, every row checks that the hold ends switched off, including
    // "nothing", where no open happened.
    void ArgumentsOfTheFirstStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, notices);
        FWork->Run(Expand(arguments));
        QCOMPARE(FActions, Expand(opened));
        QCOMPARE(Notices(), Expand(notices));
        QVERIFY(!FHold);
    }

    // A name holding a byte that is not valid UTF-8 must reach OpenPath and come back to the same
    // bytes.
    void ANameThatIsNotUtf8KeepsItsBytes()
    {
        // The raw name is built in bytes, so no QString conversion can alter it before the file
        // exists.
        const QByteArray raw = QFile::encodeName(FFolder.path()) + "/caf\xe9.jpg";
        QVERIFY(Touch(Path("tmp.jpg")));
        // The file is created under a plain name and renamed by bytes, so the file on disk really
        // carries the non-UTF-8 byte.
        QVERIFY(::rename(QFile::encodeName(Path("tmp.jpg")).constData(), raw.constData()) == 0);
        FWork->Run({DecodeFileName(raw)});
        QCOMPARE(FActions.size(), 1);
        // mid(5) drops "open " and chopped(5) drops " show", leaving the path, which is encoded
        // back and compared byte for byte.
        QCOMPARE(EncodeFileName(FActions.first().mid(5).chopped(5)), raw);
        // Removed by its raw bytes, the only form in which the name is known here.
        QVERIFY(std::remove(raw.constData()) == 0);
    }

    // A name given relative to the folder the program was started in names the file there: the
    // window opens it by its full path (and so remembers the folder in full).
    void RelativeNamesAreTakenFromTheWorkingFolder_data()
    {
        // Each row pairs a name relative to the working folder with what is expected after
        // "<folder>/" in the open.
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<QByteArray>("opened");
        QTest::newRow("picture") << QByteArray("a.jpg") << QByteArray("a.jpg");
        // The "." and ".." parts are resolved, so "./pictures/../pictures/p.bmp" opens as
        // "<folder>/pictures/p.bmp".
        QTest::newRow("picture in a folder") << QByteArray("./pictures/../pictures/p.bmp") << QByteArray("pictures/p.bmp");
        // A relative folder, like an absolute one, gets a trailing slash.
        QTest::newRow("folder") << QByteArray("pictures") << QByteArray("pictures/");
        QTest::newRow("name not UTF-8") << QByteArray("r\xe9l.jpg") << QByteArray("r\xe9l.jpg");
    }

    // The working folder is switched to the test folder for one Run, and the result is compared in
    // bytes because a row can hold a non-UTF-8 byte.
    void RelativeNamesAreTakenFromTheWorkingFolder()
    {
        QFETCH(QByteArray, argument);
        QFETCH(QByteArray, opened);
        const QByteArray folder = QFile::encodeName(FFolder.path());
        const QByteArray byteName = folder + "/r\xe9l.jpg";
        // Created with open(2) straight from bytes, so the name is not converted first; the file
        // stays in the temporary folder afterwards.
        const int fd = ::open(byteName.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0 && ::close(fd) == 0);
        const QString saved = QDir::currentPath();
        // Restores the working folder even when a QCOMPARE below returns early, so later cases
        // keep their relative paths.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(saved); });
        QCOMPARE(::chdir(folder.constData()), 0);
        FWork->Run({DecodeFileName(argument)});
        QCOMPARE(FActions.size(), 1);
        // The whole recorded line is encoded, because the opened path may carry the raw byte.
        QCOMPARE(EncodeFileName(FActions.first()), "open " + folder + "/" + opened + " show");
    }

    // What the close wrote is what the next start reopens, a folder not named in UTF-8 included.
    void TheLastOpenFoldersMakeTheRoundTrip_data()
    {
        // With remembering on, the folders are written joined with ';'. With it off, the earlier
        // "/from/before" must be cleared, not kept.
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("stored");
        // Both literals holding the byte are converted to QString in the same way, so the replace
        // in the comparison finds the converted text and swaps in the byte-kept name.
        QTest::newRow("on") << true << "/p/one;/p/caf\xe9;http://example.org/";
        QTest::newRow("off clears the value") << false << "";
    }

    void TheLastOpenFoldersMakeTheRoundTrip()
    {
        QFETCH(bool, remember);
        QFETCH(QString, stored);
        // DecodeFileName keeps the odd byte as its own character, unlike the plain literal
        // conversion used for the table text.
        const QString byteName = DecodeFileName("/p/caf\xe9");
        QVERIFY(byteName.at(byteName.size() - 1).isLowSurrogate()); // the byte is kept as itself
        FSettings->WriteBool("RememberFolders", remember);
        // An old value is written first, so each row shows that the write replaces it.
        FSettings->WriteString("LastOpenFolders", "/from/before");
        FWork->WriteLastOpenFolders({"/p/one", byteName, "http://example.org/"});
        // A separate hives object over the same folder, built as the next start would build it,
        // reads the value instead of the store that wrote it.
        TRegistryHives again(Path("config")); // as the next start reads the file
        const QString read = TSettingsStore(again).ReadString("LastOpenFolders");
        QCOMPARE(read, stored.replace("/p/caf\xe9", byteName));
        if (remember)
            QCOMPARE(TStartUpWork::SplitLastOpenFolders(read), QStringList({"/p/one", byteName, "http://example.org/"}));
    }

    // As the rows show, a piece after ';' that begins with '/' or a web address starts a new
    // entry. Other pieces stay joined to the entry before them, with their ';' and blanks. Blank
    // pieces are dropped and each entry is trimmed.
    void SplittingTheLastOpenFolders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("trimmed, empties dropped") << " /a ; ;/b/ ;" << QStringList{"/a", "/b/"};
        // "b" does not start an entry, so it stays joined to "/x/a".
        QTest::newRow("a ; inside a name stays") << "/x/a;b;/y" << QStringList{"/x/a;b", "/y"};
        QTest::newRow("and its blanks too") << "/x/a; b c ;/y" << QStringList{"/x/a; b c", "/y"};
        QTest::newRow("a web address is an entry") << "/x;http://h/a;b" << QStringList{"/x", "http://h/a;b"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void SplittingTheLastOpenFolders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, folders);
        QCOMPARE(TStartUpWork::SplitLastOpenFolders(text), folders);
    }

    // A real folder with ';' in its name must survive the write-split-reopen path as one entry and
    // not be cut in two.
    void AFolderWithASemicolonIsReopenedAsItself()
    {
        QVERIFY(QDir().mkpath(Path("semi;colon")));
        FSettings->WriteBool("RememberFolders", true);
        FSettings->WriteString("LastOpenFolders", Path("semi;colon") + ";" + Path("last"));
        FWork->Run({});
        // Every remembered folder except the last opens held. The last shows its picture because
        // no argument was given.
        QCOMPARE(FActions, QStringList({"open " + Path("semi;colon/") + " hold", "open " + Path("last/") + " show"}));
    }

    // With "ShowOpenFromIE" on the dialog comes first; its two boxes go back into the settings
    // whatever the answer, and only "Open" opens, with the address as the dialog left it.
    void TheOpenWebImagesDialog_data()
    {
        // showOption and maskOption are the settings before the hand-off, confirm is the dialog's
        // answer, done the expected actions and shownMask the page mask the dialog should be
        // given.
        QTest::addColumn<bool>("showOption");
        QTest::addColumn<bool>("maskOption");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<QString>("shownMask");
        // The dialog doubles the slash in the address it returns, and the open still has a single
        // slash.
        QTest::newRow("open") << true << false << true << QStringList{"web http://example.org/edited/ [a=1|b=2] mask *"} << "*";
        QTest::newRow("cancel") << true << false << false << QStringList{} << "*";
        // With auto-mask on, the dialog is offered the page's folder plus "*". The open keeps that
        // mask even though the dialog turned the box off.
        QTest::newRow("auto-mask derives the page mask")
            << true << true << true << QStringList{"web http://example.org/edited/ [a=1|b=2] mask http://example.org/gallery/*"}
            << "http://example.org/gallery/*";
        // shownMask is unused in this row, because no dialog is shown.
        QTest::newRow("option off opens at once") << false << false << true
                                                  << QStringList{"web http://example.org/gallery/x.html [a=1|b=2] mask *"} << "";
    }

    void TheOpenWebImagesDialog()
    {
        QFETCH(bool, showOption);
        QFETCH(bool, maskOption);
        QFETCH(bool, confirm);
        QFETCH(QStringList, done);
        QFETCH(QString, shownMask);
        FSettings->WriteBool("ShowOpenFromIE", showOption);
        FSettings->WriteBool("MaskStartPage", maskOption);
        QStringList shown;
        TStartUpWork::TDialogs dialogs;
        // The callback records what the dialog receives, then changes the address and both boxes
        // as a user might.
        dialogs.OpenWeb = [&](TWWWSettings& record, bool& showFromBrowser, bool& maskStartPage) {
            shown << record.StartURL << record.PageMask << record.Cookies.join('|')
                  << QString::number(showFromBrowser) + QString::number(maskStartPage);
            record.StartURL = "http://example.org//edited/"; // as the dialog left it: cleaned before it opens
            showFromBrowser = false;
            maskStartPage = !maskStartPage;
            return confirm;
        };
        FWork->SetDialogs(dialogs);
        // Called directly: unlike ExecuteMacro and CopyDataReceived, no "front" is recorded.
        FWork->OpenWebFromBrowser({"http://example.org/gallery/x.html", {"a=1", "b=2"}});
        QCOMPARE(FActions, done);
        if (!showOption) {
            QVERIFY(shown.isEmpty());
            return;
        }
        // The show flag reaches the dialog as "1" because it was written true just before.
        QCOMPARE(shown, QStringList({"http://example.org/gallery/x.html", shownMask, "a=1|b=2", "1" + QString::number(maskOption)}));
        // Both boxes are written back even in the cancel row, where nothing opens.
        QVERIFY(!FSettings->ReadBool("ShowOpenFromIE"));
        QCOMPARE(FSettings->ReadBool("MaskStartPage"), !maskOption);
    }

    // A browser hands a second site over while the dialog for the first is up: the first dialog
    // is left alone, and the second site gets its own dialog once the first has been answered.
    void ASiteHandedOverWhileTheDialogIsUpWaitsItsTurn()
    {
        // The dialog callback re-enters the work through ExecuteMacro to hand over a second site
        // while the first dialog is still open.
        QStringList shown;
        TStartUpWork::TDialogs dialogs;
        dialogs.OpenWeb = [&](TWWWSettings& record, bool&, bool&) {
            shown << record.StartURL;
            // Only the first dialog re-enters; otherwise the second dialog would hand over yet
            // another site.
            if (shown.size() == 1)
                FWork->ExecuteMacro({"IE", "http://example.org/two/", "b=2"});
            shown << "answered " + record.StartURL;
            return true;
        };
        FWork->SetDialogs(dialogs);
        FWork->OpenWebFromBrowser({"http://example.org/one/", {"a=1"}});
        QCOMPARE(shown, QStringList({"http://example.org/one/", "answered http://example.org/one/",
                                     "http://example.org/two/", "answered http://example.org/two/"}));
        // "front" comes from the second hand-off at once, but its site opens only after the first
        // site. No ShowOpenFromIE is written here, yet the dialog is shown, so fresh settings have
        // it on.
        QCOMPARE(FActions, QStringList({"front", "web http://example.org/one/ [a=1] mask *",
                                        "web http://example.org/two/ [b=2] mask *"}));
    }

    // Without the dialog (it is still to come) the site opens as if the option were off.
    void WithoutTheDialogTheSiteOpensAtOnce()
    {
        // No SetDialogs call, so there is no OpenWeb dialog even though fresh settings show it.
        FWork->OpenWebFromBrowser({"http://example.org/", {}});
        QCOMPARE(FActions, QStringList{"web http://example.org/ [] mask *"});
    }

    // Each row sets whether a preferences dialog is installed and whether tips are on, then gives
    // the dialogs of two runs on the same work and settings.
    void TheFirstStartOffersThePreferencesThenTips_data()
    {
        QTest::addColumn<bool>("preferencesExist");
        QTest::addColumn<bool>("tipsOn");
        QTest::addColumn<QStringList>("firstStart");
        QTest::addColumn<QStringList>("secondStart");
        // With a preferences dialog, the first start shows it instead of the tip; "tip 1" means
        // the tip was offered with its box checked.
        QTest::newRow("preferences first, no tip then") << true << true << QStringList{"preferences"} << QStringList{"tip 1"};
        QTest::newRow("tips off") << true << false << QStringList{"preferences"} << QStringList{};
        // Without a preferences dialog, the tip appears on both runs.
        QTest::newRow("no preferences dialog yet: the tip") << false << true << QStringList{"tip 1"} << QStringList{"tip 1"};
    }

    void TheFirstStartOffersThePreferencesThenTips()
    {
        QFETCH(bool, preferencesExist);
        QFETCH(bool, tipsOn);
        QFETCH(QStringList, firstStart);
        QFETCH(QStringList, secondStart);
        FSettings->WriteBool("ShowTipsOnStartup", tipsOn);
        QStringList dialogs;
        TStartUpWork::TDialogs shown;
        if (preferencesExist)
            shown.FileTypesPreferences = [&] { dialogs << "preferences"; };
        shown.TipOfDay = [&](bool showTips) {
            dialogs << "tip " + QString::number(showTips);
            return showTips;
        };
        FWork->SetDialogs(shown);
        // StartUpDone must fire once for a Run, after its dialogs.
        QSignalSpy done(FWork.get(), &TStartUpWork::StartUpDone);
        FWork->Run({});
        QCOMPARE(dialogs, firstStart);
        QCOMPARE(done.size(), 1);
        dialogs.clear();
        // The second Run sees whatever the first left in the settings.
        FWork->Run({});
        QCOMPARE(dialogs, secondStart);
    }

    void TheTipsBoxGoesBackIntoTheSetting()
    {
        // Marks the first start as past, so this Run goes straight to the tip.
        FSettings->WriteBool("FirstStartDone", true);
        TStartUpWork::TDialogs dialogs;
        // The tip dialog returns its box unchecked, and that answer must become ShowTipsOnStartup
        // false.
        dialogs.TipOfDay = [](bool) { return false; };
        FWork->SetDialogs(dialogs);
        FWork->Run({});
        QVERIFY(!FSettings->ReadBool("ShowTipsOnStartup"));
    }

    // The remembered folders are "<d>/pictures" and "<d>/last/", with a blank entry between them.
    // Each row gives the arguments and the opens expected in order.
    void FoldersOfTheLastRunHoldTheirPicturesForAFileArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("no argument: the last folder shows its picture")
            << QStringList{} << QStringList{"open {d}/pictures/ hold", "open {d}/last/ show"};
        // A picture argument makes every remembered folder open held, so only the picture shows.
        QTest::newRow("a picture: only the picture shows")
            << QStringList{"{d}/a.jpg"}
            << QStringList{"open {d}/pictures/ hold", "open {d}/last/ hold", "open {d}/a.jpg show"};
        // A folder argument is not a file, so the last remembered folder still shows, and then the
        // argument's folder opens once more, shown.
        QTest::newRow("a folder is no file: the last folder shows too")
            << QStringList{"{d}/pictures"}
            << QStringList{"open {d}/pictures/ hold", "open {d}/last/ show", "open {d}/pictures/ show"};
    }

    void FoldersOfTheLastRunHoldTheirPicturesForAFileArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, opened);
        FSettings->WriteBool("RememberFolders", true);
        // The blanks and empty piece show that splitting tidies the stored text before the folders
        // are opened.
        FSettings->WriteString("LastOpenFolders", FFolder.path() + "/pictures ; ;" + FFolder.path() + "/last/");
        FWork->Run(Expand(arguments));
        QCOMPARE(FActions, Expand(opened));
    }

    // Start only schedules the work on StartUpTimer. QTRY_COMPARE lets the event loop run until
    // the open shows up.
    void TheStartUpTimerRunsOnce()
    {
        FWork->Start({Path("a.jpg")});
        QTRY_COMPARE(FActions, QStringList{"open " + Path("a.jpg") + " show"});
        // The timer has fired once and is not left running.
        QVERIFY(!FWork->StartUpTimer.isActive());
    }

    // "EXIT" before the start-up work has reopened the last run's folders closes the window, and
    // the close keeps the folders for the next start instead of writing none.
    void AnExitBeforeTheFoldersAreOpenKeepsThem()
    {
        FSettings->WriteBool("RememberFolders", true);
        FSettings->WriteString("LastOpenFolders", Path("pictures") + ";" + Path("last"));
        // The timer has not fired yet, so no remembered folder has been opened when EXIT arrives.
        FWork->Start({});
        FWork->ExecuteMacro({"EXIT"});
        QCOMPARE(FActions, QStringList{"close"});
        // With nothing open yet, writing an empty list keeps the stored value instead of clearing
        // it.
        FWork->WriteLastOpenFolders({});
        QCOMPARE(FSettings->ReadString("LastOpenFolders"), Path("pictures") + ";" + Path("last"));
    }

    // "EXIT" while a start-up dialog is up: nothing more of the start-up work, then the close.
    void AnExitDuringAStartUpDialogClosesWhenTheDialogHasGone()
    {
        // Skips the preferences step so the tip dialog is the one that gets interrupted.
        FSettings->WriteBool("FirstStartDone", true);
        TStartUpWork::TDialogs dialogs;
        // EXIT is sent from inside the dialog; the callback still finishes and records "tip"
        // before the close.
        dialogs.TipOfDay = [&](bool showTips) {
            FWork->ExecuteMacro({"EXIT"});
            FActions << "tip";
            return showTips;
        };
        FWork->SetDialogs(dialogs);
        FWork->Run({Path("a.jpg")});
        // The picture argument opens before the tip dialog, and the close comes only after the
        // dialog has returned.
        QCOMPARE(FActions, QStringList({"open " + Path("a.jpg") + " show", "tip", "close"}));
    }

    void CommandsOfASecondStart_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("done");
        // Only a single line that is exactly "EXIT" closes, and it skips the usual "front".
        QTest::newRow("EXIT closes without coming forward") << QStringList{"EXIT"} << QStringList{"close"};
        // Any other single line is taken as a path, and the window then comes forward.
        QTest::newRow("exit in lower case is a path") << QStringList{"exit"} << QStringList{"open exit show", "front"};
        // With more than one line, "EXIT" is just the path in the first line.
        QTest::newRow("EXIT among more lines is a path")
            << QStringList{"EXIT", "more"} << QStringList{"open EXIT show", "front"};
        QTest::newRow("a picture opens") << QStringList{"{d}/a.jpg"} << QStringList{"open {d}/a.jpg show", "front"};
        QTest::newRow("empty only comes forward") << QStringList{} << QStringList{"front"};
        // The three-line form is "IE", the address and the cookies, split at ';' into "a=1" and
        // "b=2".
        QTest::newRow("IE on three lines") << QStringList{"IE", "http://example.org/", "a=1; b=2"}
                                           << QStringList{"web http://example.org/ [a=1|b=2] mask *", "front"};
        QTest::newRow("IE on two lines: no cookies") << QStringList{"IE", "http://example.org/"}
                                                     << QStringList{"web http://example.org/ [] mask *", "front"};
        QTest::newRow("IE alone only comes forward") << QStringList{"IE"} << QStringList{"front"};
        QTest::newRow("IE packed in one line") << QStringList{"IE\thttp://example.org/\ta=1"}
                                               << QStringList{"web http://example.org/ [a=1] mask *", "front"};
        // A packed line with four fields is refused as in the first-start arguments, and only the
        // "front" remains.
        QTest::newRow("IE packed with one field too many only comes forward")
            << QStringList{"IE\thttp://example.org/\ta=1\tb"} << QStringList{"front"};
        QTest::newRow("a picture named IE... opens") << QStringList{"{d}/IEsample.jpg"}
                                                     << QStringList{"open {d}/IEsample.jpg show", "front"};
    }

    void CommandsOfASecondStart()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, done);
        // Starts with the hold off, so an open reads "show" unless the macro turns the hold on.
        FHold = false;
        FWork->ExecuteMacro(Expand(lines));
        QCOMPARE(FActions, Expand(done));
    }

    // The window comes forward first, whatever the payload; only a hand-off opens anything.
    void CopyDataPayloads_data()
    {
        // The payload is raw bytes. Only a tab-separated "IE" hand-off opens a site, and "front"
        // is recorded before it.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("done");
        QTest::newRow("address and cookies") << QByteArray("IE\thttp://example.org/\tx=1;y=2")
                                             << QStringList{"front", "web http://example.org/ [x=1|y=2] mask *"};
        QTest::newRow("address only") << QByteArray("IE\thttp://example.org/") << QStringList{"front", "web http://example.org/ [] mask *"};
        // The explicit length keeps the NUL and the cookie field after it in the array, and the
        // cookie field is still dropped.
        QTest::newRow("cut at the first NUL") << QByteArray("IE\thttp://example.org/\0\tlost=1", 30)
                                              << QStringList{"front", "web http://example.org/ [] mask *"};
        // The bytes are read as UTF-8, so the address keeps its accented letter.
        QTest::newRow("UTF-8 text") << QByteArray("IE\thttp://example.org/caf\xc3\xa9/")
                                    << QStringList{"front", QString::fromUtf8("web http://example.org/caf\xc3\xa9/ [] mask *")};
        QTest::newRow("a path only comes forward") << QByteArray("/pictures/a.jpg") << QStringList{"front"};
        QTest::newRow("other first field only comes forward") << QByteArray("XX\thttp://a/\tc") << QStringList{"front"};
        QTest::newRow("empty only comes forward") << QByteArray() << QStringList{"front"};
    }

    void CopyDataPayloads()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, done);
        FWork->CopyDataReceived(payload);
        QCOMPARE(FActions, done);
    }
};

QTEST_MAIN(TestStartUpWork)
#include "tst_startupwork.moc"
