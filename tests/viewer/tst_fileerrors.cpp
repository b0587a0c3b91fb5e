#include "core/settingsstore.h"
#include "imaging/imageio.h"
#include "support/scriptedprompter.h"
#include "support/testpictures.h"
#include "viewer/fakefolderview.h"
#include "viewer/folderwindow.h"
#include "viewer/frameanimator.h"
#include "viewer/mainowform.h"
#include "viewer/picturedisplay.h"

#include <QtTest>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

using namespace orv;

namespace {

// Notes what the window says while a file error is on screen.
class TWatchingPrompter : public TScriptedPrompter {
public:
    std::function<void()> WhileErrorShown;

    TModalResult ShowError(const TErrorReport& report) override
    {
        if (WhileErrorShown)
            WhileErrorShown();
        return TScriptedPrompter::ShowError(report);
    }
};

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

qsizetype ErrorsAsked(const TScriptedPrompter& prompter)
{
    return std::count_if(prompter.Questions().cbegin(), prompter.Questions().cend(), [](const auto& question) {
        return question.Kind == TScriptedPrompter::TKind::Error;
    });
}

} // namespace

// Pictures that cannot be read, or only in part, as the user meets them in the window.
class TestFileErrors : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderWindow> W;

    void ClickTab(int index)
    {
        QTabBar* bar = W->Form->ThumbPageControl->tabBar();
        const QPoint at = bar->mapTo(W->Form.get(), bar->tabRect(index).center());
        QTest::mouseClick(W->Form->windowHandle(), Qt::LeftButton, {}, at);
        TFolderWindow::WaitForListings();
        QCOMPARE(W->Form->ThumbPageControl->currentIndex(), index);
    }

private slots:
    void cleanup() { W.reset(); }

    void ABrokenFileIsReportedOnceEachTimeItIsBrowsedTo()
    {
        W = std::make_unique<TFolderWindow>();
        const QString a = W->MakeFolder("a", {"good.bmp"});
        QVERIFY(WriteBytes(a + "/broken.jpg", "\xFF\xD8\xFF\xE0 this is no JPEG"));
        const QString b = W->MakeFolder("b", {"fine.bmp"});
        for (int i = 0; i < 8; ++i)
            W->Prompter->QueueAnswer(TModalResult::Cancel); // "Ignore"
        QVERIFY(W->OpenFolder(a + "/"));
        QTRY_COMPARE(ErrorsAsked(*W->Prompter), 1);
        QCOMPARE(W->Prompter->Questions().last().Error.Title, QStringLiteral("File Error"));
        QVERIFY(W->OpenFolder(b + "/"));
        QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("fine.bmp"));

        // Going back to its tab shows the folder as it was left, without the question again.
        for (int round = 0; round < 2; ++round) {
            ClickTab(0);
            QVERIFY(!W->Form->IsPictureLoaded());
            QCOMPARE(W->Form->windowTitle(), "Orvella - " + a);
            ClickTab(1);
            QCOMPARE(W->Form->State().FCurrentName, QStringLiteral("fine.bmp"));
        }
        QCOMPARE(ErrorsAsked(*W->Prompter), 1);

        // Browsing away and back to it is a new showing, reported once.
        ClickTab(0);
        QTest::keyClick(W->Form->windowHandle(), Qt::Key_Right);
        QTRY_COMPARE(W->Form->State().FCurrentName, QStringLiteral("good.bmp"));
        QTest::keyClick(W->Form->windowHandle(), Qt::Key_Left);
        QTRY_COMPARE(ErrorsAsked(*W->Prompter), 2);
        QTest::qWait(100);
        QCOMPARE(ErrorsAsked(*W->Prompter), 2);

        // A file rewritten since it was reported is news.
        ClickTab(1);
        QVERIFY(WriteBytes(a + "/broken.jpg", "\xFF\xD8\xFF\xE0 still no JPEG, and longer"));
        ClickTab(0);
        QTRY_COMPARE(ErrorsAsked(*W->Prompter), 3);
    }

    void WhileTheErrorIsUpTheWindowSpeaksOfTheFailedFile()
    {
        QTemporaryDir root;
        TRegistryHives hives(root.filePath("config"));
        TSettingsStore settings(hives);
        TWatchingPrompter prompter;
        TMainOWForm form(settings, prompter, "/opt/orvella/OrvView4");
        form.resize(800, 600);
        form.show();
        form.SetHoldPicture(false);

        TFrameList frames;
        for (const QColor color : {QColor(Qt::red), QColor(Qt::green)}) {
            TPicture frame{Flat(32, 24, color.rgb()), {}};
            frame.Params.FrameDelay = 10;
            frames << frame;
        }
        QVERIFY(SaveFrames(root.filePath("anim.gif"), frames));
        QVERIFY(WriteBytes(root.filePath("broken.jpg"), "\xFF\xD8\xFF\xE0 this is no JPEG"));
        TFakeFolderView folder(root.path(), {"anim.gif", "broken.jpg"});
        form.SetAnimateGif(true);
        form.ShowPicture(&folder, "anim.gif");
        QVERIFY(form.windowTitle().endsWith(" (Animated)"));

        QString caption, status;
        prompter.WhileErrorShown = [&] {
            caption = form.windowTitle();
            status = form.StatusPanel1->text();
        };
        prompter.QueueAnswer(TModalResult::Cancel);
        form.ShowPicture(&folder, "broken.jpg");
        QCOMPARE(ErrorsAsked(prompter), 1);
        QCOMPARE(caption, "Orvella - " + root.filePath("broken.jpg"));
        QVERIFY2(!status.contains("32x24"), qPrintable(status));
        QCOMPARE(status, QStringLiteral("2 Images in Current Folder (1 Image Selected)"));
        QVERIFY(!prompter.AskedUnexpectedly());
    }

    void ADamagedFileSaysSoInTheStatusBar()
    {
        W = std::make_unique<TFolderWindow>();
        const QString folder = W->MakeFolder("f", {"whole.bmp", "other.bmp"});
        TFakeFolderView view(folder, {"whole.bmp", "other.bmp"});
        W->Form->ShowPicture(&view, "whole.bmp");
        const QString note = " (The file is damaged: only part of the picture could be read.)";
        QVERIFY(!W->Form->StatusPanel1->text().contains(note));
        // As a codec leaves the parameters of a picture it read only in part.
        W->Form->Display().Params().Damaged = true;
        W->Form->UpdateCaptionAndStatus();
        QCOMPARE(W->Form->StatusPanel1->text(), "whole.bmp (40x30) (1 of 2) (1 Image Selected)" + note);
        W->Form->ShowPicture(&view, "other.bmp");
        QVERIFY(!W->Form->StatusPanel1->text().contains(note));
    }

    void ATruncatedJpegShowsWhatDecodes()
    {
        W = std::make_unique<TFolderWindow>();
        const QString folder = W->MakeFolder("f", {});
        QVERIFY(SavePicture(folder + "/cut.jpg", TPicture{Ramp(320, 240), {}}));
        QFile file(folder + "/cut.jpg");
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() * 3 / 5));
        file.close();
        TFakeFolderView view(folder, {"cut.jpg"});
        W->Form->ShowPicture(&view, "cut.jpg");
        QCOMPARE(ErrorsAsked(*W->Prompter), 0);
        QVERIFY(W->Form->IsPictureLoaded());
        QCOMPARE(W->Form->ImageEnView1->ImageSize(), QSize(320, 240));
        QVERIFY(W->Form->StatusPanel1->text().endsWith(" (The file is damaged: only part of the picture could be read.)"));
    }
};

QTEST_MAIN(TestFileErrors)
#include "tst_fileerrors.moc"
