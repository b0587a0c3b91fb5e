// An edit is never lost and never overwrites another's work: closing with an edited picture asks
// through the real dialog, an unattended close (SIGTERM, the EXIT command) keeps the edit for the
// next start, and a save over a file that another program changed meanwhile asks first.
#include "core/nativefilename.h"
#include "core/settingsstore.h"
#include "imaging/imageio.h"
#include "platform/process/terminationsignals.h"
#include "viewer/dialogprompter.h"
#include "viewer/editcontroller.h"
#include "viewer/editrecovery.h"
#include "viewer/foldertabs.h"
#include "viewer/helpdlg.h"
#include "viewer/mainowform.h"
#include "viewer/notificationdlg.h"
#include "viewer/startupwork.h"
#include "folders/folderviewform.h"
#include "folders/foldermodel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <csignal>
#include <sys/inotify.h>
#include <unistd.h>

using namespace orv;

namespace {

// A real window with the program's own dialogs, over one folder of pictures on disk.
struct TDialogWindow {
    QString ConfigFolder;
    TRegistryHives Hives;
    TSettingsStore Settings{Hives};
    THelpDlg HelpDlg;
    TNotificationDlg NotificationDlg{Settings};
    TDialogPrompter Prompter{HelpDlg, NotificationDlg};
    TMainOWForm Form{Settings, Prompter, QStringLiteral("/opt/orvella/OrvView4")};

    explicit TDialogWindow(const QString& configFolder) : ConfigFolder(configFolder), Hives(configFolder)
    {
        Form.resize(800, 600);
        Form.show();
        Form.SetHoldPicture(false);
    }

    void Show(const QString& folder, const QString& name)
    {
        TFolderViewForm* view = Form.FolderTabs().OpenFolderOrWeb(folder);
        QVERIFY(view);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        view->SelectAndShow(name);
        QTRY_COMPARE(Form.State().FCurrentName, name);
    }

    /// Ctrl+R as the user presses it, until the turn is done.
    void TurnRight()
    {
        Form.activateWindow();
        QTest::keyClick(Form.windowHandle(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([this] { return !Form.Editor().IsBusy(); }, 20000));
        QVERIFY(Form.IsModified());
    }
};

// Clicks the button of the next modal dialog whose text is caption (Esc when caption is empty),
// from inside that dialog's own loop. Polls, so that it waits through any event processing that
// comes before the dialog.
void AnswerDialog(const QString& caption)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, caption] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        if (caption.isEmpty()) {
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text().remove(QLatin1Char('&')) == caption) {
                QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {},
                                  button->mapTo(dialog, button->rect().center()));
                return;
            }
        qWarning() << "no button" << caption << "in" << dialog->windowTitle();
        dialog->close();
    });
    poll->start();
}

QSize SizeOnDisk(const QString& path)
{
    TIOParams params;
    return ReadPictureHeader(path, params) ? QSize(params.Width, params.Height) : QSize();
}

// By the name's bytes: QFile would look for another file when the name is not UTF-8.
QByteArray ReadAll(const QString& path)
{
    QFile file;
    return OpenFileForReading(file, path) ? file.readAll() : QByteArray();
}

// Renames onto a file in folder (each rewrite of a settings file is one), counted by inotify.
class TRenameCounter {
public:
    explicit TRenameCounter(const QString& folder) : FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(FFd, QFile::encodeName(folder).constData(), IN_MOVED_TO);
    }
    ~TRenameCounter() { ::close(FFd); }
    int Count(const QString& name)
    {
        alignas(inotify_event) char buffer[8192];
        ssize_t length;
        while ((length = ::read(FFd, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len && QFile::decodeName(event->name) == name)
                    ++FCount;
                at += sizeof(inotify_event) + event->len;
            }
        return FCount;
    }

private:
    int FFd;
    int FCount = 0;
};

} // namespace

class TestEditSafety : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FRoot;
    QString FFolder;
    QString FPicture;
    QByteArray FOriginal;

    QString ConfigFolder() const { return FRoot->filePath("config"); }

private slots:
    void init()
    {
        FRoot = std::make_unique<QTemporaryDir>();
        FFolder = FRoot->filePath("pictures");
        QDir().mkpath(FFolder);
        // Not UTF-8: the kept edit must find its way back to these bytes.
        FPicture = FFolder + QLatin1Char('/') + DecodeFileName("wide-\xe9t\xe9.png");
        QImage image(200, 100, QImage::Format_RGB32); // smaller than the silent save's 300 pixels
        image.fill(qRgb(30, 90, 160));
        image.setPixel(0, 0, qRgb(250, 10, 10));
        QVERIFY(SavePicture(FPicture, TPicture{image, {}}));
        FOriginal = ReadAll(FPicture);
        QDir(TEditRecovery::DefaultFolder()).removeRecursively();
    }

    void cleanup() { FRoot.reset(); }

    void CloseAsksAndHonoursTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QSize>("onDisk");
        QTest::newRow("Esc stays with the picture") << QString() << false << QSize(200, 100);
        QTest::newRow("Discard Changes closes") << QStringLiteral("Discard Changes") << true << QSize(200, 100);
        QTest::newRow("Save writes, then closes") << QStringLiteral("Save") << true << QSize(100, 200);
    }

    void CloseAsksAndHonoursTheAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        QFETCH(QSize, onDisk);
        TDialogWindow window(ConfigFolder());
        window.Show(FFolder, QFileInfo(FPicture).fileName());
        window.TurnRight();
        AnswerDialog(answer);
        QCOMPARE(window.Form.close(), closed); // what the window's close box does
        QCOMPARE(window.Form.isVisible(), !closed);
        QCOMPARE(SizeOnDisk(FPicture), onDisk);
        if (!closed) {
            QVERIFY(window.Form.IsModified());
            QCOMPARE(window.Form.Display().Picture().Image.size(), QSize(100, 200));
        }
        QVERIFY(TEditRecovery(TEditRecovery::DefaultFolder()).Kept().isEmpty());
    }

    void SigtermKeepsTheEditForTheNextStart_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Yes shows it, Save writes it back") << QStringLiteral("Yes");
        QTest::newRow("No moves it to the trash") << QStringLiteral("No");
    }

    void SigtermKeepsTheEditForTheNextStart()
    {
        QFETCH(QString, answer);
        {
            TDialogWindow window(ConfigFolder());
            TTerminationSignals signalsIn;
            QVERIFY(signalsIn.IsActive());
            connect(&signalsIn, &TTerminationSignals::Received, &window.Form, &TMainOWForm::CloseUnattended);
            window.Show(FFolder, QFileInfo(FPicture).fileName());
            window.TurnRight();
            QVERIFY(::raise(SIGTERM) == 0);
            QTRY_VERIFY(!window.Form.isVisible());
            QVERIFY(!QApplication::activeModalWidget()); // nobody was asked
        }
        QCOMPARE(ReadAll(FPicture), FOriginal);
        const QList<TKeptEdit> kept = TEditRecovery(TEditRecovery::DefaultFolder()).Kept();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(EncodeFileName(kept[0].OriginalPath), EncodeFileName(FPicture));
        QCOMPARE(SizeOnDisk(kept[0].PicturePath), QSize(100, 200));
        QVERIFY(QString::fromUtf8(ReadAll(ConfigFolder() + "/HKEY_CURRENT_USER.reg")).contains("\"AnimateGif\""));

        TDialogWindow next(ConfigFolder());
        AnswerDialog(answer);
        next.Form.StartUp().Run({});
        QVERIFY(TEditRecovery(TEditRecovery::DefaultFolder()).Kept().isEmpty());
        if (answer == QLatin1String("No")) {
            QVERIFY(!next.Form.IsPictureLoaded());
            const QString trashed =
                qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/" + QFileInfo(kept[0].PicturePath).fileName();
            QCOMPARE(SizeOnDisk(trashed), QSize(100, 200));
            return;
        }
        QVERIFY(next.Form.IsModified());
        QCOMPARE(next.Form.Display().Picture().Image.size(), QSize(100, 200));
        QCOMPARE(EncodeFileName(next.Form.State().FCurrentPath), EncodeFileName(FPicture));
        next.Form.activateWindow();
        QTest::keyClick(next.Form.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!next.Form.IsModified());
        QCOMPARE(SizeOnDisk(FPicture), QSize(100, 200));
    }

    void SaveOverAFileChangedMeanwhileAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Cancel keeps the other program's file") << QStringLiteral("Cancel") << false;
        QTest::newRow("Yes replaces it") << QStringLiteral("Yes") << true;
    }

    void SaveOverAFileChangedMeanwhileAsks()
    {
        QFETCH(QString, answer);
        QFETCH(bool, replaced);
        TDialogWindow window(ConfigFolder());
        window.Show(FFolder, QFileInfo(FPicture).fileName());
        window.TurnRight();
        QImage theirs(300, 20, QImage::Format_RGB32); // another program's picture, of another size
        theirs.fill(Qt::yellow);
        QVERIFY(SavePicture(FPicture, TPicture{theirs, {}}));
        AnswerDialog(answer);
        QTest::keyClick(window.Form.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(SizeOnDisk(FPicture), replaced ? QSize(100, 200) : QSize(300, 20));
        QCOMPARE(window.Form.IsModified(), !replaced);
    }

    void CloseWritesTheSettingsInOneRewrite()
    {
        TDialogWindow window(ConfigFolder());
        window.Show(FFolder, QFileInfo(FPicture).fileName());
        TRenameCounter renames(ConfigFolder());
        QVERIFY(window.Form.close());
        QVERIFY(QString::fromUtf8(ReadAll(ConfigFolder() + "/HKEY_CURRENT_USER.reg")).contains("\"FilmstripHeight\""));
        QCOMPARE(renames.Count(QStringLiteral("HKEY_CURRENT_USER.reg")), 1);
    }
};

QTEST_MAIN(TestEditSafety)
#include "tst_editsafety.moc"
