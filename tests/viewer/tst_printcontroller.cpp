/*
 * Tests printing from the viewer: the fit-and-centre rectangle for a page, Ctrl+P and selection
 * printing rendered to PDF, cancelling, unwritable output, the disabled state with no picture, and
 * the print preview's size. PDFs are checked by sampling pixels from the first page as pdftoppm
 * draws it. Each test replaces the print dialog with a runner set through SetDialogRunner, which
 * configures the QPrinter and returns whether to go on. PrintFinished carries an error text that
 * is empty on success, and the tests wait for it because printing may finish later.
 */
#include "imaging/imageio.h"
#include "support/testpictures.h"
#include "viewer/editcontroller.h"
#include "viewer/fakefolderview.h"
#include "viewer/folderwindow.h"
#include "viewer/cursortools.h"
#include "viewer/outputmenus.h"
#include "viewer/printcontroller.h"
#include "viewer/printpreviewdlg.h"
#include "widgets/imageview.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <cmath>

using namespace orv;

namespace {

// The first page of a PDF file as pdftoppm draws it.
QImage PdfPage(const QString& pdf, const QString& work)
{
    QProcess pdftoppm;
    // -r 30 draws at 30 dpi, and -singlefile writes only the first page to page.png.
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                    pdf, work + QStringLiteral("/page")});
    // Returns a null image if the tool cannot run, takes more than 60 s or fails.
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
        return QImage();
    return QImage(work + QStringLiteral("/page.png")).convertToFormat(QImage::Format_RGB32);
}

bool Near(QRgb a, QRgb b)
{
    // Allows up to 39 per channel, looser than the display tests.
    return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40;
}

} // namespace

class TestPrintController : public QObject {
    Q_OBJECT

    std::unique_ptr<TFolderWindow> W;
    std::unique_ptr<TFakeFolderView> FView;

    // Builds a fresh window, writes the picture to its root and shows it through a one-file fake
    // folder view; FView is a member, so it outlives this call.
    void Show(const QImage& image, const QString& name)
    {
        W = std::make_unique<TFolderWindow>();
        QVERIFY(SavePicture(W->Root.filePath(name), TPicture{image, {}}));
        FView = std::make_unique<TFakeFolderView>(W->Root.path(), QStringList{name});
        W->Form->ShowPicture(FView.get(), name);
        QVERIFY(W->Form->IsPictureLoaded());
    }

private slots:
    void layoutFitsAndCentres_data();
    void layoutFitsAndCentres();
    void ctrlPPrintsThePictureOnItsPage();
    void selectionPrintsAloneAndCarriesSettingsBack();
    void cancelledSelectionKeepsSettings();
    void unwritableOutputIsReported();
    void nothingToPrintWithoutPicture();
    void previewOpensLargeEnoughToSeeThePage();
};

void TestPrintController::layoutFitsAndCentres_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("page");
    QTest::addColumn<QRect>("expected");
    // Pictures are scaled to fit the page, keeping their aspect, and centred: 200x100 on 1000x1000
    // scales by 5 to 1000x500, with top (1000-500)/2 = 250.
    QTest::newRow("wide picture") << QSize(200, 100) << QRect(0, 0, 1000, 1000) << QRect(0, 250, 1000, 500);
    QTest::newRow("tall picture") << QSize(100, 400) << QRect(0, 0, 1000, 1000) << QRect(375, 0, 250, 1000);
    // Small pictures grow too: 10x10 on 500x800 becomes 500x500, with y = (800-500)/2 = 150.
    QTest::newRow("small picture grows") << QSize(10, 10) << QRect(0, 0, 500, 800) << QRect(0, 150, 500, 500);
    // The page offset carries through: 100x100 fits a 200x100 page at 100x100, with x = 50 +
    // (200-100)/2 = 100.
    QTest::newRow("offset page") << QSize(100, 100) << QRect(50, 60, 200, 100) << QRect(100, 60, 100, 100);
}

void TestPrintController::layoutFitsAndCentres()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, page);
    QFETCH(QRect, expected);
    QCOMPARE(PrintedPictureRect(picture, page), expected);
}

void TestPrintController::ctrlPPrintsThePictureOnItsPage()
{
    Show(Flat(300, 200, qRgb(220, 20, 30)), QStringLiteral("red.png"));
    const QString pdf = W->Root.filePath(QStringLiteral("out.pdf"));
    QString jobName;
    TPrintController::TDialogKind kind = TPrintController::TDialogKind::Preview;
    // The runner records the job name and dialog kind, then sends output to an A4 PDF with 10 mm
    // margins.
    W->Form->Printing().SetDialogRunner([&](QPrinter& printer, TPrintController::TDialogKind shown, auto&) {
        jobName = printer.docName();
        kind = shown;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                          QPageLayout::Millimeter));
        return true;
    });
    QSignalSpy finished(&W->Form->Printing(), &TPrintController::PrintFinished);
    QTest::keyClick(W->Form.get(), Qt::Key_P, Qt::ControlModifier);
    // Printing may already have finished before the wait starts, so the count is checked first.
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    // An empty error text means success.
    QCOMPARE(finished.first().first().toString(), QString());
    QCOMPARE(jobName, QStringLiteral("Orvella - red.png"));
    QCOMPARE(kind, TPrintController::TDialogKind::Print);

    const QImage page = PdfPage(pdf, W->Root.path());
    QVERIFY(!page.isNull());
    QVERIFY(page.height() > page.width()); // portrait A4
    // Fitted to the width, centred: red in the middle, white paper above and below.
    QVERIFY2(Near(page.pixel(page.width() / 2, page.height() / 2), qRgb(220, 20, 30)),
             qPrintable(QString::number(page.pixel(page.width() / 2, page.height() / 2), 16)));
    // On A4 with 10 mm margins the 3:2 picture is about 190 by 127 mm, spanning roughly 85 to 211
    // mm of the 297, so samples at a tenth and at nine tenths fall on white paper.
    QVERIFY(Near(page.pixel(page.width() / 2, page.height() / 10), qRgb(255, 255, 255)));
    QVERIFY(Near(page.pixel(page.width() / 2, page.height() * 9 / 10), qRgb(255, 255, 255)));
}

void TestPrintController::selectionPrintsAloneAndCarriesSettingsBack()
{
    // Left half blue, right half green; the selection is the right half.
    QImage picture = Flat(200, 100, qRgb(20, 40, 220));
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixel(x, y, qRgb(30, 200, 40));
    Show(picture, QStringLiteral("halves.png"));
    // The right half, drawn with the rectangle tool on the viewer.
    QTest::mouseClick(W->Form->findChild<QToolButton*>(QStringLiteral("SBSelectRectangle")), Qt::LeftButton);
    // Maps a bitmap pixel to viewport coordinates, flooring so the mouse lands on that pixel.
    const auto at = [this](int x, int y) {
        const QPointF point = W->Form->ImageEnView1->BitmapToView(QPointF(x, y));
        return QPoint(int(std::floor(point.x())), int(std::floor(point.y())));
    };
    QWidget* port = W->Form->ImageEnView1->viewport();
    // Drags from the top of the midline to the bottom-right corner, with moves in between so the
    // tool sees a drag.
    QTest::mousePress(port, Qt::LeftButton, {}, at(100, 0));
    QTest::mouseMove(port, at(150, 50));
    QTest::mouseMove(port, at(200, 100));
    QTest::mouseRelease(port, Qt::LeftButton, {}, at(200, 100));
    QTRY_VERIFY(!W->Form->Editor().Selection().isNull());
    QAction* item = W->Form->CursorTools().Item(QStringLiteral("PrintSelection"));
    QVERIFY(item && item->isEnabled());

    const QString pdf = W->Root.filePath(QStringLiteral("selection.pdf"));
    QPrinter& viewerPrinter = W->Form->Printing().Printer();
    // Set to portrait first, so the landscape chosen in the dialog shows whether the settings were
    // copied back.
    viewerPrinter.setPageOrientation(QPageLayout::Portrait);
    QString jobName;
    bool ownPrinter = false;
    W->Form->Printing().SetDialogRunner([&](QPrinter& printer, TPrintController::TDialogKind, auto&) {
        jobName = printer.docName();
        // The selection job must get its own printer, not the viewer's.
        ownPrinter = &printer != &viewerPrinter;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // These are the settings that must come back to the viewer's printer after the job.
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageMargins(QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter);
        return true;
    });
    QSignalSpy finished(&W->Form->Printing(), &TPrintController::PrintFinished);
    item->trigger();
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    QCOMPARE(jobName, QStringLiteral("Orvella - halves.png (Selection)"));
    QVERIFY(ownPrinter);
    // The settings chosen for the selection are the viewer's now.
    QCOMPARE(viewerPrinter.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(viewerPrinter.pageLayout().margins(QPageLayout::Millimeter).left(), 25.0);

    const QImage page = PdfPage(pdf, W->Root.path());
    QVERIFY(page.width() > page.height());
    QVERIFY2(Near(page.pixel(page.width() / 2, page.height() / 2), qRgb(30, 200, 40)),
             qPrintable(QStringLiteral("%1 on %2x%3").arg(page.pixel(page.width() / 2, page.height() / 2), 0, 16)
                            .arg(page.width()).arg(page.height())));
    // Every fourth pixel in both directions must differ from the blue of the left half.
    for (int y = 0; y < page.height(); y += 4)
        for (int x = 0; x < page.width(); x += 4)
            QVERIFY2(!Near(page.pixel(x, y), qRgb(20, 40, 220)), "the unselected half was printed");
}

void TestPrintController::cancelledSelectionKeepsSettings()
{
    Show(Flat(50, 50, qRgb(0, 0, 0)), QStringLiteral("black.png"));
    // A mask filled with 255 gives PrintSelection a selection to print.
    QImage mask(50, 50, QImage::Format_Grayscale8);
    mask.fill(255);
    W->Form->Editor().SetSelection(mask);
    QPrinter& viewerPrinter = W->Form->Printing().Printer();
    viewerPrinter.setPageOrientation(QPageLayout::Portrait);
    bool asked = false;
    W->Form->Printing().SetDialogRunner([&](QPrinter& printer, TPrintController::TDialogKind, auto&) {
        asked = true;
        printer.setPageOrientation(QPageLayout::Landscape);
        // Returning false cancels the job, so the landscape set here must not reach the viewer's
        // printer.
        return false;
    });
    W->Form->Printing().PrintSelection();
    QVERIFY(asked);
    QVERIFY(!W->Form->Printing().IsPrinting());
    QCOMPARE(viewerPrinter.pageLayout().orientation(), QPageLayout::Portrait);
}

void TestPrintController::unwritableOutputIsReported()
{
    Show(Flat(30, 30, qRgb(0, 0, 0)), QStringLiteral("dark.png"));
    // A folder stands where the PDF would go.
    const QString blocked = W->Root.filePath(QStringLiteral("blocked.pdf"));
    QVERIFY(QDir().mkpath(blocked));
    W->Form->Printing().SetDialogRunner([&](QPrinter& printer, TPrintController::TDialogKind, auto&) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(blocked);
        return true;
    });
    // The error prompt is answered in advance, so the run does not stop on it.
    W->Prompter->QueueAnswer(TModalResult::Ok);
    QSignalSpy finished(&W->Form->Printing(), &TPrintController::PrintFinished);
    W->Form->Printing().PrintPicture(false);
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    QVERIFY(!finished.first().first().toString().isEmpty());
    QCOMPARE(W->Prompter->Questions().size(), 1);
    QCOMPARE(W->Prompter->Questions().first().Kind, TScriptedPrompter::TKind::Error);
    // The folder standing in the way is left as a folder.
    QVERIFY(QFileInfo(blocked).isDir());
}

void TestPrintController::nothingToPrintWithoutPicture()
{
    W = std::make_unique<TFolderWindow>();
    bool asked = false;
    // The assignment's value is true, so if the runner were called it would both record the call
    // and go on.
    W->Form->Printing().SetDialogRunner([&](QPrinter&, TPrintController::TDialogKind, auto&) { return asked = true; });
    // Both Ctrl+P and a direct PrintPicture call must stop before the dialog when no picture is
    // loaded.
    QTest::keyClick(W->Form.get(), Qt::Key_P, Qt::ControlModifier);
    W->Form->Printing().PrintPicture(true);
    QVERIFY(!asked);
    // The enabled states are refreshed before they are read; printer setup stays available without
    // a picture.
    W->Form->OutputMenus().UpdateEnabled();
    QVERIFY(!W->Form->OutputMenus().Item(QStringLiteral("Print"))->isEnabled());
    QVERIFY(W->Form->OutputMenus().Item(QStringLiteral("PrinterSetup"))->isEnabled());
}

void TestPrintController::previewOpensLargeEnoughToSeeThePage()
{
    Show(Flat(300, 200, qRgb(20, 200, 30)), QStringLiteral("green.png"));
    QSize opened, restored;
    // Queued before the trigger because the preview runs modally and trigger returns only when it
    // closes; the handler waits for the dialog, records its size, restores it and closes it.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<TPrintPreviewDlg*>(QApplication::activeModalWidget()));
        QWidget* preview = QApplication::activeModalWidget();
        opened = preview->size();
        // A window manager may not maximise it, or the user may restore it: its own size counts.
        preview->setWindowState(Qt::WindowNoState);
        QTest::qWait(50);
        restored = preview->size();
        preview->close();
    });
    W->Form->OutputMenus().Item(QStringLiteral("PrintPreview"))->trigger();
    const QSize screen = W->Form->screen()->availableGeometry().size();
    for (const QSize& size : {opened, restored}) {
        // Each size must be at least 60% of the available screen in both directions and no larger
        // than the screen; e.g. on 1920x1040 that means at least 1152x624.
        QVERIFY2(size.width() >= screen.width() * 6 / 10 && size.height() >= screen.height() * 6 / 10,
                 qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(size.width()).arg(size.height()).arg(screen.width()).arg(screen.height())));
        QVERIFY(size.width() <= screen.width() && size.height() <= screen.height());
    }
}

QTEST_MAIN(TestPrintController)
#include "tst_printcontroller.moc"
