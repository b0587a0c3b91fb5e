/*
 * A modal dialog for the proxy record. Edit loads a TProxySettings into the controls, runs the
 * dialog, and copies the controls back only when OK was pressed. UpdateEnabling enables or
 * disables every proxy field to follow the use-proxy box. It runs after construction, after Load,
 * and on each click of either check box.
 */
#include "web/ui/advancedwebsettingsform.h"

#include "web/proxysettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orv {

TAdvancedWebSettingsForm::TAdvancedWebSettingsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAdvancedWebSettingsForm"));
    setWindowTitle(QStringLiteral("Advanced Web Settings"));
    auto* column = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Proxy Settings"), this);
    auto* form = new QFormLayout(group);
    ChkUseProxy = new QCheckBox(QStringLiteral("I connect through a Proxy (Firewall)"), group);
    ChkUseProxy->setObjectName(QStringLiteral("ChkUseProxy"));
    EdtHost = new QLineEdit(group);
    EdtHost->setObjectName(QStringLiteral("EdtHost"));
    EdtPort = new QSpinBox(group);
    EdtPort->setObjectName(QStringLiteral("EdtPort"));
    // QSpinBox clamps any value that Load sets outside 0 to 999999.
    EdtPort->setRange(0, 999999); // six digits
    ChkProxyLogin = new QCheckBox(QStringLiteral("I need to log into my Proxy"), group);
    ChkProxyLogin->setObjectName(QStringLiteral("ChkProxyLogin"));
    EdtUserName = new QLineEdit(group);
    EdtUserName->setObjectName(QStringLiteral("EdtUserName"));
    EdtPassword = new QLineEdit(group);
    EdtPassword->setObjectName(QStringLiteral("EdtPassword"));
    EdtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(ChkUseProxy);
    form->addRow(QStringLiteral("Server Host:"), EdtHost);
    form->addRow(QStringLiteral("Port:"), EdtPort);
    form->addRow(ChkProxyLogin);
    form->addRow(QStringLiteral("User Name:"), EdtUserName);
    form->addRow(QStringLiteral("Password:"), EdtPassword);
    column->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // clicked fires only on user clicks, not on setChecked, which is why Load calls UpdateEnabling
    // itself.
    connect(ChkUseProxy, &QCheckBox::clicked, this, &TAdvancedWebSettingsForm::UpdateEnabling);
    connect(ChkProxyLogin, &QCheckBox::clicked, this, &TAdvancedWebSettingsForm::UpdateEnabling);
    UpdateEnabling();
}

void TAdvancedWebSettingsForm::Load(const TProxySettings& proxy)
{
    ChkUseProxy->setChecked(proxy.UseWebProxy);
    EdtHost->setText(proxy.HostName);
    EdtPort->setValue(proxy.Port);
    ChkProxyLogin->setChecked(proxy.UseAuthentication);
    EdtUserName->setText(proxy.UserName);
    EdtPassword->setText(proxy.Password);
    UpdateEnabling();
}

void TAdvancedWebSettingsForm::Store(TProxySettings& proxy) const
{
    proxy.UseWebProxy = ChkUseProxy->isChecked();
    // Only the host is trimmed; the user name and password are kept exactly as typed.
    proxy.HostName = EdtHost->text().trimmed();
    proxy.Port = EdtPort->value();
    proxy.UseAuthentication = ChkProxyLogin->isChecked();
    proxy.UserName = EdtUserName->text();
    proxy.Password = EdtPassword->text();
}

bool TAdvancedWebSettingsForm::Edit(TProxySettings& proxy)
{
    Load(proxy);
    // exec blocks until the dialog closes. Cancel, or closing the window, leaves proxy untouched.
    const bool ok = exec() == QDialog::Accepted;
    if (ok)
        Store(proxy);
    // Clears the password field whatever the outcome, so the dialog keeps no copy of it once Edit
    // returns.
    EdtPassword->clear();
    return ok;
}

void TAdvancedWebSettingsForm::UpdateEnabling()
{
    // The state of ChkProxyLogin is not consulted: the user name and password fields are enabled
    // whenever the proxy is, even with login off.
    const bool on = ChkUseProxy->isChecked();
    for (QWidget* field : {static_cast<QWidget*>(EdtHost), static_cast<QWidget*>(EdtPort),
                           static_cast<QWidget*>(ChkProxyLogin), static_cast<QWidget*>(EdtUserName),
                           static_cast<QWidget*>(EdtPassword)})
        field->setEnabled(on);
}

} // namespace orv
