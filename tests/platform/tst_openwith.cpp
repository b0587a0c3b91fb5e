/*
 * Tests opening files with programs described by desktop entries. ExpandExecLine turns an Exec
 * line plus file names into one or more argument lists, ParseDesktopApp reads a single entry into
 * a TDesktopApp, and TOpenWith both lists the programs that can open a set of files and runs one
 * of them. TTemporaryDesktop builds a throwaway set of desktop folders, which
 * TXdgFolders::FromEnvironment picks up, and it provides a recorder program whose runs and
 * arguments the tests read back. File names travel as raw bytes, so names that are not UTF-8 reach
 * the program unchanged.
 */
#include "platform/shell/desktopapp.h"
#include "platform/shell/execline.h"
#include "platform/shell/openwith.h"
#include "support/desktopfixture.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace orv;

namespace {

// Keeps the result order, so the tests also check the order in which programs are offered.
QStringList Ids(const QList<TDesktopApp>& apps)
{
    QStringList ids;
    for (const TDesktopApp& app : apps)
        ids << app.Id;
    return ids;
}

// Commands as one line each, arguments joined by '|', for compact expectations.
QStringList Lines(const std::vector<QByteArrayList>& commands)
{
    QStringList lines;
    for (const QByteArrayList& command : commands)
        lines << QString::fromUtf8(command.join('|'));
    return lines;
}

// Creates or empties a file from a raw byte path, so a name that is not valid text is created
// exactly as given. Returns true only if both open and close succeed.
bool MakeFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

} // namespace

class TestOpenWith : public QObject {
    Q_OBJECT

private slots:
    // Each row expands an Exec line for two files, one of them with a space in its name, using a
    // given name, icon and desktop-file path. The expected list has one line per command that
    // would run.
    void ExecFieldCodes_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("expected"); // empty: refused

        QTest::newRow("%F runs once with all") << "viewer %F" << QStringList{"viewer|/p/a b.jpg|/p/c.png"};
        QTest::newRow("%f runs once per file") << "viewer --one %f" << QStringList{"viewer|--one|/p/a b.jpg", "viewer|--one|/p/c.png"};
        // The URL form percent-encodes the space, so "a b" becomes a%20b.
        QTest::newRow("%U gives URLs") << "viewer %U" << QStringList{"viewer|file:///p/a%20b.jpg|file:///p/c.png"};
        QTest::newRow("%u per file") << "viewer %u" << QStringList{"viewer|file:///p/a%20b.jpg", "viewer|file:///p/c.png"};
        // With no file code, each file gets a command of its own with the file appended, just as
        // with %f.
        QTest::newRow("no file code appends the file") << "viewer" << QStringList{"viewer|/p/a b.jpg", "viewer|/p/c.png"};
        // %i becomes two arguments, --icon and the icon name; %c becomes the program name and %k
        // the desktop-file path.
        QTest::newRow("%i %c %k") << "viewer %i %c %k %F" << QStringList{"viewer|--icon|pic-icon|Pic Viewer|/apps/pic.desktop|/p/a b.jpg|/p/c.png"};
        QTest::newRow("deprecated codes vanish") << "viewer %d %D %n %N %v %m %F" << QStringList{"viewer|/p/a b.jpg|/p/c.png"};
        QTest::newRow("%% is a percent") << "viewer --zoom=50%% %F" << QStringList{"viewer|--zoom=50%|/p/a b.jpg|/p/c.png"};
        QTest::newRow("quoted program and argument") << "\"/opt/my viewer/run\" \"two words\" %F"
                                                     << QStringList{"/opt/my viewer/run|two words|/p/a b.jpg|/p/c.png"};
        // The value viewer "a \"q\" \$HOME \\ \`" %f
        QTest::newRow("escapes inside quotes") << "viewer \"a \\\"q\\\" \\$HOME \\\\ \\`\" %f"
                                                << QStringList{"viewer|a \"q\" $HOME \\ `|/p/a b.jpg", "viewer|a \"q\" $HOME \\ `|/p/c.png"};
        QTest::newRow("%f inside an argument") << "viewer --file=%f" << QStringList{"viewer|--file=/p/a b.jpg", "viewer|--file=/p/c.png"};
        // The line is split into words with no shell meaning, so ";" and "~" arrive as literal
        // arguments.
        QTest::newRow("shell words stay words") << "viewer ; rm -rf ~ %F" << QStringList{"viewer|;|rm|-rf|~|/p/a b.jpg|/p/c.png"};
        // A file code inside a quoted argument is refused outright, even though a shell would
        // accept the line.
        QTest::newRow("code inside quotes refused") << "sh -c \"viewer %f\"" << QStringList{};
        QTest::newRow("code inside single quotes refused") << "sh -c 'viewer %f'" << QStringList{};
        // %F may only stand as a whole argument and is refused inside one, while %f inside an
        // argument is expanded.
        QTest::newRow("%F inside an argument refused") << "viewer --files=%F" << QStringList{};
        QTest::newRow("unknown code refused") << "viewer %x %F" << QStringList{};
        QTest::newRow("unclosed quote refused") << "viewer \"%F" << QStringList{};
        QTest::newRow("code as program refused") << "%f" << QStringList{};
        QTest::newRow("empty refused") << "  " << QStringList{};
    }

    // Success is expected exactly when a row lists lines, and a refusal must come with error text.
    void ExecFieldCodes()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, expected);
        std::vector<QByteArrayList> commands;
        QString error;
        const bool ok = ExpandExecLine(exec, {"/p/a b.jpg", "/p/c.png"}, {"Pic Viewer", "pic-icon", "/apps/pic.desktop"},
                                       commands, &error);
        QCOMPARE(ok, !expected.isEmpty());
        if (ok)
            QCOMPARE(Lines(commands), expected);
        else
            QVERIFY(!error.isEmpty());
    }

    // A byte that is not UTF-8 passes through unchanged in the %f form. In the %u form it is
    // percent-encoded as its two hex digits, and the space becomes %20.
    void FileNameBytesSurviveExpansion()
    {
        const QByteArray name = "/p/caf\xe9 x.jpg"; // Latin-1 byte: not UTF-8
        std::vector<QByteArrayList> commands;
        QVERIFY(ExpandExecLine("viewer %f", {name}, {}, commands));
        QCOMPARE(commands.size(), size_t(1));
        QCOMPARE(commands[0].at(1), name);
        // commands is reused, and commands[0] now holding the URL shows that the call replaces the
        // list rather than appending to it.
        QVERIFY(ExpandExecLine("viewer %u", {name}, {}, commands));
        QCOMPARE(commands[0].at(1), QByteArray("file:///p/caf%E9%20x.jpg"));
    }

    // Name[xx] is ignored in favour of Name, \s in Exec becomes a space, the MimeType list drops
    // its empty last item, and the [Desktop Action] group does not override the entry's values.
    // Entries of type Link, and entries without Exec, are refused.
    void DesktopFileValues()
    {
        TDesktopApp app;
        QVERIFY(ParseDesktopApp("# comment\n[Desktop Entry]\nType=Application\nName=Viewer\nName[xx]=Other\n"
                                "Exec=view\\sit %F\nMimeType=image/png;image/jpeg;\nHidden=true\n"
                                "[Desktop Action edit]\nName=Edit\nExec=other\n",
                                app));
        QCOMPARE(app.Name, QStringLiteral("Viewer"));
        QCOMPARE(app.Exec, QStringLiteral("view it %F"));
        QCOMPARE(app.MimeTypes, (QStringList{"image/png", "image/jpeg"}));
        QVERIFY(app.Hidden);
        TDesktopApp link;
        QVERIFY(!ParseDesktopApp("[Desktop Entry]\nType=Link\nName=Site\nURL=http://x\n", link));
        TDesktopApp noExec;
        QVERIFY(!ParseDesktopApp("[Desktop Entry]\nType=Application\nName=None\n", noExec));
    }

    // The files here do not exist, so each one is matched to a type from its name alone.
    void EntriesOfTheTestDesktopAreListed()
    {
        TTemporaryDesktop desktop;
        QVERIFY(desktop.IsValid());
        QVERIFY(desktop.AddApp("picview.desktop", "Pic View", "image/jpeg;image/png;", "picview %F"));
        QVERIFY(desktop.AddApp("textpad.desktop", "Text Pad", "text/plain;", "textpad %F"));
        TOpenWith openWith(TXdgFolders::FromEnvironment());
        QCOMPARE(Ids(openWith.ProgramsForFiles({"/x/a b.jpg"})), QStringList{"picview.desktop"});
        const QList<TDesktopApp> apps = openWith.ProgramsForFiles({"/x/a.png"});
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.front().Name, QStringLiteral("Pic View"));
        // An empty file list is offered no programs.
        QVERIFY(openWith.ProgramsForFiles({}).isEmpty());
        // A program installed later appears without a new object.
        QVERIFY(desktop.AddApp("later.desktop", "Later", "image/jpeg;", "later %f", true));
        // QTRY_COMPARE retries for a while, so the new entry only has to show up within that time
        // on the same TOpenWith object.
        QTRY_COMPARE(Ids(openWith.ProgramsForFiles({"/x/a.jpg"})), (QStringList{"picview.desktop", "later.desktop"}));
    }

    // A program is offered only if it lists every type among the files: a jpg alone gets three
    // programs, jpg plus png gets the two that list both types, and adding a text file leaves
    // none. The result order does not depend on the order of the files or of the types in an
    // entry, and an upper-case extension counts as the same type.
    void OnlyProgramsEveryTypeSharesAreOffered()
    {
        TTemporaryDesktop desktop;
        QVERIFY(desktop.AddApp("both.desktop", "Both", "image/jpeg;image/png;", "both %F"));
        QVERIFY(desktop.AddApp("jpegonly.desktop", "Jpeg Only", "image/jpeg;", "jpegonly %F"));
        QVERIFY(desktop.AddApp("pngonly.desktop", "Png Only", "image/png;", "pngonly %F"));
        QVERIFY(desktop.AddApp("also.desktop", "Also Both", "image/png;image/jpeg;", "also %F", true));
        TOpenWith openWith(TXdgFolders::FromEnvironment());
        QCOMPARE(Ids(openWith.ProgramsForFiles({"/x/a.jpg"})), (QStringList{"both.desktop", "jpegonly.desktop", "also.desktop"}));
        QCOMPARE(Ids(openWith.ProgramsForFiles({"/x/a.jpg", "/x/b.JPG", "/x/c.png"})), (QStringList{"both.desktop", "also.desktop"}));
        QCOMPARE(Ids(openWith.ProgramsForFiles({"/x/c.png", "/x/a.jpg"})), (QStringList{"both.desktop", "also.desktop"}));
        QVERIFY(Ids(openWith.ProgramsForFiles({"/x/a.jpg", "/x/t.txt"})).isEmpty());
    }

    // Entries left out: one whose Exec runs the program's own path, one whose ID is on the own
    // list, both printing entries, one with Terminal, one with NoDisplay, one with a TryExec that
    // does not exist, one masked by a Hidden entry, and one under Removed Associations. The
    // default application comes first even though its own MimeType is empty.
    void OwnPrintingHiddenAndRemovedEntriesAreLeftOut()
    {
        TTemporaryDesktop desktop;
        const QString own = desktop.Root() + QStringLiteral("/install/OrvView4");
        QVERIFY(desktop.AddApp("viewer.desktop", "Viewer", "image/png;", "viewer %F"));
        QVERIFY(desktop.AddApp("orvella-x.desktop", "Orvella", "image/png;", "\"" + own + "\" %f"));
        QVERIFY(desktop.AddApp("orvella-mine.desktop", "Ours By Id", "image/png;", "somethingelse %f"));
        QVERIFY(desktop.AddApp("org.example.printpics.desktop", "Print Pictures", "image/png;", "pp %F"));
        QVERIFY(desktop.AddEntry("photolab.desktop", "[Desktop Entry]\nType=Application\nName=Lab\nExec=lab %F\n"
                                                     "MimeType=image/png;\nCategories=Graphics;Printing;\n"));
        QVERIFY(desktop.AddEntry("term.desktop", "[Desktop Entry]\nType=Application\nName=Term\nExec=t %F\n"
                                                 "MimeType=image/png;\nTerminal=true\n"));
        QVERIFY(desktop.AddEntry("nodisplay.desktop", "[Desktop Entry]\nType=Application\nName=Helper\nExec=h %F\n"
                                                      "MimeType=image/png;\nNoDisplay=true\n"));
        QVERIFY(desktop.AddEntry("missing.desktop", "[Desktop Entry]\nType=Application\nName=Missing\nExec=m %F\n"
                                                    "MimeType=image/png;\nTryExec=/nonexistent/program\n"));
        // The user's entry hides the system's of the same ID.
        QVERIFY(desktop.AddApp("masked.desktop", "Masked", "image/png;", "masked %F", true));
        QVERIFY(desktop.AddEntry("masked.desktop", "[Desktop Entry]\nType=Application\nName=Masked\nExec=masked %F\n"
                                                   "MimeType=image/png;\nHidden=true\n"));
        QVERIFY(desktop.AddApp("removed.desktop", "Removed", "image/png;", "removed %F"));
        QVERIFY(desktop.AddApp("preferred.desktop", "Preferred", "", "preferred %F"));
        QVERIFY(desktop.WriteMimeApps("[Default Applications]\nimage/png=preferred.desktop;\n"
                                      "[Removed Associations]\nimage/png=removed.desktop;\n"));
        // The own program is passed as an encoded byte path, and the own entries as a list of
        // desktop IDs.
        TOpenWith openWith(TXdgFolders::FromEnvironment(), {QFile::encodeName(own)}, {"orvella-mine.desktop"});
        QCOMPARE(Ids(openWith.ProgramsForFiles({"/x/a.png"})), (QStringList{"preferred.desktop", "viewer.desktop"}));
    }

    // With %F the recorder runs once with both files; with %f it runs once per file.
    void RunningPassesEveryNameByteForByte_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("runs");
        QTest::newRow("list") << "%F" << 1;
        QTest::newRow("one by one") << "%f" << 2;
    }

    void RunningPassesEveryNameByteForByte()
    {
        QFETCH(QString, code);
        QFETCH(int, runs);
        TTemporaryDesktop desktop;
        // --from-test comes before each run's file arguments, so separate runs can be told apart
        // in the record.
        QVERIFY(desktop.AddApp("recorder.desktop", "Recorder", "image/jpeg;image/png;", desktop.Recorder() + " --from-test " + code));
        const QByteArray folder = QFile::encodeName(desktop.Root()) + "/pics";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        const QByteArrayList files{folder + "/with space.jpg", folder + "/caf\xe9.png"};
        for (const QByteArray& file : files)
            QVERIFY(MakeFile(file));
        TOpenWith openWith(TXdgFolders::FromEnvironment());
        const QList<TDesktopApp> apps = openWith.ProgramsForFiles(files);
        QCOMPARE(Ids(apps), QStringList{"recorder.desktop"});
        QString error;
        QVERIFY2(TOpenWith::Run(apps.front(), files, folder, &error), qPrintable(error));
        QTRY_COMPARE(desktop.RecorderRuns(), runs);
        // Runs of a per-file entry start together; each records "--from-test" and its one file.
        QByteArrayList recorded = desktop.RecordedArguments();
        // With two runs, the order in which they record is not fixed. The record holds 4 items,
        // two per run, so if the first file recorded is not files[0], the two halves are swapped
        // before comparing.
        if (runs > 1) {
            QCOMPARE(recorded.size(), 4);
            if (recorded[1] != files[0])
                recorded = recorded.mid(2) + recorded.mid(0, 2);
        }
        const QByteArrayList expected = runs == 1 ? QByteArrayList{"--from-test", files[0], files[1]}
                                                  : QByteArrayList{"--from-test", files[0], "--from-test", files[1]};
        QCOMPARE(recorded, expected);
    }

    // Run fails with the program's name in the error when the executable does not exist. It also
    // refuses a file code inside quotes, with an error that mentions quotes, matching the
    // ExpandExecLine rule.
    void AMissingProgramIsReported()
    {
        TDesktopApp app;
        app.Name = QStringLiteral("Gone");
        app.Exec = QStringLiteral("/nonexistent/gone %F");
        QString error;
        QVERIFY(!TOpenWith::Run(app, {"/tmp/a.png"}, "/tmp", &error));
        QVERIFY(error.contains(QLatin1String("Gone")));
        app.Exec = QStringLiteral("sh -c \"cat %f\"");
        QVERIFY(!TOpenWith::Run(app, {"/tmp/a.png"}, "/tmp", &error));
        QVERIFY(error.contains(QLatin1String("quotes")));
    }
};

QTEST_GUILESS_MAIN(TestOpenWith)
#include "tst_openwith.moc"
