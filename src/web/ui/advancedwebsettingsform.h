#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace orv {

struct TProxySettings;

/// "Advanced Web Settings": the proxy record of the main window.
class TAdvancedWebSettingsForm : public QDialog {
    Q_OBJECT

public:
    explicit TAdvancedWebSettingsForm(QWidget* parent = nullptr);

    /// Fills the fields from the record; on OK stores the six values back and answers true.
    /// Cancel changes nothing.
    bool Edit(TProxySettings& proxy);
    void Load(const TProxySettings& proxy);
    void Store(TProxySettings& proxy) const;

    QCheckBox* ChkUseProxy;
    QLineEdit* EdtHost;
    QSpinBox* EdtPort;
    QCheckBox* ChkProxyLogin;
    QLineEdit* EdtUserName;
    QLineEdit* EdtPassword;

private:
    void UpdateEnabling();
};

} // namespace orv
