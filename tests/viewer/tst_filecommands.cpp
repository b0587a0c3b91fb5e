#include "core/nativefilename.h"
#include "dialogs/filepropertiesdlg.h"
#include "dialogs/iptcform.h"
#include "imaging/imageio.h"
#include "support/testpictures.h"
#include "viewer/fakefolderview.h"
#include "viewer/filecommands.h"
#include "viewer/folderwindow.h"
#include "viewer/outputmenus.h"

#include <QAction>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <cstdio>

using namespace orv;

class TestFileCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderWindow> W;
    std::unique_ptr<TFakeFolderView> FView;

    void Show(const QString& name, const QImage& image = Ramp(48, 32))
    {
        W = std::make_unique<TFolderWindow>();
        QVERIFY(SavePicture(W->Root.filePath(name), TPicture{image, {}}));
        FView = std::make_unique<TFakeFolderView>(W->Root.path(), QStringList{name});
        W->Form->ShowPicture(FView.get(), name);
        QVERIFY(W->Form->IsPictureLoaded());
        W->Form->OutputMenus().UpdateEnabled();
    }
    QAction* Item(const char* name) { return W->Form->OutputMenus().Item(QLatin1String(name)); }

private slots:
    void iptcCaptionSavedThroughTheMenu()
    {
        Show(QStringLiteral("harbour.jpg"));
        const QString path = W->Root.filePath(QStringLiteral("harbour.jpg"));
        TPicture before;
        QVERIFY(LoadPicture(path, 0, before).IsOk());
        QVERIFY(Item("IptcInfo")->isEnabled());
        W->Form->FileCommands().SetDialogRunner([](QDialog& dialog) {
            auto& form = static_cast<TIptcForm&>(dialog);
            form.show();
            form.StringGrid1->item(1, 1)->setText(QStringLiteral("Boats at rest"));
            QTest::mouseClick(form.BtnSave, Qt::LeftButton);
            return form.result();
        });
        Item("IptcInfo")->trigger();
        QProcess exiv2;
        exiv2.start(QStringLiteral("exiv2"), {QStringLiteral("-pi"), path});
        QVERIFY(exiv2.waitForFinished(30000));
        QVERIFY(QString::fromUtf8(exiv2.readAllStandardOutput()).contains(QLatin1String("Boats at rest")));
        TPicture after;
        QVERIFY(LoadPicture(path, 0, after).IsOk());
        QCOMPARE(after.Image, before.Image);
        // The shown picture's list follows the file: the next showing has the caption.
        W->Form->FileCommands().SetDialogRunner([](QDialog& dialog) {
            auto& form = static_cast<TIptcForm&>(dialog);
            return form.StringGrid1->item(1, 1)->text() == QLatin1String("Boats at rest") ? 1 : 0;
        });
        W->Form->FileCommands().IptcInfo();
        QCOMPARE(W->Form->FileCommands().IptcForm().StringGrid1->item(1, 1)->text(), QStringLiteral("Boats at rest"));
    }

    void iptcOnlyForJpegAndTiff_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("jpeg") << "a.jpg" << true;
        QTest::newRow("tiff") << "a.tif" << true;
        QTest::newRow("png") << "a.png" << false;
        QTest::newRow("bmp") << "a.bmp" << false;
    }

    void iptcOnlyForJpegAndTiff()
    {
        QFETCH(QString, name);
        QFETCH(bool, offered);
        Show(name);
        QCOMPARE(W->Form->FileCommands().CanShowIptc(), offered);
        QCOMPARE(Item("IptcInfo")->isEnabled(), offered);
    }

    void ownPropertiesWindowWithoutAFileManager()
    {
        // A name that is not UTF-8 is handed over and measured by its bytes.
        W = std::make_unique<TFolderWindow>();
        const QString name = DecodeFileName(QByteArray("caf\xe9.png"));
        const QString path = W->Root.path() + QLatin1Char('/') + name;
        const QString plain = W->Root.filePath(QStringLiteral("plain.png"));
        QVERIFY(SavePicture(plain, TPicture{Ramp(40, 20), {}}).IsOk());
        const qint64 size = QFileInfo(plain).size();
        QCOMPARE(::rename(QFile::encodeName(plain).constData(), EncodeFileName(path).constData()), 0);
        FView = std::make_unique<TFakeFolderView>(W->Root.path(), QStringList{name});
        W->Form->ShowPicture(FView.get(), name);
        QVERIFY(W->Form->IsPictureLoaded());
        QString askedFor;
        W->Form->FileCommands().SetFileManagerCall([&](const QString& p) {
            askedFor = p;
            return false;
        });
        bool shown = false;
        W->Form->FileCommands().SetDialogRunner([&](QDialog&) {
            shown = true;
            return 0;
        });
        W->Form->OutputMenus().UpdateEnabled();
        Item("FileProperties")->trigger();
        QCOMPARE(EncodeFileName(askedFor), EncodeFileName(path));
        QVERIFY(shown);
        TFilePropertiesDlg& dialog = W->Form->FileCommands().PropertiesDialog();
        QCOMPARE(dialog.Value(QStringLiteral("Name:")), name);
        QCOMPARE(dialog.Value(QStringLiteral("Dimensions:")), QStringLiteral("40 x 20"));
        QVERIFY(dialog.Value(QStringLiteral("Size:")).contains(QString::number(size)));
    }

    void fileManagerAnswersFirst()
    {
        Show(QStringLiteral("b.png"));
        bool ownShown = false;
        W->Form->FileCommands().SetFileManagerCall([](const QString&) { return true; });
        W->Form->FileCommands().SetDialogRunner([&](QDialog&) {
            ownShown = true;
            return 0;
        });
        W->Form->FileCommands().FileProperties();
        QVERIFY(!ownShown);
    }

    void checkForUpdatesOpensTheAddress()
    {
        W = std::make_unique<TFolderWindow>();
        QUrl opened;
        W->Form->FileCommands().SetUrlOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        Item("CheckForUpdates")->trigger();
        QCOMPARE(opened, TFileCommands::UpdatesAddress());
        QVERIFY(opened.scheme() == QLatin1String("https"));
    }
};

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
