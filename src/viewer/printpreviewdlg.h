#pragma once

#include <QDialog>

class QPrinter;
class QPrintPreviewWidget;

namespace orv {

/// The print preview: the pages as they will print, with zoom, page set-up and a "Print..."
/// button that asks for the printer. Closing with "Print..." leaves the printing to the caller,
/// which paints the real pages away from the window.
class TPrintPreviewDlg : public QDialog {
    Q_OBJECT

public:
    TPrintPreviewDlg(QPrinter& printer, QWidget* parent = nullptr);

signals:
    void PaintRequested(QPrinter* printer);

private:
    QPrinter& FPrinter;
    QPrintPreviewWidget* FPreview;
};

} // namespace orv
