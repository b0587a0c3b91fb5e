/*
 * Builds the modal print preview around a QPrintPreviewWidget that renders through the printer
 * passed in. The widget's paint requests are forwarded as PaintRequested, so the caller draws the
 * page. The buttons reopen the print dialog or page set-up on that same printer, zoom the preview,
 * or close it. The dialog is accepted only through the print dialog, and the caller then prints.
 */
#include "viewer/printpreviewdlg.h"

#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace orv {

TPrintPreviewDlg::TPrintPreviewDlg(QPrinter& printer, QWidget* parent) : QDialog(parent), FPrinter(printer)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    FPreview = new QPrintPreviewWidget(&printer, this);
    // Signal-to-signal connection: the widget asks for a paint each time it renders, and the
    // caller's handler paints on the printer it is given.
    connect(FPreview, &QPrintPreviewWidget::paintRequested, this, &TPrintPreviewDlg::PaintRequested);

    auto* print = new QPushButton(QStringLiteral("Print..."), this);
    auto* setup = new QPushButton(QStringLiteral("Page Setup..."), this);
    auto* zoomIn = new QPushButton(QStringLiteral("Zoom In"), this);
    auto* zoomOut = new QPushButton(QStringLiteral("Zoom Out"), this);
    auto* fit = new QPushButton(QStringLiteral("Fit Page"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    print->setDefault(true);
    connect(print, &QPushButton::clicked, this, [this] {
        QPrintDialog dialog(&FPrinter, this);
        // Page range is hidden because only one page is ever drawn.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if (dialog.exec() == QDialog::Accepted)
            accept();
    });
    connect(setup, &QPushButton::clicked, this, [this] {
        QPageSetupDialog dialog(&FPrinter, this);
        if (dialog.exec() == QDialog::Accepted)
            FPreview->updatePreview();
    });
    connect(zoomIn, &QPushButton::clicked, FPreview, [this] { FPreview->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, FPreview, [this] { FPreview->zoomOut(); });
    connect(fit, &QPushButton::clicked, FPreview, &QPrintPreviewWidget::fitInView);
    // Close rejects the dialog, so the caller prints nothing.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {print, setup, zoomIn, zoomOut, fit})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(FPreview, 1);

    // Most of the screen the window is on, so the page is readable at once; its layout alone
    // would make it a strip of buttons.
    const QScreen* display = parent ? parent->screen() : screen();
    if (display) {
        const QRect area = display->availableGeometry();
        // The dialog takes 85% of each side: a 1920x1040 available area gives 1632x884, placed 144
        // and 78 pixels in from its corner.
        const QSize size = area.size() * 0.85;
        setGeometry(QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size));
    }
}

} // namespace orv
