#include "core/nativefilename.h"
#include "core/settingsstore.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"
#include "viewer/startupwork.h"

#include <QtTest>

#include <cstdio>

using namespace orv;

// The start-up work over real files: which argument opens, which get the unsupported-format
// notice, the folders of the last run with the hold-picture rule, and the second start's commands.
class TestStartUpWork : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    std::unique_ptr<TRegistryHives> FHives;
    std::unique_ptr<TSettingsStore> FSettings;
    std::unique_ptr<TScriptedPrompter> FPrompter;
    std::unique_ptr<TStartUpWork> FWork;
    bool FHold = true;
    QStringList FActions; // "open <path> hold|show", "close", "front"

    QString Path(const QString& name) const { return FFolder.path() + QLatin1Char('/') + name; }

    // "{d}" in a test's text stands for the test folder.
    QStringList Expand(const QStringList& items) const
    {
        QStringList expanded;
        for (const QString& item : items)
            expanded << QString(item).replace(QLatin1String("{d}"), FFolder.path());
        return expanded;
    }

    QStringList Notices() const
    {
        QStringList names;
        for (const TScriptedPrompter::TQuestion& question : FPrompter->Questions())
            if (question.Kind == TScriptedPrompter::TKind::UnsupportedFormat)
                names << question.Message;
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FFolder.isValid());
        QVERIFY(QDir().mkpath(Path("pictures")));
        QVERIFY(QDir().mkpath(Path("last")));
        QVERIFY(Touch(Path("a.jpg")) && Touch(Path("b.png")) && Touch(Path("pictures/p.bmp")));
    }

    void init()
    {
        QVERIFY(QDir(Path("config")).removeRecursively()); // each case starts with no settings
        FHives = std::make_unique<TRegistryHives>(Path("config"));
        FSettings = std::make_unique<TSettingsStore>(*FHives);
        FPrompter = std::make_unique<TScriptedPrompter>();
        FActions.clear();
        FHold = true;
        TStartUpWork::TWindowActions actions{
            .OpenPath = [this](const QString& path, bool refresh, bool askToSave) {
                QVERIFY(!refresh && askToSave);
                FActions << QStringLiteral("open %1 %2").arg(path, FHold ? "hold" : "show");
            },
            .SetHoldPicture = [this](bool hold) { FHold = hold; },
            .UnlockFolderViews = {},
            .CloseWindow = [this] { FActions << QStringLiteral("close"); },
            .BringToFront = [this] { FActions << QStringLiteral("front"); },
        };
        FWork = std::make_unique<TStartUpWork>(*FSettings, *FPrompter, std::move(actions));
    }

    void ArgumentsOfTheFirstStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("nothing") << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("last picture wins") << QStringList{"{d}/a.jpg", "{d}/b.png"}
                                           << QStringList{"open {d}/b.png show"} << QStringList{};
        QTest::newRow("a picture not on disk still goes to OpenPath")
            << QStringList{"{d}/gone.gif"} << QStringList{"open {d}/gone.gif show"} << QStringList{};
        QTest::newRow("one notice per unsupported argument")
            << QStringList{"{d}/notes.txt", "{d}/a.jpg", "report.DOC"} << QStringList{"open {d}/a.jpg show"}
            << QStringList{"{d}/notes.txt", "report.DOC"};
        QTest::newRow("programs and lock files pass silently")
            << QStringList{"C:/apps/OrvView4.EXE", "x.locked", "{d}/a.jpg"} << QStringList{"open {d}/a.jpg show"}
            << QStringList{};
        QTest::newRow("switches and names without extension are ignored")
            << QStringList{"-geometry", "plain"} << QStringList{} << QStringList{};
        QTest::newRow("a folder opens as a tab") << QStringList{"{d}/pictures"} << QStringList{"open {d}/pictures/ show"}
                                                 << QStringList{};
        QTest::newRow("a later picture replaces the folder")
            << QStringList{"{d}/pictures/", "{d}/pictures/p.bmp"} << QStringList{"open {d}/pictures/p.bmp show"}
            << QStringList{};
    }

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

    void ANameThatIsNotUtf8KeepsItsBytes()
    {
        const QByteArray raw = QFile::encodeName(FFolder.path()) + "/caf\xe9.jpg";
        QVERIFY(Touch(Path("tmp.jpg")));
        QVERIFY(::rename(QFile::encodeName(Path("tmp.jpg")).constData(), raw.constData()) == 0);
        FWork->Run({DecodeFileName(raw)});
        QCOMPARE(FActions.size(), 1);
        QCOMPARE(EncodeFileName(FActions.first().mid(5).chopped(5)), raw);
        QVERIFY(std::remove(raw.constData()) == 0);
    }

    void FoldersOfTheLastRunHoldTheirPicturesForAFileArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("no argument: the last folder shows its picture")
            << QStringList{} << QStringList{"open {d}/pictures/ hold", "open {d}/last/ show"};
        QTest::newRow("a picture: only the picture shows")
            << QStringList{"{d}/a.jpg"}
            << QStringList{"open {d}/pictures/ hold", "open {d}/last/ hold", "open {d}/a.jpg show"};
        QTest::newRow("a folder is no file: the last folder shows too")
            << QStringList{"{d}/pictures"}
            << QStringList{"open {d}/pictures/ hold", "open {d}/last/ show", "open {d}/pictures/ show"};
    }

    void FoldersOfTheLastRunHoldTheirPicturesForAFileArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, opened);
        FSettings->WriteBool("RememberFolders", true);
        FSettings->WriteString("LastOpenFolders", FFolder.path() + "/pictures ; ;" + FFolder.path() + "/last/");
        FWork->Run(Expand(arguments));
        QCOMPARE(FActions, Expand(opened));
    }

    void TheStartUpTimerRunsOnce()
    {
        FWork->Start({Path("a.jpg")});
        QTRY_COMPARE(FActions, QStringList{"open " + Path("a.jpg") + " show"});
        QVERIFY(!FWork->StartUpTimer.isActive());
    }

    void CommandsOfASecondStart_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("done");
        QTest::newRow("EXIT closes without coming forward") << QStringList{"EXIT"} << QStringList{"close"};
        QTest::newRow("exit in lower case is a path") << QStringList{"exit"} << QStringList{"open exit show", "front"};
        QTest::newRow("EXIT among more lines is a path")
            << QStringList{"EXIT", "more"} << QStringList{"open EXIT show", "front"};
        QTest::newRow("a picture opens") << QStringList{"{d}/a.jpg"} << QStringList{"open {d}/a.jpg show", "front"};
        QTest::newRow("empty only comes forward") << QStringList{} << QStringList{"front"};
    }

    void CommandsOfASecondStart()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, done);
        FHold = false;
        FWork->ExecuteMacro(Expand(lines));
        QCOMPARE(FActions, Expand(done));
    }
};

QTEST_MAIN(TestStartUpWork)
#include "tst_startupwork.moc"
