/*
 * Builds the wallpaper dialog's widgets and layout once, in the constructor. The caller sets the
 * picture's name with SetPictureName, shows the dialog and reads the chosen layout as an index
 * with DisplayChoice. The dialog keeps no state beyond its widgets, so the combo's choice stays as
 * it was between showings of the same dialog object.
 */
#include "dialogs/wallpaperdlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

TWallPaperDlg::TWallPaperDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WallPaperDlg"));
    setWindowTitle(QStringLiteral("Set Desktop Wallpaper"));

    LblName = new QLabel(QStringLiteral("FILENAME"), this);
    LblName->setObjectName(QStringLiteral("LblName"));
    // The tooltip repeats the label, so the full name stays readable when the label is cut off.
    LblName->setToolTip(LblName->text());
    // A long name is cut off by the dialog's width rather than widening it.
    LblName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With the Ignored width policy the label could shrink to nothing; 200 pixels keeps part of
    // the name visible.
    LblName->setMinimumWidth(200);

    CmbDisplay = new QComboBox(this);
    CmbDisplay->setObjectName(QStringLiteral("CmbDisplay"));
    CmbDisplay->addItems({QStringLiteral("Center"), QStringLiteral("Tile"), QStringLiteral("Stretch")});
    // The order of these three items fixes the numbers DisplayChoice returns: 0, 1 and 2.
    CmbDisplay->setCurrentIndex(0);

    BtnOkay = new QPushButton(QStringLiteral("OK"), this);
    BtnOkay->setObjectName(QStringLiteral("BtnOkay"));
    BtnOkay->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOkay, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Picture Name:"), LblName);
    form->addRow(QStringLiteral("Picture Display:"), CmbDisplay);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOkay);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TWallPaperDlg::SetPictureName(const QString& name)
{
    LblName->setText(name);
    LblName->setToolTip(name);
}

int TWallPaperDlg::DisplayChoice() const
{
    // The index is read whether the dialog was accepted or rejected.
    return CmbDisplay->currentIndex();
}

} // namespace orv
