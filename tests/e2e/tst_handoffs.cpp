#include "e2e/xsession.h"

#include <QtTest>

using namespace orv;

// What later starts of the program hand to the window that runs: a picture, web sites.
class TestHandOffs : public QObject {
    Q_OBJECT

    std::unique_ptr<TXSession> X;
    QString FWindow;
    QProcess* FFirst = nullptr;

    void StartFirst()
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(X->Pictures() + "/first.png"));
        FFirst = &X->StartProgram({QFile::encodeName(X->Pictures())});
        FWindow = X->WaitForWindow("^Orvella - ");
        QVERIFY2(!FWindow.isEmpty(), qPrintable("no main window; its log:\n" + X->Log(*FFirst)));
        QVERIFY2(X->WaitForName(FWindow, "Orvella - " + X->Pictures() + "/first.png"), qPrintable(X->ErrorText()));
    }

    // A later start: it must hand over and end, leaving one main window.
    void HandOver(const QList<QByteArray>& arguments, const QByteArray& workingFolder = {})
    {
        QProcess& later = X->StartProgram(arguments, workingFolder);
        QVERIFY2(later.waitForFinished(20000), "the later start did not end");
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(X->Windows("^Orvella - ").size(), 1);
    }

    // The Open Web Images dialog that is up now, answered with Return ("Open").
    void OpenInTheDialog(const QString& address)
    {
        const QString dialog = X->WaitForWindow("^Open Web Images$");
        QVERIFY2(!dialog.isEmpty(), qPrintable("no Open Web Images dialog for " + address));
        QVERIFY(X->Keys(dialog, {"Return"}));
        QVERIFY2(X->WaitForLog(*FFirst, "Web site handed over: " + address),
                 qPrintable("not opened: " + address + "\n" + X->Log(*FFirst)));
    }

private slots:
    void init()
    {
        ORV_E2E_START_SESSION(X);
    }

    void cleanup() { X.reset(); }

    // cd elsewhere; OrvView4 handed.png: the running window (started in another folder) shows it.
    void ASecondStartHandsItsPictureToTheRunningWindow()
    {
        StartFirst();
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString elsewhere = X->Path("elsewhere");
        QVERIFY(image.save(elsewhere + "/handed.png"));
        HandOver({"handed.png"}, QFile::encodeName(elsewhere));
        QVERIFY2(X->WaitForName(FWindow, "Orvella - " + elsewhere + "/handed.png"), qPrintable(X->ErrorText()));
    }

    // Two sites handed over by a browser one after the other: the dialog of the first is left
    // as it is, and the second gets its own dialog once the first has been answered.
    void SitesHandedOverTogetherGetADialogEach()
    {
        StartFirst();
        HandOver({"IE\thttp://127.0.0.1:9/one/"});
        QVERIFY(!X->WaitForWindow("^Open Web Images$").isEmpty());
        HandOver({"IE\thttp://127.0.0.1:9/two/"});
        OpenInTheDialog("http://127.0.0.1:9/one/");
        OpenInTheDialog("http://127.0.0.1:9/two/");
        const QString log = X->Log(*FFirst);
        QVERIFY(log.indexOf("handed over: http://127.0.0.1:9/one/") < log.indexOf("handed over: http://127.0.0.1:9/two/"));
    }
};

QTEST_GUILESS_MAIN(TestHandOffs)
#include "tst_handoffs.moc"
