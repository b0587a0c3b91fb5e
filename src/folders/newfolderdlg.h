#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

/// "Create Folder": asks for the name of a new sub-folder of the current folder. The caller makes
/// the folder and reports what went wrong.
class TNewFolderDlg : public QDialog {
    Q_OBJECT

public:
    explicit TNewFolderDlg(QWidget* parent = nullptr);

    /// Shows the folder under "Current Folder:" and empties the name.
    void SetCurrentFolder(const QString& folder);
    QString FolderName() const;

    QLabel* LblCurrentFolder;
    QLineEdit* EdtFolderName;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace orv
