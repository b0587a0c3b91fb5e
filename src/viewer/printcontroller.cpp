/*
 * Prints the shown picture or its selection on one page. The picture comes through the service
 * callbacks, the user confirms in a print or preview dialog, and the page is then painted on a
 * thread-pool thread through QtConcurrent, while a future watcher reports the outcome back on this
 * object's thread. One shared printer object keeps the run's settings. A selection print works on
 * a copy and copies the choices back only when the user prints. IsPrinting blocks a new start
 * while a job runs, and the destructor waits for the job because the job uses the printer and the
 * picture.
 */
#include "viewer/printcontroller.h"

#include "core/prompter.h"
#include "viewer/printpreviewdlg.h"
#include "widgets/busycursor.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QtConcurrent/QtConcurrentRun>

namespace orv {

namespace {

// Used as the document name, so a spooler lists the job under the picture's name and marks
// selection prints.
QString JobName(const QString& currentName, bool selection)
{
    return QStringLiteral("Orvella - ") + currentName + (selection ? QStringLiteral(" (Selection)") : QString());
}

// QPainter may paint on a printer from any thread; only one thread at a time per printer.
void PaintPage(QPainter& painter, QPrinter& printer, const QImage& picture)
{
    // The painter's origin is the printable area's corner.
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    // The target is fitted and centred inside the paint rectangle, whose origin is zero here.
    const QRect target = PrintedPictureRect(picture.size(), page);
    // Smooth filtering matters whenever the picture is drawn at a size other than its own.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled once to the printed size: the printer gets no more pixels than it can place.
    if (picture.width() > target.width() * 2 && picture.height() > target.height() * 2)
        painter.drawImage(target, picture.scaled(target.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        painter.drawImage(target, picture);
}

QString PrintPage(QPrinter& printer, const QImage& picture)
{
    // begin fails when the printer or the output file cannot be opened; the message names the file
    // for file or PDF output, and the printer otherwise.
    QPainter painter;
    if (!painter.begin(&printer))
        return printer.outputFileName().isEmpty()
            ? QStringLiteral("The printer \"%1\" cannot be used.").arg(printer.printerName())
            : QStringLiteral("%1 cannot be written.").arg(printer.outputFileName());
    PaintPage(painter, printer, picture);
    // end finishes the page, so a failure to hand it over shows up here.
    if (!painter.end())
        return QStringLiteral("The page could not be sent to the printer.");
    // The empty string is the success value that the watcher's handler checks.
    return QString();
}

// The settings a print carries from one printer object to another.
void CopySettings(const QPrinter& from, QPrinter& to)
{
    // PDF output carries only its file name. A native printer carries its name, and its output
    // file name too, which is empty unless it prints to a file.
    if (from.outputFormat() == QPrinter::PdfFormat) {
        to.setOutputFormat(QPrinter::PdfFormat);
        to.setOutputFileName(from.outputFileName());
    } else {
        to.setPrinterName(from.printerName());
        to.setOutputFileName(from.outputFileName());
    }
    // The page layout carries the page size, orientation and margins.
    to.setPageLayout(from.pageLayout());
    to.setColorMode(from.colorMode());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setDuplex(from.duplex());
    to.setFullPage(from.fullPage());
    to.setPageOrder(from.pageOrder());
}

} // namespace

QRect PrintedPictureRect(QSize picture, const QRect& page)
{
    // An empty picture or page gives an empty rectangle at the page corner, which draws nothing.
    if (picture.isEmpty() || page.isEmpty())
        return QRect(page.topLeft(), QSize());
    const QSize size = picture.scaled(page.size(), Qt::KeepAspectRatio);
    // For example, 4000x3000 on a 4800x7000 page at the origin scales to 4800x3600 at (0,1700);
    // integer division leaves an odd spare pixel at the right or bottom.
    return QRect(page.left() + (page.width() - size.width()) / 2, page.top() + (page.height() - size.height()) / 2,
                 size.width(), size.height());
}

TPrintController::TPrintController(TPrompter& prompter, TServices services, QWidget& window, QObject* parent)
    : QObject(parent), FPrompter(prompter), FServices(std::move(services)), FWindow(window),
      FPrinter(std::make_shared<QPrinter>(QPrinter::HighResolution))
{
    // This runs on the controller's thread once the job ends. An error is shown in a box, and the
    // signal carries the error text, which is empty on success.
    connect(&FJob, &QFutureWatcher<QString>::finished, this, [this] {
        const QString error = FJob.result();
        if (!error.isEmpty())
            FPrompter.ShowError({QStringLiteral("Error"), error, {}, {}, {}, false});
        emit PrintFinished(error);
    });
}

TPrintController::~TPrintController()
{
    // The job paints on the printer and the picture it holds; let it finish first.
    FJob.waitForFinished();
}

bool TPrintController::RunDialog(QPrinter& printer, TDialogKind kind, const QImage& picture)
{
    // The picture is captured by value, so every preview repaint (after zooming or a page change)
    // draws from the lambda's own copy.
    const auto paintPreview = [picture](QPrinter* target) {
        QPainter painter(target);
        PaintPage(painter, *target, picture);
    };
    // A runner set by tests replaces both dialogs.
    if (FDialogRunner)
        return FDialogRunner(printer, kind, paintPreview);
    if (kind == TDialogKind::Preview) {
        TPrintPreviewDlg preview(printer, &FWindow);
        connect(&preview, &TPrintPreviewDlg::PaintRequested, &preview, paintPreview);
        return preview.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer, &FWindow);
    // Selection and page-range choices are hidden because PrintPage always paints one page of the
    // whole image.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}

void TPrintController::StartJob(std::shared_ptr<QPrinter> printer, const QImage& picture)
{
    // The lambda holds the shared printer, so the selection's own printer lives as long as the
    // job, even after PrintSelection returns.
    FJob.setFuture(QtConcurrent::run([printer, picture] { return PrintPage(*printer, picture); }));
}

void TPrintController::PrintPicture(bool preview)
{
    // A request made while a job runs returns at once instead of queueing.
    if (FServices.IsSlideShowRunning() || !FServices.IsPictureLoaded() || IsPrinting())
        return;
    QImage picture;
    {
        // Fetching the picture may take a while, so only that step shows the busy cursor.
        TBusyCursor busy;
        picture = FServices.Picture();
    }
    if (picture.isNull())
        return;
    FPrinter->setDocName(JobName(FServices.CurrentName(), false));
    // The dialog works on the kept printer, so what the user changes there stays for the run.
    if (RunDialog(*FPrinter, preview ? TDialogKind::Preview : TDialogKind::Print, picture))
        StartJob(FPrinter, picture);
}

void TPrintController::PrintSelection()
{
    if (FServices.IsSlideShowRunning() || !FServices.IsPictureLoaded() || IsPrinting())
        return;
    const QImage selection = FServices.SelectionPicture();
    if (selection.isNull())
        return;
    // A printer of its own, so a cancelled dialog leaves the viewer's settings as they were.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // Copying the settings first makes the dialog open with the viewer's current printer and page.
    CopySettings(*FPrinter, *printer);
    printer->setDocName(JobName(FServices.CurrentName(), true));
    if (!RunDialog(*printer, TDialogKind::Print, selection))
        return;
    // The choices go back to the kept printer only after the dialog is accepted.
    CopySettings(*printer, *FPrinter);
    StartJob(printer, selection);
}

void TPrintController::PrinterSetup()
{
    if (FServices.IsSlideShowRunning() || IsPrinting())
        return;
    // The result is not needed: an accepted QPageSetupDialog writes its choices into the printer
    // itself.
    QPageSetupDialog dialog(FPrinter.get(), &FWindow);
    dialog.exec();
}

} // namespace orv
