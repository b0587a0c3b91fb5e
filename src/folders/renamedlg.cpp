/*
 * A modal form with one labelled line edit and OK/Cancel buttons, shared by picture and folder
 * renames: one of the Prepare calls sets the caption, label and starting text before the dialog is
 * shown, and Text reads the edit once it closes.
 */
#include "folders/renamedlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

TRenameDlg::TRenameDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRenameDlg"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FLabel = new QLabel(this);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("FEdit"));
    FEdit->setMinimumWidth(280);
    FLabel->setBuddy(FEdit);
    form->addRow(FLabel, FEdit);
    FileTypeLabel = new QLabel(QStringLiteral("File Type:"), this);
    FileTypeValue = new QLabel(this);
    form->addRow(FileTypeLabel, FileTypeValue);
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

void TRenameDlg::PrepareForFile(const QString& text, const QString& fileType)
{
    setWindowTitle(QStringLiteral("Rename Image File"));
    FLabel->setText(QStringLiteral("New File Name:"));
    // They are shown again because PrepareForFolder hides them and the same dialog may be prepared
    // for either kind in turn.
    FileTypeLabel->show();
    FileTypeValue->show();
    FileTypeValue->setText(fileType);
    FEdit->setText(text);
}

void TRenameDlg::PrepareForFolder(const QString& text)
{
    setWindowTitle(QStringLiteral("Rename Folder"));
    FLabel->setText(QStringLiteral("New Folder Name:"));
    FileTypeLabel->hide();
    FileTypeValue->hide();
    FEdit->setText(text);
}

QString TRenameDlg::Text() const
{
    return FEdit->text();
}

void TRenameDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done after the base show so the now-visible edit takes focus with all its text selected, and
    // typing replaces the old name.
    FEdit->selectAll();
    FEdit->setFocus();
}

} // namespace orv
