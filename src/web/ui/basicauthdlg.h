#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace orv {

class TMessagePrompter;
struct TAuthenticationInfo;

/// "Authentication Required": the user name and password for a server that answered 401.
class TBasicAuthDlg : public QDialog {
    Q_OBJECT

public:
    explicit TBasicAuthDlg(TMessagePrompter& prompter, QWidget* parent = nullptr);

    /// Shows the record's host, user name and password; on OK writes the two fields back and
    /// answers true. The credential cache's prompt.
    bool Ask(TAuthenticationInfo& record);

    void accept() override;

    QLabel* LblServer;
    QLineEdit* EdtUserName;
    QLineEdit* EdtPassword;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMessagePrompter& FPrompter;
};

} // namespace orv
