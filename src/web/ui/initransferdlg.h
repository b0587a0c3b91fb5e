#pragma once

#include "web/sitefile.h"

#include <QDialog>

#include <functional>

class QRadioButton;

namespace orv {

/// "WWW Settings File - Action Required": what to do with a site file found beside the program
/// when the user has none yet.
class TIniTransferDlg : public QDialog {
    Q_OBJECT

public:
    explicit TIniTransferDlg(QWidget* parent = nullptr);

    TIniTransferAction ChosenAction() const;

    /// The start-up check: when the old file exists and the user's does not, asks (through ask,
    /// the dialog unless a test answers) and carries the chosen action out, however the dialog
    /// was closed. False when an action was chosen and failed.
    static bool CheckTransfer(const QString& legacyPath, const QString& userPath,
                              const std::function<TIniTransferAction()>& ask);

    QRadioButton* RbMove;
    QRadioButton* RbCopy;
    QRadioButton* RbDelete;
};

} // namespace orv
