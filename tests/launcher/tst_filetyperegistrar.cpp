/*
 * Checks the class-root registrations for file extensions: TFileTypeRegistrar writes, updates and
 * removes them for one installation, TFileTypeHandler switches which verb runs on open, and
 * TLauncher turns the first command-line argument into one of these actions. Before each test,
 * init opens a new TRegistryHives in its own numbered folder. Every helper then opens a
 * short-lived TRegistry on the ClassesRoot of those hives, so each read sees what the last call
 * wrote. Run calls a registrar member for any installation, so a test can act either as our copy
 * or as another folder's copy of the product. HiveBytes reads the raw hive file so that repeated
 * installs can be compared byte for byte.
 */
#include "core/nativefilename.h"
#include "launcher/classeskeys.h"
#include "launcher/filetypehandler.h"
#include "launcher/filetyperegistrar.h"
#include "launcher/launcher.h"

#include <QtTest>

using namespace orv;

// The classes-root registrations of one extension, as the launcher writes them and the main
// program switches them. The installation lies in a folder whose name is not UTF-8.
class TestFileTypeRegistrar : public QObject {
    Q_OBJECT

    QTemporaryDir FRoot;
    // Replaced in init before every test, and once in freshMachine to reopen the same folder after
    // a write.
    std::unique_ptr<TRegistryHives> FHives;
    // Gives each test its own hive folder; the first test uses "1", the second "2", and
    // freshMachine reuses the current number.
    int FRun = 0;

    // Built from raw bytes; DecodeFileName makes the QString the program would hold, and
    // EncodeFileName in the tests must give the same bytes back.
    static QString MainApp(const QByteArray& folder) { return DecodeFileName("/opt/" + folder + "/OrvView4"); }
    TInstallation Ours() const { return Installation(MainApp("d\xe9j\xe0")); }
    TInstallation Installation(const QString& mainApp) const
    {
        // Only the main program path differs between installations; the data and config folders
        // are shared by all of them.
        return TInstallation(mainApp, FRoot.filePath("data"), FRoot.filePath("config"));
    }

    QString Read(const QString& key) const
    {
        // The TRegistry lives for this one read, so no handle is held across registrar or handler
        // calls.
        TRegistry classes(*FHives, TRegRoot::ClassesRoot);
        return ReadKeyText(classes, key);
    }
    void Write(const QString& key, const QString& text)
    {
        TRegistry classes(*FHives, TRegRoot::ClassesRoot);
        WriteKeyText(classes, key, text);
    }
    bool Exists(const QString& key) const { return TRegistry(*FHives, TRegRoot::ClassesRoot).KeyExists(key); }
    QByteArray HiveBytes() const
    {
        // Reads the class root's hive file as bytes; a missing or unreadable file gives an empty
        // array.
        QFile file(FHives->Hive(TRegRoot::ClassesRoot).FilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    using TOperation = void (TFileTypeRegistrar::*)(TRegistry&, const QString&) const;
    void Run(TOperation operation, const QString& ext, const TInstallation& installation)
    {
        // Calls the given member on a registrar built for the chosen installation, not always on
        // Ours().
        TRegistry classes(*FHives, TRegRoot::ClassesRoot);
        (TFileTypeRegistrar(installation).*operation)(classes, ext);
    }
    void Install(const QString& ext) { Run(&TFileTypeRegistrar::InstallFileType, ext, Ours()); }
    void Uninstall(const QString& ext) { Run(&TFileTypeRegistrar::UninstallFileType, ext, Ours()); }
    TFileTypeHandler Handler() { return TFileTypeHandler(*FHives, Ours()); }

private slots:
    void init() { FHives = std::make_unique<TRegistryHives>(FRoot.filePath(QString::number(++FRun))); }

    // Install on a machine that never saw the type, then uninstall: the verb and icon go, the
    // extension, identifier and description stay. Read back from the file, the path keeps its bytes.
    void freshMachine()
    {
        // Install writes into hives opened for this run's folder; the next line reopens that
        // folder so the reads come from the saved file.
        Install(".jpg");
        FHives = std::make_unique<TRegistryHives>(FRoot.filePath(QString::number(FRun)));
        QCOMPARE(Read("\\.jpg"), QString("Orvella.jpgImage"));
        QCOMPARE(Read("\\Orvella.jpgImage"), QString("JPEG Bitmap"));
        // The icon lies beside the main program; comparing encoded bytes proves the folder name
        // survived the write and the read back.
        QCOMPARE(EncodeFileName(Read("\\Orvella.jpgImage\\DefaultIcon")), QByteArray("/opt/d\xe9j\xe0/orv-doc.ico"));
        const QString verb = "\\Orvella.jpgImage\\shell\\Browse";
        QCOMPARE(EncodeFileName(Read(verb + "\\command")), QByteArray("\"/opt/d\xe9j\xe0/OrvView4\" /shell \"%1\""));
        QCOMPARE(Read(verb + "\\ddeexec"), QString("%1"));
        QCOMPARE(Read(verb + "\\ddeexec\\Application"), QString("OrvView4"));
        QCOMPARE(Read(verb + "\\ddeexec\\Topic"), QString("OWM_Main"));
        // browse.orv appears only when a foreign Browse verb is already there, as
        // foreignBrowseVerb shows.
        QVERIFY(!Exists("\\Orvella.jpgImage\\shell\\browse.orv"));
        TRegistry classes(*FHives, TRegRoot::ClassesRoot);
        QVERIFY(Handler().IsAssociated(classes, ".jpg"));
        QVERIFY(Handler().AnyTypeAssociated());

        Uninstall(".jpg");
        QVERIFY(!Exists(verb));
        QCOMPARE(Read("\\Orvella.jpgImage\\DefaultIcon"), QString());
        QCOMPARE(Read("\\.jpg"), QString("Orvella.jpgImage"));
        QCOMPARE(Read("\\Orvella.jpgImage"), QString("JPEG Bitmap"));
        QVERIFY(!Handler().AnyTypeAssociated());
    }

    // A foreign command already holds Browse under pngfile: install puts our verb beside it as
    // browse.orv and leaves the foreign command, the description and the absence of ddeexec as
    // they were.
    void foreignBrowseVerb()
    {
        Write("\\.png", "pngfile");
        Write("\\pngfile", "PNG picture");
        Write("\\pngfile\\shell\\Browse\\command", "/usr/bin/other %1");
        Install(".png");
        QCOMPARE(Read("\\pngfile\\shell\\Browse\\command"), QString("/usr/bin/other %1"));
        QVERIFY(!Exists("\\pngfile\\shell\\Browse\\ddeexec"));
        QCOMPARE(Read("\\pngfile"), QString("PNG picture"));
        QCOMPARE(Read("\\pngfile\\shell\\browse.orv"), QString("Browse with Orvella"));
        QCOMPARE(Read("\\pngfile\\shell\\browse.orv\\command"), Ours().Command());
        QCOMPARE(Read("\\pngfile\\shell\\browse.orv\\ddeexec\\Topic"), QString("OWM_Main"));
        QVERIFY(Handler().SetDefaultHandler(".png"));
        // The value of the shell key names the verb that runs on open; here it is our verb's key
        // name.
        QCOMPARE(Read("\\pngfile\\shell"), QString("browse.orv"));

        Uninstall(".png");
        QVERIFY(!Exists("\\pngfile\\shell\\browse.orv"));
        // Uninstall empties that value again, because it still named our verb.
        QCOMPARE(Read("\\pngfile\\shell"), QString());
        QCOMPARE(Read("\\pngfile\\shell\\Browse\\command"), QString("/usr/bin/other %1"));
    }

    // Another folder's copy of the product: install takes the verb over; until then neither its
    // uninstall nor its queries touch or claim ours, nor ours theirs.
    void anotherFolderOfTheProduct()
    {
        const TInstallation other = Installation(MainApp("old"));
        Run(&TFileTypeRegistrar::InstallFileType, ".gif", other);
        // Our uninstall finds a command that is not ours and leaves the other copy's verb in
        // place.
        Run(&TFileTypeRegistrar::UninstallFileType, ".gif", Ours());
        QCOMPARE(Read("\\Orvella.gifImage\\shell\\Browse\\command"), other.Command());
        QVERIFY(!Handler().IsDefaultHandler(".gif"));
        // Switching fails while the verb belongs to another installation.
        QVERIFY(!Handler().SetDefaultHandler(".gif"));

        Install(".gif");
        QCOMPARE(Read("\\Orvella.gifImage\\shell\\Browse\\command"), Ours().Command());
        QCOMPARE(Read("\\Orvella.gifImage\\shell\\Browse\\ddeexec\\Application"), QString("OrvView4"));
        // Once install has taken the verb over, the other copy's uninstall no longer matches it
        // and changes nothing.
        Run(&TFileTypeRegistrar::UninstallFileType, ".gif", other);
        QCOMPARE(Read("\\Orvella.gifImage\\shell\\Browse\\command"), Ours().Command());
    }

    // Each row gives the icon value before install (an empty string writes none), then the value
    // expected after install and FixFileTypeIcon, after the default switch, and after uninstall.
    // "%1" lets each file act as its own icon. The launcher and main program icons count as ours,
    // so install turns them into the document icon.
    void icons_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("asDefault");
        QTest::addColumn<QString>("uninstalled");
        const QString doc = Ours().DocIconPath();
        QTest::newRow("foreign icon") << ".bmp" << "/usr/share/other.png" << "/usr/share/other.png" << doc << "";
        QTest::newRow("launcher icon") << ".bmp" << Ours().LauncherIconLocation() << doc << doc << "";
        QTest::newRow("main program icon") << ".tif" << Ours().MainIconLocation() << doc << doc << "";
        QTest::newRow(".ico shows itself") << ".ico" << "" << "%1" << "%1" << "%1";
        QTest::newRow(".cur over the launcher icon") << ".cur" << Ours().LauncherIconLocation() << "%1" << "%1" << "%1";
    }

    // install and fix keep another program's icon, the default switch replaces it, and uninstall
    // clears only ours.
    void icons()
    {
        QFETCH(QString, ext);
        QFETCH(QString, before);
        QFETCH(QString, installed);
        QFETCH(QString, asDefault);
        QFETCH(QString, uninstalled);
        // For ".bmp" this is the key that ends in ".bmpImage\\DefaultIcon".
        const QString iconKey = "\\Orvella" + ext + "Image\\DefaultIcon";
        if (!before.isEmpty())
            Write(iconKey, before);
        Install(ext);
        QCOMPARE(Read(iconKey), installed);
        // Writes the value from before install back, so FixFileTypeIcon has to reach the same
        // result that install did.
        Write(iconKey, before);
        Run(&TFileTypeRegistrar::FixFileTypeIcon, ext, Ours());
        QCOMPARE(Read(iconKey), installed);
        QVERIFY(Handler().SetDefaultHandler(ext));
        QCOMPARE(Read(iconKey), asDefault);
        Uninstall(ext);
        QCOMPARE(Read(iconKey), uninstalled);
    }

    void defaultVerb()
    {
        Install(".jpeg");
        // Install alone leaves the shell value empty, so our verb does not count as the default.
        QVERIFY(!Handler().IsDefaultHandler(".jpeg")); // our only verb, but no default verb
        QVERIFY(Handler().SetDefaultHandler(".jpeg"));
        QCOMPARE(Read("\\Orvella.jpegImage\\shell"), QString("Browse"));
        QVERIFY(Handler().IsDefaultHandler(".jpeg"));
        Handler().ClearDefaultHandler(".jpeg");
        QCOMPARE(Read("\\Orvella.jpegImage\\shell"), QString());
        QVERIFY(!Handler().IsDefaultHandler(".jpeg"));
        // ".pcx" was never installed in this hive, so there is no verb of ours to make the
        // default.
        QVERIFY(!Handler().SetDefaultHandler(".pcx")); // no verb of ours at all
    }

    // A foreign program made its own verb the default after ours: neither clearing nor
    // uninstalling takes that from it.
    void foreignDefaultAfterOurs()
    {
        Install(".jpg");
        QVERIFY(Handler().SetDefaultHandler(".jpg"));
        // The foreign verb becomes the default after ours did.
        Write("\\Orvella.jpgImage\\shell", "edit");
        Write("\\Orvella.jpgImage\\shell\\edit\\command", "/usr/bin/editor %1");
        // The shell value no longer names our verb, so clearing leaves it alone.
        Handler().ClearDefaultHandler(".jpg");
        QCOMPARE(Read("\\Orvella.jpgImage\\shell"), QString("edit"));
        Uninstall(".jpg");
        QCOMPARE(Read("\\Orvella.jpgImage\\shell"), QString("edit"));
        QCOMPARE(Read("\\Orvella.jpgImage\\shell\\edit\\command"), QString("/usr/bin/editor %1"));
    }

    void installTwiceIsOnce()
    {
        Write("\\.png", "pngfile");
        Write("\\pngfile\\shell\\Browse\\command", "/usr/bin/other %1");
        // Three shapes of verb: our own Browse, browse.orv beside a foreign Browse, and an .ico
        // whose icon is "%1". A second round must leave the hive file unchanged.
        const QStringList exts = {".jpg", ".png", ".ico"}; // our "Browse", "browse.orv", "%1"
        for (const QString& ext : exts)
            Install(ext);
        const QByteArray once = HiveBytes();
        for (const QString& ext : exts)
            Install(ext);
        QCOMPARE(HiveBytes(), once);
    }

    void oldVerb()
    {
        Install(".png");
        // An installed verb under the older long name, with our command, that is also the default.
        Write("\\Orvella.pngImage\\shell", "Browse with Orvella");
        Write("\\Orvella.pngImage\\shell\\Browse with Orvella\\command", Ours().Command());
        // No start callback is given. -fixinstall removes the old verb and moves the default to
        // Browse.
        TLauncher(*FHives, Ours(), {}).Run("orvstart", {"-fixinstall"});
        QVERIFY(!Exists("\\Orvella.pngImage\\shell\\Browse with Orvella"));
        QCOMPARE(Read("\\Orvella.pngImage\\shell"), QString("Browse"));
        QVERIFY(Exists("\\Orvella.pngImage\\shell\\Browse\\command"));
    }

    // Without the main program beside the launcher its path is empty, and an empty path is in
    // every command: nothing may be written, removed or started then.
    void noMainProgram()
    {
        Write("\\.jpg", "jpegfile");
        Write("\\jpegfile\\shell\\Browse\\command", "/usr/bin/other %1");
        // Snapshot of the foreign registration; the launcher runs below must leave these bytes
        // unchanged.
        const QByteArray before = HiveBytes();
        QStringList started;
        for (const char* option : {"-install", "-uninstall", "-fixinstall", "picture.jpg"}) {
            // The callback records each program the launcher would start, so an empty list proves
            // nothing was started.
            TLauncher launcher(*FHives, Installation(QString()), [&](const QString& program, const QStringList&) { started << program; });
            // Every option, and a plain picture argument, still returns 0 when the main program
            // path is empty.
            QCOMPARE(launcher.Run("orvstart", {option}), 0);
        }
        QCOMPARE(HiveBytes(), before);
        QVERIFY(started.isEmpty());
        QVERIFY(!TFileTypeHandler(*FHives, Installation(QString())).AnyTypeAssociated());
    }

    // ActionFor reads only the first argument, and only its exact lower-case, dash-prefixed
    // spelling. Capitals, a slash prefix or an option in second place all start the main program.
    void firstArgumentAlone_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        using A = TLauncher::TAction;
        QTest::newRow("none") << QStringList() << int(A::StartMainProgram);
        QTest::newRow("install") << QStringList{"-install"} << int(A::Install);
        QTest::newRow("uninstall then more") << QStringList{"-uninstall", "x"} << int(A::Uninstall);
        QTest::newRow("fixinstall") << QStringList{"-fixinstall"} << int(A::FixInstall);
        QTest::newRow("capitals") << QStringList{"-INSTALL"} << int(A::StartMainProgram);
        QTest::newRow("other prefix") << QStringList{"/install"} << int(A::StartMainProgram);
        QTest::newRow("second argument") << QStringList{"a.jpg", "-install"} << int(A::StartMainProgram);
    }

    void firstArgumentAlone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        // Compared as int because the data column stores the enum as int.
        QCOMPARE(int(TLauncher::ActionFor(arguments)), action);
    }
};

QTEST_GUILESS_MAIN(TestFileTypeRegistrar)
#include "tst_filetyperegistrar.moc"
