#pragma once

#include "imaging/ioparams.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace orv {

/// The format options that "Advanced..." offers for a save format: JPEG quality and progressive
/// writing, TIFF compression. Formats without options of their own say so. The dialog edits a
/// copy; Apply() puts the choices into the picture's parameters.
class TFormatOptionsDlg : public QDialog {
    Q_OBJECT

public:
    /// entry: the Save As dialog's format entry (0 JPEG ... 10 portable pixmap).
    TFormatOptionsDlg(int entry, const TIOParams& params, QWidget* parent = nullptr);
    void Apply(TIOParams& params) const;

    QSpinBox* JpegQuality = nullptr;
    QCheckBox* JpegProgressive = nullptr;
    QComboBox* TiffCompression = nullptr;
};

} // namespace orv
