#include "launcher/desktopentry.h"
#include "launcher/filetypehandler.h"
#include "launcher/filetyperegistrar.h"
#include "launcher/mimeappslist.h"

#include <QtTest>
#include <QImage>
#include <QProcess>

using namespace orv;

// The desktop's side of the registrations: the entry and icon under the data folder, and the
// default applications in mimeapps.list.
class TestDesktopEntry : public QObject {
    Q_OBJECT

    QTemporaryDir FRoot;
    int FRun = 0;
    QString FFolder; // this test's own data, config and program folders

    TInstallation Ours() const
    {
        return TInstallation(FFolder + "/Pictures & $tuff \"100%\"/OrvView4", FFolder + "/data", FFolder + "/config");
    }
    QString MimeAppsPath() const { return FFolder + "/config/mimeapps.list"; }
    static QString ReadText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static void WriteText(const QString& path, const QString& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

private slots:
    void init()
    {
        FFolder = FRoot.filePath(QString::number(++FRun));
        QDir().mkpath(QFileInfo(Ours().MainAppPath()).absolutePath());
    }

    // The entry names every picture type the MIME database knows and passes the desktop's own
    // validator, with a folder name full of characters the Exec key must quote.
    void entryValidates()
    {
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(Ours().DocIconPath(), "ICO"));
        const TDesktopEntry entry(Ours());
        QVERIFY(entry.Install());
        QVERIFY(entry.IsInstalled());
        QCOMPARE(QImage(entry.IconPath()).size(), QSize(48, 48));

        const QString text = ReadText(entry.FilePath());
        QVERIFY2(text.contains("\nExec=\"" + FFolder + "/Pictures & \\\\$tuff \\\\\"100%%\\\\\"/OrvView4\" %F\n"), qPrintable(text));
        QVERIFY(text.contains("\nIcon=" + Ours().DesktopId() + "\n"));
        const QStringList types = text.section("\nMimeType=", 1).section('\n', 0, 0).split(';', Qt::SkipEmptyParts);
        for (const char* type : {"image/jpeg", "image/png", "image/x-tga", "image/vnd.microsoft.icon", "image/x-portable-bitmap"})
            QVERIFY2(types.contains(type), type);
        QCOMPARE(types.count("image/jpeg"), 1);
        QVERIFY(!types.contains("application/vnd.visio")); // ".vst" is also a drawing's extension
        QVERIFY(text.contains("[Desktop Action Browse]\nName=Browse with Orvella\n"));

        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start("desktop-file-validate", {entry.FilePath()});
        QVERIFY2(validate.waitForFinished(20000), "desktop-file-validate is missing: scripts/install-deps.sh");
        QCOMPARE(validate.readAll(), QByteArray());
        QCOMPARE(validate.exitCode(), 0);

        entry.Uninstall();
        QVERIFY(QDir(FFolder + "/data").isEmpty()); // the folders that only held ours are gone too
    }

    // A desktop entry is UTF-8 text: a folder whose name is not gets no entry, and says so.
    void folderNotUtf8GetsNoEntry()
    {
        const TDesktopEntry entry(TInstallation(FFolder + "/d" + QChar(0xDCE9) + "j/OrvView4", FFolder + "/data", FFolder + "/config"));
        QCOMPARE(entry.Text(false), QString());
        QString error;
        QVERIFY(!entry.Install(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(FFolder + "/data"));
    }

    // A folder in the way of the entry: the write fails, is reported, and leaves no entry.
    void entryWriteFails()
    {
        const TDesktopEntry entry(Ours());
        QVERIFY(QDir().mkpath(entry.FilePath()));
        QString error;
        QVERIFY(!entry.Install(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!entry.IsInstalled());
    }

    void mimeAppsKeepsTheRest()
    {
        const QString before = "# mine\n[Added Associations]\nimage/png=a.desktop;\n\n"
                               "[Default Applications]\ntext/plain=ed.desktop\nimage/png=b.desktop;c.desktop;\n\n"
                               "[Removed Associations]\nimage/gif=d.desktop;\n";
        WriteText(MimeAppsPath(), before);
        TMimeAppsList list(MimeAppsPath());
        QCOMPARE(list.Default("image/png"), QString("b.desktop;c.desktop;"));
        QCOMPARE(list.DefaultEntry("image/png"), QString("b.desktop"));
        QCOMPARE(list.Default("image/gif"), QString());

        QVERIFY(list.SetDefault("image/gif", "o.desktop;"));
        QVERIFY(list.SetDefault("image/png", "o.desktop;"));
        QCOMPARE(ReadText(MimeAppsPath()),
                 QString("# mine\n[Added Associations]\nimage/png=a.desktop;\n\n"
                         "[Default Applications]\ntext/plain=ed.desktop\nimage/png=o.desktop;\nimage/gif=o.desktop;\n\n"
                         "[Removed Associations]\nimage/gif=d.desktop;\n"));
        QVERIFY(list.SetDefault("image/gif", QString()));
        QVERIFY(list.SetDefault("image/png", "b.desktop;c.desktop;"));
        QCOMPARE(ReadText(MimeAppsPath()), before);
    }

    // Three extensions share image/jpeg: it stays ours until the last of them lets go, and then
    // the default from before comes back; a default chosen since by someone else is kept.
    void defaultApplication()
    {
        WriteText(MimeAppsPath(), "[Default Applications]\nimage/jpeg=foreign.desktop;\n");
        TRegistryHives hives(FFolder + "/hives");
        TRegistry classes(hives, TRegRoot::ClassesRoot);
        for (const char* ext : {".jpg", ".jpeg", ".png", ".gif"})
            TFileTypeRegistrar(Ours()).InstallFileType(classes, ext);
        QVERIFY(TDesktopEntry(Ours()).Install());
        TFileTypeHandler handler(hives, Ours());
        TMimeAppsList list(MimeAppsPath());
        const QString ours = Ours().DesktopId() + ".desktop";

        QCOMPARE(list.DefaultEntry("image/jpeg"), QString("foreign.desktop"));
        QVERIFY(handler.SetDefaultHandler(".jpg"));
        QVERIFY(handler.SetDefaultHandler(".jpeg"));
        QCOMPARE(list.DefaultEntry("image/jpeg"), ours);
        handler.ClearDefaultHandler(".jpg");
        QCOMPARE(list.DefaultEntry("image/jpeg"), ours);
        handler.ClearDefaultHandler(".jpeg");
        QCOMPARE(ReadText(MimeAppsPath()), QString("[Default Applications]\nimage/jpeg=foreign.desktop;\n"));

        QVERIFY(handler.SetDefaultHandler(".png"));
        QCOMPARE(list.DefaultEntry("image/png"), ours);
        QVERIFY(list.SetDefault("image/png", "newer.desktop;"));
        handler.ClearDefaultHandler(".png");
        QCOMPARE(list.DefaultEntry("image/png"), QString("newer.desktop"));

        // A folder in the way of the file: the write fails and is reported.
        QVERIFY(QFile::remove(MimeAppsPath()));
        QVERIFY(QDir().mkpath(MimeAppsPath()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("default application of image/gif was not set"));
        QVERIFY(!handler.SetDefaultHandler(".gif"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
