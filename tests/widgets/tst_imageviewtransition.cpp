/*
 * Checks picture transitions in the image view. Capturing the current view, setting a new picture
 * and calling RunTransition with an effect number and a duration in milliseconds animate from the
 * old view to the new one, and TransitionFinished is emitted at the end. init gives each slot a
 * fresh 200 x 150 view showing a red picture and waits until it is exposed; cleanup destroys it.
 */
#include "widgets/imageview.h"

#include "support/testpictures.h"

#include <QtTest>

using namespace orv;

class TestImageViewTransition : public QObject {
    Q_OBJECT

    std::unique_ptr<TImageView> FView;

    // Reads the colour at the viewport's centre from a grab, so it sees the transition's current
    // frame.
    QRgb CentreOnScreen() { return FView->viewport()->grab().toImage().pixel(FView->viewport()->rect().center()); }

private slots:
    void init()
    {
        FView = std::make_unique<TImageView>();
        FView->resize(200, 150);
        FView->SetImage(Flat(200, 150, qRgb(255, 0, 0)));
        FView->show();
        QVERIFY(QTest::qWaitForWindowExposed(FView.get()));
    }

    void cleanup() { FView.reset(); }

    void RunsFromTheCapturedViewToTheNewPictureAndReportsTheEnd()
    {
        QSignalSpy finished(FView.get(), &TImageView::TransitionFinished);
        FView->CaptureTransitionStart();
        FView->SetImage(Flat(200, 150, qRgb(0, 0, 255)));
        FView->RunTransition(1, 300); // Cross Dissolve
        QVERIFY(FView->TransitionRunning());
        QCOMPARE(QColor(CentreOnScreen()), QColor(Qt::red)); // the first frame is the old view
        // Waits up to five seconds for the 300 ms run to end; afterwards the blue picture shows.
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!FView->TransitionRunning());
        QCOMPARE(QColor(CentreOnScreen()), QColor(Qt::blue));
    }

    void EffectZeroOrNoCaptureRunsNothing()
    {
        FView->CaptureTransitionStart();
        // Effect 0 starts nothing, yet still uses up the capture.
        FView->RunTransition(0, 300);
        QVERIFY(!FView->TransitionRunning());
        FView->RunTransition(5, 300); // the capture went with the run that did not happen
        QVERIFY(!FView->TransitionRunning());
    }

    void ANewPictureOrCaptureCutsARunningTransitionShort()
    {
        QSignalSpy finished(FView.get(), &TImageView::TransitionFinished);
        FView->CaptureTransitionStart();
        FView->SetImage(Flat(200, 150, qRgb(0, 0, 255)));
        FView->RunTransition(5, 5000);
        FView->CaptureTransitionStart(); // the next picture comes before the end
        // Capturing again ends the running transition at once and emits TransitionFinished for it.
        QCOMPARE(finished.size(), 1);
        FView->SetImage(Flat(200, 150, qRgb(0, 255, 0)));
        FView->RunTransition(5, 5000);
        QVERIFY(FView->TransitionRunning());
        FView->SetImage(Flat(200, 150, qRgb(0, 0, 0))); // e.g. an animation frame, a cleared view
        // A new picture without a capture also ends the run, and the view shows that picture at
        // once.
        QCOMPARE(finished.size(), 2);
        QVERIFY(!FView->TransitionRunning());
        QCOMPARE(QColor(CentreOnScreen()), QColor(Qt::black));
    }
};

QTEST_MAIN(TestImageViewTransition)
#include "tst_imageviewtransition.moc"
