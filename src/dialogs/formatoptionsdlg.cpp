/*
 * Builds the options form for one Save As format entry. Only the widgets for that format are
 * created, and the others stay null. The dialog starts from a copy of the picture's parameters.
 * After the dialog closes, Apply copies back only those choices whose widgets exist. That leaves
 * every other parameter of the picture as it was.
 */
#include "dialogs/formatoptionsdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orv {

namespace {

// Positions of JPEG and TIFF in the Save As dialog's format list; every other entry gets the
// no-options label.
constexpr int JpegEntry = 0;
constexpr int TiffEntry = 8;

// The order here is the order of the combo box; each item carries its compression value as item
// data.
const std::pair<const char*, TTiffCompression> TiffChoices[] = {
    {"None", TTiffCompression::None},         {"LZW", TTiffCompression::Lzw},
    {"PackBits", TTiffCompression::PackBits}, {"Deflate", TTiffCompression::Deflate},
    {"JPEG", TTiffCompression::Jpeg},         {"CCITT Group 3 fax", TTiffCompression::FaxG3},
    {"CCITT Group 4 fax", TTiffCompression::FaxG4},
};

} // namespace

TFormatOptionsDlg::TFormatOptionsDlg(int entry, const TIOParams& params, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormatOptionsDlg"));
    setWindowTitle(QStringLiteral("Format Options"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    if (entry == JpegEntry) {
        JpegQuality = new QSpinBox(this);
        JpegQuality->setObjectName(QStringLiteral("JpegQuality"));
        JpegQuality->setRange(1, 100);
        JpegQuality->setValue(params.JpegQuality);
        form->addRow(QStringLiteral("Quality:"), JpegQuality);
        JpegProgressive = new QCheckBox(QStringLiteral("Progressive"), this);
        JpegProgressive->setObjectName(QStringLiteral("JpegProgressive"));
        JpegProgressive->setChecked(params.JpegProgressive);
        form->addRow(JpegProgressive);
    } else if (entry == TiffEntry) {
        TiffCompression = new QComboBox(this);
        TiffCompression->setObjectName(QStringLiteral("TiffCompression"));
        // If no choice matches the current compression, the combo box stays on its first item,
        // "None", and Apply would write that.
        for (const auto& [caption, compression] : TiffChoices) {
            TiffCompression->addItem(QLatin1String(caption), int(compression));
            if (compression == params.TiffCompression)
                TiffCompression->setCurrentIndex(TiffCompression->count() - 1);
        }
        form->addRow(QStringLiteral("Compression:"), TiffCompression);
    } else {
        form->addRow(new QLabel(QStringLiteral("This format has no further options."), this));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

// A null widget pointer means that option was not offered, so the matching parameter is left
// unchanged.
void TFormatOptionsDlg::Apply(TIOParams& params) const
{
    if (JpegQuality)
        params.JpegQuality = JpegQuality->value();
    if (JpegProgressive)
        params.JpegProgressive = JpegProgressive->isChecked();
    if (TiffCompression)
        params.TiffCompression = TTiffCompression(TiffCompression->currentData().toInt());
}

} // namespace orv
