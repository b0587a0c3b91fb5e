/*
 * The "Create Folder" dialog: a read-only label showing the current folder and an edit box for the
 * new sub-folder's name. The caller calls SetCurrentFolder before each exec, then reads FolderName
 * after an accept; the dialog itself creates nothing.
 */
#include "folders/newfolderdlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

TNewFolderDlg::TNewFolderDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewFolderDlg"));
    setWindowTitle(QStringLiteral("Create Folder"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    LblCurrentFolder = new QLabel(this);
    LblCurrentFolder->setObjectName(QStringLiteral("LblCurrentFolder"));
    // A folder name is shown as it is: no "&" taken for a shortcut, no markup.
    LblCurrentFolder->setTextFormat(Qt::PlainText);
    // A fixed width keeps a long path from widening the dialog; the full path is in the tooltip.
    LblCurrentFolder->setFixedWidth(320);
    LblCurrentFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Current Folder:"), LblCurrentFolder);
    EdtFolderName = new QLineEdit(this);
    EdtFolderName->setObjectName(QStringLiteral("EdtFolderName"));
    form->addRow(QStringLiteral("New Sub Folder Name:"), EdtFolderName);
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    BtnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    BtnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    BtnOK->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // Fixed to the size the finished layout asks for, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

void TNewFolderDlg::SetCurrentFolder(const QString& folder)
{
    LblCurrentFolder->setText(folder);
    LblCurrentFolder->setToolTip(folder);
    // The dialog is reused, so each showing starts with an empty name rather than the last one
    // typed.
    EdtFolderName->clear();
}

QString TNewFolderDlg::FolderName() const
{
    return EdtFolderName->text();
}

void TNewFolderDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set after the base show, so typing goes straight into the name.
    EdtFolderName->setFocus();
}

} // namespace orv
