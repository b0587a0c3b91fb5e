/*
 * Collects a user name and password for a server that asks for basic authentication. The
 * constructor builds a form with the server label and two edits, and routes OK and Cancel to
 * accept and reject. Ask loads the record into the fields, runs the dialog modally and copies both
 * edits back only when it ends accepted. The accept override keeps the dialog open until both
 * fields hold text, reporting through the prompter, and the password edit is emptied after every
 * Ask.
 */
#include "web/ui/basicauthdlg.h"

#include "core/prompter.h"
#include "web/authenticationinfo.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

// The prompter is held by reference, so it must outlive the dialog.
TBasicAuthDlg::TBasicAuthDlg(TMessagePrompter& prompter, QWidget* parent) : QDialog(parent), FPrompter(prompter)
{
    setObjectName(QStringLiteral("TBasicAuthDlg"));
    setWindowTitle(QStringLiteral("Authentication Required"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    LblServer = new QLabel(this);
    LblServer->setObjectName(QStringLiteral("LblServer"));
    EdtUserName = new QLineEdit(this);
    EdtUserName->setObjectName(QStringLiteral("EdtUserName"));
    EdtPassword = new QLineEdit(this);
    EdtPassword->setObjectName(QStringLiteral("EdtPassword"));
    EdtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Server:"), LblServer);
    form->addRow(QStringLiteral("User Name:"), EdtUserName);
    form->addRow(QStringLiteral("Password:"), EdtPassword);
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK reaches the accept override rather than QDialog::accept, so the empty-field check always
    // runs first.
    connect(buttons, &QDialogButtonBox::accepted, this, &TBasicAuthDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TBasicAuthDlg::reject);
    column->addWidget(buttons);
}

bool TBasicAuthDlg::Ask(TAuthenticationInfo& record)
{
    LblServer->setText(record.Host);
    EdtUserName->setText(record.UserName);
    EdtPassword->setText(record.Password);
    // exec blocks until accept or reject; Accepted comes only through the override once both
    // fields are filled.
    const bool ok = exec() == QDialog::Accepted;
    if (ok) {
        record.UserName = EdtUserName->text();
        record.Password = EdtPassword->text();
    }
    // The password does not wait in the dialog for the next showing.
    EdtPassword->clear();
    return ok;
}

void TBasicAuthDlg::accept()
{
    // When both fields are empty, the focus goes to the user name, because the ternary tests it
    // first.
    if (EdtUserName->text().isEmpty() || EdtPassword->text().isEmpty()) {
        ShowMessageBox(FPrompter, QStringLiteral("Username and Password are both required"), TMsgDlgType::Error,
                       TMsgDlgBtn::OK);
        (EdtUserName->text().isEmpty() ? EdtUserName : EdtPassword)->setFocus();
        return;
    }
    QDialog::accept();
}

void TBasicAuthDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The focus is set after the base show handling, so each showing starts at the user name, even
    // though the name may already be filled from the record.
    EdtUserName->setFocus();
}

} // namespace orv
