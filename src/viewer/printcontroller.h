#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QRect>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace orv {

class TPrompter;

/// Where a picture of this size goes on a page: as large as the page allows, proportions kept,
/// centred.
QRect PrintedPictureRect(QSize picture, const QRect& page);

/// Printing of the shown picture or its selection: the print dialog, the preview, the printer
/// set-up, and the print settings kept for the run. The dialogs are modal; the pages themselves
/// are painted on a worker thread, so a large picture never holds up the window.
class TPrintController : public QObject {
    Q_OBJECT

public:
    struct TServices {
        std::function<bool()> IsSlideShowRunning;
        std::function<bool()> IsPictureLoaded;
        std::function<QImage()> Picture;
        /// The selected part of the picture; a null image without a selection.
        std::function<QImage()> SelectionPicture;
        std::function<QString()> CurrentName;
    };
    enum class TDialogKind { Print, Preview };
    /// Shows the print dialog (or the maximised preview, which paints through paintPreview) for
    /// printer; true when the user chose to print.
    using TDialogRunner =
        std::function<bool(QPrinter& printer, TDialogKind kind, const std::function<void(QPrinter*)>& paintPreview)>;

    TPrintController(TPrompter& prompter, TServices services, QWidget& window, QObject* parent = nullptr);
    ~TPrintController() override;

    /// "Print... [Ctrl+P]" (preview false) and "Print Preview..." (true).
    void PrintPicture(bool preview);
    /// "Print..." of the Selection menu: the selection alone, under the viewer's print settings;
    /// when it is printed, the settings chosen for it become the viewer's.
    void PrintSelection();
    /// "Printer Setup...": the page set-up of the kept print settings.
    void PrinterSetup();

    /// The print settings of the run (printer, page, margins, orientation).
    QPrinter& Printer() { return *FPrinter; }
    /// A page is being painted; another print waits for it.
    bool IsPrinting() const { return FJob.isRunning(); }
    /// Tests answer the dialogs themselves.
    void SetDialogRunner(TDialogRunner runner) { FDialogRunner = std::move(runner); }

signals:
    /// A print job ended; error is empty when the page went out.
    void PrintFinished(const QString& error);

private:
    bool RunDialog(QPrinter& printer, TDialogKind kind, const QImage& picture);
    void StartJob(std::shared_ptr<QPrinter> printer, const QImage& picture);

    TPrompter& FPrompter;
    TServices FServices;
    QWidget& FWindow;
    std::shared_ptr<QPrinter> FPrinter;
    TDialogRunner FDialogRunner;
    QFutureWatcher<QString> FJob;
};

} // namespace orv
